// msgdump: lists the records of a compiled message file, with control bytes shown as escapes.
#include "messagefile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Turns a text into one printable line: newline, tab and backslash get their C escapes, and other
// bytes below 0x20 or from 0x7F up become \xHH, so 0x07 prints as \x07.
std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: msgdump <message file>\n", stderr);
        // Usage errors exit with 2; unreadable or invalid files exit with 1.
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "msgdump: cannot open %s\n", argv[1]);
        return 1;
    }
    // Read whole in binary mode, so bytes such as CR reach the parser unchanged.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto records = quipc::readMessageFile(bytes);
    if (!records) {
        std::fprintf(stderr, "msgdump: %s is not a message file\n", argv[1]);
        return 1;
    }
    for (const auto& r : *records)
        std::printf("%s %5zu  %s\n", r.id.c_str(), r.text.size(), escaped(r.text).c_str());
    std::printf("%zu messages\n", records->size());
    return 0;
}
