// Bytes from the engine and its runs shown as text: UTF-8 where it is, the STOP marks as arrows.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace anvil {

// Turns output that arrives in pieces into text for a field. A UTF-8 character cut between two
// pieces is kept until its rest arrives. Bytes that are not UTF-8 show as U+FFFD, except the
// STOP line's marks for line ends (0x19 for LF, 0xAF for CR), which show as the arrows of the
// old code page; a CR is dropped (lines end with LF).
class OutputDecoder {
public:
    QString decode(std::string_view bytes);
    void reset() { pending_.clear(); }

private:
    std::string pending_;
};

// Text for an editor field that comes back byte for byte: bytes that are not UTF-8 are carried
// as the code points U+DC80..U+DCFF and turned back into themselves by encodeExact.
QString decodeExact(std::string_view bytes);
std::string encodeExact(const QString& text);

} // namespace anvil
