// Reading a compiled message file: "MESS" followed by length-prefixed records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quipc {

struct MessageRecord {
    std::string id;   // the 8 identifier bytes as stored (padded with '~')
    std::string text; // the text bytes
};

// Splits a message file into its records; nullopt when the header or a record is broken.
std::optional<std::vector<MessageRecord>> readMessageFile(std::string_view bytes);

} // namespace quipc
