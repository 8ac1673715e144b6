// One rounding of the single-precision trigonometric functions for every build that links
// this file (STUNTLINE_SAME_TRIG): the native C library and the browser's round sinf,
// atan2f and their kin differently in the last bit, and a ride's physics, run on both,
// drifts apart from that bit. Each function here is the double-precision one rounded once
// to float; both libraries' double functions are within one unit of the last place of
// double, so the float they round to is the same but for results that sit within that
// unit of a float rounding boundary. Defined in the executable, these take the place of
// the C library's for the game and for the physics library alike.
#include <cmath>

extern "C" {

float sinf(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float cosf(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float tanf(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
float asinf(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
float acosf(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
float atanf(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }
float atan2f(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // extern "C"
