// The dictionary image: checking, loading, saving, lookup by the entry index, adding, removing.
#include "editor/spell/dictionary.h"

#include "platform/files.h"
#include "platform/safe_write.h"

#include <algorithm>
#include <cstring>

namespace quillet::spell {

namespace rc = platform::rc;

namespace {

constexpr char kMark = 0x00;

// Only A to Z change; every other byte, bytes above 0x7F included, passes through, so lowering
// never changes a word's length.
char lowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

std::string lowerWord(std::string_view word) {
    std::string lowered(word);
    for (char& c : lowered)
        c = lowerByte(c);
    return lowered;
}

// Checks each length against the bytes left before reading the word, so no read leaves the image.
// An empty image fails at once, a lone end mark (0x00 0x00) is a valid empty list, and bytes after
// the end mark are refused.
bool validImage(std::string_view image) {
    std::string_view previous;
    std::size_t at = 0;
    while (true) {
        if (image.size() - at < 2 || image[at] != kMark) return false; // truncated or no mark
        const std::size_t length = static_cast<unsigned char>(image[at + 1]);
        if (length == 0) return at + 2 == image.size(); // the end mark ends the file
        if (image.size() - at - 2 < length) return false;
        std::string_view word = image.substr(at + 2, length);
        // Strict order refuses a repeated word as well as a misplaced one; the first entry has
        // nothing to compare with.
        if (at != 0 && !wordBefore(previous, word)) return false;
        previous = word;
        at += 2 + length;
    }
}

// The length goes in one byte, so callers keep words to 1-255 bytes: a 0 would read as the end
// mark.
void appendEntry(std::string& image, std::string_view word) {
    image += kMark;
    image += static_cast<char>(word.size());
    image += word;
}

void appendEndMark(std::string& image) {
    image += kMark;
    image += kMark;
}

// Commits only the pages between what is committed and the whole pages `bytes` needs: with
// 4096-byte pages, 4096 committed and 5000 asked adds one page. Fails, setting memoryRefused_,
// when the region is unreserved, too small or refuses the commit. Only clear() gives pages back.
bool Dictionary::reserveFor(std::size_t bytes) {
    if (bytes <= committed_) return true;
    const std::size_t wanted = platform::wholePages(bytes);
    if (!region_.reserved() || wanted > region_.size() ||
        region_.commit(committed_, wanted - committed_) != rc::NoError) {
        memoryRefused_ = true;
        return false;
    }
    committed_ = static_cast<std::uint32_t>(wanted);
    return true;
}

void Dictionary::clear() {
    if (committed_) region_.decommit(0, committed_);
    committed_ = 0;
    used_ = 0;
    entries_.clear();
    insertion_ = 0;
}

// The image at the region's start must already be valid: the walk stops only at the end mark's
// zero length.
void Dictionary::takeIndex() {
    entries_.clear();
    const char* base = region_.base();
    for (std::size_t at = 0; static_cast<unsigned char>(base[at + 1]) != 0;
         at += 2 + static_cast<unsigned char>(base[at + 1]))
        entries_.push_back(static_cast<std::uint32_t>(at));
    insertion_ = 0;
}

// Clears first, so every failure leaves no image; the image is checked whole before any memory is
// committed or copied.
platform::ReturnCode Dictionary::loadImage(std::string_view image) {
    clear();
    memoryRefused_ = false;
    if (!validImage(image)) return kFormatError;
    if (!reserveFor(image.size())) return rc::NotEnoughMemory;
    std::memcpy(region_.base(), image.data(), image.size());
    used_ = image.size();
    takeIndex();
    return rc::NoError;
}

platform::ReturnCode Dictionary::load(const std::string& path) {
    clear();
    platform::File in;
    platform::ReturnCode code = in.open(path, platform::openForReading());
    if (code != rc::NoError) return code;
    std::uint64_t size = 0;
    if ((code = in.querySize(size)) != rc::NoError) return code;
    // Checked before the read buffer is allocated, so a file too large for the region costs no
    // memory.
    if (!region_.reserved() || size > region_.size()) return rc::NotEnoughMemory;
    // Read into a buffer one byte larger than the size: a file that grew meanwhile is seen whole
    // (and refused) rather than cut.
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t got = 0;
    if ((code = in.read(bytes.data(), bytes.size(), &got)) != rc::NoError) return code;
    bytes.resize(got);
    return loadImage(bytes);
}

// "Cat" gives the 7 bytes 00 03 'c' 'a' 't' 00 00.
platform::ReturnCode Dictionary::create(std::string_view word) {
    if (word.empty() || word.size() > kLongestWord) return rc::InvalidParameter;
    std::string image;
    appendEntry(image, lowerWord(word));
    appendEndMark(image);
    return loadImage(image);
}

platform::ReturnCode Dictionary::save(const std::string& path, bool locked) const {
    if (locked) return rc::NoError;
    platform::ReplaceOptions options;
    options.createPermissions = 0644;
    return platform::replaceFile(path, image(), options);
}

// No bounds check: index must be below wordCount().
std::string_view Dictionary::word(std::size_t index) const {
    const char* entry = region_.base() + entries_[index];
    return {entry + 2, static_cast<unsigned char>(entry[1])};
}

// The first entry not before `lowered`; `found` when it is the word itself.
std::size_t Dictionary::find(std::string_view lowered, bool& found) const {
    // The comparator gets an entry offset and the key, as lower_bound passes them, and reads the
    // entry's word in place.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), lowered,
                               [this](std::uint32_t entry, std::string_view w) {
                                   const char* e = region_.base() + entry;
                                   return wordBefore({e + 2, static_cast<unsigned char>(e[1])}, w);
                               });
    const std::size_t index = static_cast<std::size_t>(it - entries_.begin());
    found = index < entries_.size() && word(index) == lowered;
    return index;
}

// With the list ant, cat: "Bat" is not found and leaves the insertion point at 1 (cat); "CAT" is
// found at 1 and leaves it at 2, just past the match.
bool Dictionary::lookup(std::string_view text) {
    bool found = false;
    if (text.size() > kLongestWord) {
        // Never in the list; the place it would take is still the insertion point.
        insertion_ = find(lowerWord(text), found);
        return false;
    }
    // Words within the limit are lowered into a stack buffer, with no allocation per lookup.
    char buffer[kLongestWord];
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = lowerByte(text[i]);
    const std::size_t index = find({buffer, text.size()}, found);
    insertion_ = found ? index + 1 : index;
    return found;
}

bool Dictionary::add(std::string_view text) {
    memoryRefused_ = false;
    // The lookup both refuses a word already there and leaves insertion_ at the entry the new word
    // goes before.
    if (!loaded() || text.empty() || text.size() > kLongestWord || lookup(text)) return false;
    const std::size_t grow = text.size() + 2;
    if (!reserveFor(used_ + grow)) return false;
    char* base = region_.base();
    // Past the last entry the new one takes the end mark's place (used_ - 2) and the memmove
    // carries the mark behind it. Example: ant at 0, cat at 5, end mark at 10, used_ 12; adding
    // "dog" moves the 2 mark bytes to 15 and makes used_ 17.
    const std::size_t at = insertion_ < entries_.size() ? entries_[insertion_] : used_ - 2;
    std::memmove(base + at + grow, base + at, used_ - at);
    base[at] = kMark;
    base[at + 1] = static_cast<char>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        base[at + 2 + i] = lowerByte(text[i]);
    used_ += grow;
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(insertion_),
                    static_cast<std::uint32_t>(at));
    // Each entry behind the new one moved by `grow` bytes.
    for (std::size_t i = insertion_ + 1; i < entries_.size(); ++i)
        entries_[i] += static_cast<std::uint32_t>(grow);
    return true;
}

bool Dictionary::remove(std::string_view text) {
    if (!lookup(text)) return false;
    // A found lookup leaves insertion_ one past the word, so index is the word's own entry.
    const std::size_t index = insertion_ - 1;
    const std::size_t at = entries_[index];
    char* base = region_.base();
    const std::size_t shrink = 2 + static_cast<unsigned char>(base[at + 1]);
    std::memmove(base + at, base + at + shrink, used_ - at - shrink);
    used_ -= shrink;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < entries_.size(); ++i)
        entries_[i] -= static_cast<std::uint32_t>(shrink);
    // The insertion point is left where the removed word stood.
    insertion_ = index;
    return true;
}

platform::ReturnCode Dictionary::addSorted(const std::vector<std::string>& words,
                                           std::size_t* added) {
    // Every word is checked before anything changes, so a bad one leaves the list as it was;
    // strict order also refuses repeats. Nothing here lowers the words.
    if (added) *added = 0;
    memoryRefused_ = false;
    if (!loaded()) return rc::InvalidParameter;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].empty() || words[i].size() > kLongestWord ||
            (i > 0 && !wordBefore(words[i - 1], words[i])))
            return rc::InvalidParameter;
    // One merge of the two sorted lists into a new image.
    std::string merged;
    merged.reserve(used_);
    std::size_t fresh = 0, e = 0, w = 0;
    auto put = [&merged](std::string_view word) { appendEntry(merged, word); };
    while (e < entries_.size() || w < words.size()) {
        // Example: list ant, cat with words bee, cat gives ant, bee, cat and one fresh word; a
        // word on both sides is written once.
        if (w == words.size() || (e < entries_.size() && wordBefore(word(e), words[w]))) {
            put(word(e++));
        } else if (e < entries_.size() && word(e) == words[w]) {
            put(word(e++));
            ++w;
        } else {
            put(words[w++]);
            ++fresh;
        }
    }
    appendEndMark(merged);
    // Nothing new: the image and index stay untouched.
    if (fresh == 0) return rc::NoError;
    // The merge is built apart from the region, so a refused commit leaves the old list whole.
    if (!reserveFor(merged.size())) return rc::NotEnoughMemory;
    std::memcpy(region_.base(), merged.data(), merged.size());
    used_ = merged.size();
    // The index is rebuilt whole and the insertion point returns to 0.
    takeIndex();
    if (added) *added = fresh;
    return rc::NoError;
}

} // namespace quillet::spell
