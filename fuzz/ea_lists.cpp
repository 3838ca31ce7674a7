// Fuzz target: attribute lists in their 16-bit and 32-bit forms. Any bytes are read without going
// past them; whatever reads as a list is built again and reads back the same, in both forms and
// through the conversion between them; generated attributes written to a real file come back.
#include "platform/ea.h"

#include "fuzz_support.h"

#include <fstream>
#include <set>

namespace {

using fuzzing::require;
using platform::EaEntry;
namespace rc = platform::rc;

bool same(const std::vector<EaEntry>& a, const std::vector<EaEntry>& b, bool flags = true) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].value != b[i].value || (flags && a[i].flags != b[i].flags))
            return false;
    return true;
}

// Entries the list forms can carry: names of 1-255 bytes without NUL, values up to 65535 bytes.
bool carriable(const std::vector<EaEntry>& entries) {
    for (const EaEntry& e : entries)
        if (e.name.empty() || e.name.size() > 255 || e.name.find('\0') != std::string::npos ||
            e.value.size() > 65535)
            return false;
    return true;
}

// Builds `entries` in both forms and reads each back; the 16-bit form converted to the 32-bit
// one gives the same list.
void roundTrip(const std::vector<EaEntry>& entries) {
    std::string fea2, fea;
    platform::ReturnCode built2 = platform::buildFea2List(entries, fea2);
    platform::ReturnCode built = platform::buildFeaList(entries, fea);
    require((built2 == rc::NoError) == carriable(entries), "a list is built when it can be");
    require(built == built2, "both forms accept the same entries");
    if (built2 != rc::NoError) {
        require(built2 == rc::InvalidParameter, "an entry that cannot be carried is 87");
        return;
    }
    std::vector<EaEntry> back;
    require(platform::parseFea2List(fea2, back) == rc::NoError, "a built 32-bit list reads");
    require(same(back, entries), "the 32-bit list reads back what was built");
    require(fea2.size() % 4 == 0, "32-bit entries are padded to 4 bytes");
    require(platform::parseFeaList(fea, back) == rc::NoError, "a built 16-bit list reads");
    require(same(back, entries), "the 16-bit list reads back what was built");
    std::string converted;
    require(platform::feaListToFea2List(fea, converted) == rc::NoError, "a 16-bit list converts");
    require(converted == fea2, "conversion gives the 32-bit list of the same entries");
}

void fromBytes(std::string_view bytes) {
    std::vector<EaEntry> entries;
    if (platform::parseFea2List(bytes, entries) == rc::NoError) roundTrip(entries);
    if (platform::parseFeaList(bytes, entries) == rc::NoError) {
        roundTrip(entries);
        std::string fea2;
        require((platform::feaListToFea2List(bytes, fea2) == rc::NoError) == carriable(entries),
                "a readable 16-bit list converts when its entries can be carried");
    } else {
        std::string fea2;
        require(platform::feaListToFea2List(bytes, fea2) != rc::NoError,
                "an unreadable 16-bit list does not convert");
    }
}

const std::string& scratchFile() {
    static const std::string path = [] {
        std::string p = fuzzing::privateFolder() + "/attributes";
        std::ofstream(p) << "x";
        return p;
    }();
    return path;
}

// Writes generated attributes to a fresh file and reads them back by name and all at once.
void onFile(fuzzing::Bytes& in) {
    std::vector<EaEntry> entries;
    std::set<std::string> names;
    for (int i = 0, n = in.below(6); i < n; ++i) {
        EaEntry e;
        e.name = in.piece(40);
        e.value = in.piece(300);
        if (e.name.empty() || e.value.empty() || e.name.find('\0') != std::string::npos ||
            !names.insert(e.name).second)
            continue;
        entries.push_back(e);
    }
    roundTrip(entries);
    const std::string& path = scratchFile();
    std::filesystem::remove(path);
    std::ofstream(path) << "x";
    std::string fea2;
    require(platform::buildFea2List(entries, fea2) == rc::NoError, "generated entries build");
    if (platform::writeEas(path, fea2) != rc::NoError) return; // the file system's own limits
    std::vector<std::string> asked(names.begin(), names.end());
    std::string read;
    require(platform::readEas(path, asked, read) == rc::NoError, "written attributes read");
    std::vector<EaEntry> back;
    require(platform::parseFea2List(read, back) == rc::NoError, "a read list parses");
    require(back.size() == asked.size(), "every name asked comes back");
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const EaEntry* e = platform::findEaEntry(entries, asked[i]);
        require(back[i].name == asked[i] && e && back[i].value == e->value,
                "each attribute comes back with its value", fuzzing::shown(asked[i]));
    }
    require(platform::readAllEas(path, read) == rc::NoError, "all attributes read");
    require(platform::parseFea2List(read, back) == rc::NoError, "the whole list parses");
    std::set<std::string> all;
    for (const EaEntry& e : back)
        all.insert(e.name);
    require(all == names, "the whole list names exactly the attributes written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Bytes in(data, size);
    switch (in.below(3)) {
    case 0: {
        std::vector<EaEntry> entries(in.below(8));
        for (EaEntry& e : entries) {
            e.flags = in.byte();
            e.name = in.piece(260);
            e.value = in.piece(400);
        }
        roundTrip(entries);
        break;
    }
    case 1:
        onFile(in);
        break;
    default:
        fromBytes(in.rest());
        break;
    }
    return 0;
}
