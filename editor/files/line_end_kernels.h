// The whole-block parts of the line-end conversion: 16 bytes per step, no call per line.
//
// Each kernel converts or copies a prefix of [p, end) and returns with `p` and `o` advanced; the
// caller handles what is left (a line end the kernel stops at, or a tail shorter than a block).
// `o` must have 16 bytes to spare beyond what is written. Every kernel ORs the bytes it reads
// into `seen`, whose top bit then tells whether a non-ASCII byte went by.
#pragma once

#include <cstdint>

namespace quillet {

// LF-only text: converts whole blocks, every LF becoming CR LF. Returns the LFs converted. Does
// nothing (0) where the processor lacks the byte-shuffle instructions it uses.
std::uint64_t expandLfBlocks(const char*& p, const char* end, char*& o, unsigned char& seen);
// Copies whole blocks up to the block holding the first `key` byte, stopping at that byte. With
// `lookahead` the byte after a block must be present too (the caller looks at it).
void copyUntilByte(const char*& p, const char* end, char*& o, char key, bool lookahead,
                   unsigned char& seen);
// Copies whole blocks up to the first CR that is not followed by LF, stopping at it.
void copyUntilLoneCr(const char*& p, const char* end, char*& o, unsigned char& seen);

} // namespace quillet
