// Sixteen bytes tested at once: the vector type and the few operations the byte searches use
// (the find engines and the file search). Plain GCC vector extensions, so any target builds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::lanes {

inline constexpr std::size_t kLanes = 16;
typedef unsigned char Lanes __attribute__((vector_size(kLanes)));

// Every lane holding `c`.
inline Lanes splat(unsigned char c) {
    Lanes v;
    for (std::size_t i = 0; i < kLanes; ++i)
        v[i] = c;
    return v;
}

// Sixteen bytes from `p`, which need not be aligned.
inline Lanes load(const unsigned char* p) {
    Lanes v;
    std::memcpy(&v, p, kLanes);
    return v;
}

// Whether any lane of a comparison's result is set.
template <class V> bool anyLane(V v) {
    static_assert(sizeof(V) == 16);
    std::uint64_t half[2];
    std::memcpy(half, &v, sizeof half);
    return (half[0] | half[1]) != 0;
}

} // namespace platform::lanes
