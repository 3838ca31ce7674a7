// Byte layouts of the settings profile's binary records.
#include "editor/settings/settings_records.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// Little-endian fields written and read in order.
class Writer {
public:
    // Appends the low `bytes` bytes of value, lowest first: put(0x1234, 2) appends 0x34 then 0x12,
    // and any higher bytes are dropped.
    void put(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out_.push_back(char((value >> (8 * i)) & 0xFF));
    }
    void putBytes(const char* data, std::size_t size) { out_.append(data, size); }
    // Moves the buffer out; each Writer below is taken exactly once, after all its fields are put.
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // Builds the value from `bytes` bytes, lowest first, and advances the cursor. There must be
    // that many unread bytes; every fromBytes below ensures this by accepting only its record's
    // exact size.
    std::uint64_t get(int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint64_t(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += std::size_t(bytes);
        return value;
    }
    // Copies raw bytes at the cursor under the same precondition as get().
    void getBytes(char* data, std::size_t size) {
        std::memcpy(data, bytes_.data() + at_, size);
        at_ += size;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

std::string wordBytes(std::uint32_t word) {
    Writer w;
    w.put(word, 4);
    return w.take();
}

// Any size but exactly four is refused, so a short or padded stored word leaves the caller's
// default in place.
std::optional<std::uint32_t> wordFromBytes(std::string_view bytes) {
    if (bytes.size() != 4) return std::nullopt;
    return std::uint32_t(Reader(bytes).get(4));
}

std::string ColorTable::toBytes() const {
    Writer w;
    // Foreground, background, then mark background, each as index then RGB, four bytes apiece: 3 ×
    // 8 = 24 bytes, matching kColorTableSize.
    for (const ColorEntry& e : {foreground, background, markBackground}) {
        w.put(e.index, 4);
        w.put(e.rgb, 4);
    }
    return w.take();
}

std::optional<ColorTable> ColorTable::fromBytes(std::string_view bytes) {
    if (bytes.size() != kColorTableSize) return std::nullopt;
    Reader r(bytes);
    ColorTable t;
    // Reads the pairs back in the same order toBytes wrote them.
    for (ColorEntry* e : {&t.foreground, &t.background, &t.markBackground}) {
        e->index = std::uint32_t(r.get(4));
        e->rgb = std::uint32_t(r.get(4));
    }
    return t;
}

std::string FontAttributes::face() const {
    // With no NUL in the 32 bytes, find returns end(), so all 32 bytes become the name.
    const char* end = std::find(faceName.begin(), faceName.end(), '\0');
    return std::string(faceName.begin(), end);
}

bool FontAttributes::setFace(std::string_view face) {
    // A name of 32 or more characters is refused so that at least one NUL remains. A name with an
    // embedded NUL is refused because face() would cut it short. Either refusal leaves the field
    // untouched.
    if (face.size() >= kFaceNameSize || face.find('\0') != std::string_view::npos) return false;
    // Clears the whole field first, so no bytes of a longer previous name remain after the new
    // one.
    faceName.fill('\0');
    std::copy(face.begin(), face.end(), faceName.begin());
    return true;
}

std::string FontAttributes::toBytes() const {
    // Layout 2+2+4+32+2+2+4+4+2+2 = 56 bytes; signed fields are stored as their 32-bit
    // two's-complement pattern.
    Writer w;
    w.put(recordLength, 2);
    w.put(selection, 2);
    w.put(std::uint32_t(match), 4);
    w.putBytes(faceName.data(), faceName.size());
    w.put(registry, 2);
    w.put(codePage, 2);
    w.put(std::uint32_t(maxBaselineExtent), 4);
    w.put(std::uint32_t(averageCharWidth), 4);
    w.put(type, 2);
    w.put(fontUse, 2);
    return w.take();
}

std::optional<FontAttributes> FontAttributes::fromBytes(std::string_view bytes) {
    if (bytes.size() != kFontAttributesSize) return std::nullopt;
    Reader r(bytes);
    FontAttributes f;
    f.recordLength = std::uint16_t(r.get(2));
    f.selection = std::uint16_t(r.get(2));
    // Going through uint32_t restores the sign: stored bytes FF FF FF FF read back as -1.
    f.match = std::int32_t(std::uint32_t(r.get(4)));
    r.getBytes(f.faceName.data(), f.faceName.size());
    f.registry = std::uint16_t(r.get(2));
    f.codePage = std::uint16_t(r.get(2));
    f.maxBaselineExtent = std::int32_t(std::uint32_t(r.get(4)));
    f.averageCharWidth = std::int32_t(std::uint32_t(r.get(4)));
    f.type = std::uint16_t(r.get(2));
    f.fontUse = std::uint16_t(r.get(2));
    return f;
}

FontAttributes defaultFontAttributes() {
    FontAttributes f;
    f.setFace(kDefaultFace);
    return f;
}

std::string FontExtra::toBytes() const {
    Writer w;
    // Outline, then point size, four bytes each: 8 bytes in all.
    w.put(outline, 4);
    w.put(pointSize, 4);
    return w.take();
}

std::optional<FontExtra> FontExtra::fromBytes(std::string_view bytes) {
    if (bytes.size() != kFontExtraSize) return std::nullopt;
    Reader r(bytes);
    FontExtra e;
    e.outline = std::uint32_t(r.get(4));
    e.pointSize = std::uint32_t(r.get(4));
    return e;
}

} // namespace quillet
