// A small, fixed-seed pseudo-random sequence, so generated benchmark data is the same every run.
#pragma once

#include <cstdint>

namespace bench {

class PseudoRandom {
public:
    std::uint64_t operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

} // namespace bench
