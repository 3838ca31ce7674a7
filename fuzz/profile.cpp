// Fuzz target: the profile file's parser and writer. Any text reads without failing, and what was
// read is written and read back unchanged; generated applications, keys and values (any bytes)
// written to the text form, or through a real profile file, come back exactly.
#include "platform/profile.h"

#include "fuzz_support.h"

#include <algorithm>

namespace {

using fuzzing::require;
using platform::Profile;

bool same(const Profile::Contents& a, const Profile::Contents& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].keys.size() != b[i].keys.size()) return false;
        for (std::size_t k = 0; k < a[i].keys.size(); ++k)
            if (a[i].keys[k].name != b[i].keys[k].name || a[i].keys[k].value != b[i].keys[k].value)
                return false;
    }
    return true;
}

// The model of a profile: applications and keys in the order first written, the last value of
// a key kept, an application without keys gone.
struct Model {
    Profile::Contents contents;

    void set(const std::string& app, const std::string& key, const std::string& value) {
        auto a = std::find_if(contents.begin(), contents.end(),
                              [&](const Profile::Application& x) { return x.name == app; });
        if (a == contents.end()) a = contents.insert(contents.end(), {app, {}});
        for (Profile::Key& k : a->keys)
            if (k.name == key) {
                k.value = value;
                return;
            }
        a->keys.push_back({key, value});
    }
    void remove(const std::string& app, const std::string& key) {
        for (auto a = contents.begin(); a != contents.end(); ++a) {
            if (a->name != app) continue;
            std::erase_if(a->keys, [&](const Profile::Key& k) { return k.name == key; });
            if (a->keys.empty()) contents.erase(a);
            return;
        }
    }
};

// Names and values drawn mostly from a few choices, so keys repeat and applications are shared,
// with characters that need escaping among them.
std::string name(fuzzing::Bytes& in) {
    static const char* const kNames[] = {"Quillet", "Flags", "Open0", "Script Path ", "[x]",
                                         "#c",      "a=b",   " ",     "\\",           "\""};
    unsigned pick = in.below(14);
    if (pick < 10) return kNames[pick];
    return in.piece(12);
}

std::string value(fuzzing::Bytes& in) {
    switch (in.below(3)) {
    case 0: return in.piece(20) + '\0'; // a string as strings are written
    case 1: return std::string("text\0with a NUL\0", 16); // not a plain string: hex
    default: return in.piece(40);
    }
}

void textRoundTrip(std::string_view text) {
    Profile::Contents read = Profile::parse(text);
    std::string written = Profile::format(read);
    require(same(Profile::parse(written), read), "what was read is written and read back the same",
            fuzzing::shown(written));
    require(Profile::format(Profile::parse(written)) == written, "writing again changes nothing");
}

void generated(fuzzing::Bytes& in) {
    Model model;
    for (int i = 0, n = in.below(12); i < n; ++i) {
        std::string app = name(in), key = name(in);
        model.set(app, key, value(in));
    }
    std::string text = Profile::format(model.contents);
    require(same(Profile::parse(text), model.contents), "written values read back exactly",
            fuzzing::shown(text));
}

// The same through a profile file: writes, removals and a fresh reader.
void onFile(fuzzing::Bytes& in) {
    const std::string path = fuzzing::privateFolder() + "/profile.ini";
    std::filesystem::remove(path);
    Model model;
    Profile profile(path);
    require(profile.create() == platform::rc::NoError, "a profile is created");
    for (int i = 0, n = in.below(8); i < n; ++i) {
        std::string app = name(in), key = name(in);
        if (in.below(4) == 0) {
            require(profile.removeKey(app, key) == platform::rc::NoError, "a key is removed");
            model.remove(app, key);
        } else {
            std::string v = value(in);
            require(profile.writeData(app, key, v) == platform::rc::NoError, "a value is written");
            model.set(app, key, v);
        }
    }
    Profile fresh(path);
    std::vector<std::string> apps = fresh.applications();
    require(apps.size() == model.contents.size(), "every application is there");
    for (std::size_t a = 0; a < apps.size(); ++a) {
        const Profile::Application& m = model.contents[a];
        require(apps[a] == m.name, "applications keep their order", fuzzing::shown(apps[a]));
        std::vector<std::string> keys = fresh.keys(m.name);
        require(keys.size() == m.keys.size(), "every key is there");
        for (std::size_t k = 0; k < keys.size(); ++k) {
            require(keys[k] == m.keys[k].name, "keys keep their order");
            std::optional<std::string> got = fresh.queryData(m.name, m.keys[k].name);
            require(got && *got == m.keys[k].value, "a value reads back as written",
                    fuzzing::shown(m.keys[k].value));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Bytes in(data, size);
    switch (in.below(4)) {
    case 0: generated(in); break;
    case 1: onFile(in); break;
    default: textRoundTrip(in.rest()); break;
    }
    return 0;
}
