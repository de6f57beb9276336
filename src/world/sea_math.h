#pragma once
// The rounding the sea world uses everywhere: to nearest, ties to even.

#include <cmath>
#include <cstdint>

namespace vv {

inline int32_t Rounded(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace vv
