// A check of a buffer's invariants (line ends, EOF character, counters), for tests and debugging.
#pragma once

#include <string>

namespace quillet {

struct Editor;

// The first invariant buffer `index` breaks, or an empty string when it keeps them all.
std::string checkInvariants(const Editor& ed, int index);

} // namespace quillet
