// Reading a compiled message file: "MESS" followed by length-prefixed records.
#include "messagefile.h"

#include "compiler.h"

namespace quipc {

std::optional<std::vector<MessageRecord>> readMessageFile(std::string_view bytes) {
    if (bytes.substr(0, 4) != "MESS") return std::nullopt;
    bytes.remove_prefix(4);
    std::vector<MessageRecord> records;
    while (!bytes.empty()) {
        // Each record needs its 2 length bytes and 8 id bytes; trailing bytes too few for that, or
        // a text running past the end, make the whole file invalid.
        if (bytes.size() < 2 + kIdLength) return std::nullopt;
        // Low byte first, as compile writes it.
        std::size_t n = static_cast<unsigned char>(bytes[0]) |
                        static_cast<std::size_t>(static_cast<unsigned char>(bytes[1])) << 8;
        if (bytes.size() < 2 + kIdLength + n) return std::nullopt;
        records.push_back({std::string(bytes.substr(2, kIdLength)),
                           std::string(bytes.substr(2 + kIdLength, n))});
        bytes.remove_prefix(2 + kIdLength + n);
    }
    return records;
}

} // namespace quipc
