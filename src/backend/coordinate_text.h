#pragma once

#include <string>

namespace habitaro {

// A latitude or longitude as the backend expects it: general format with at most 7 significant
// digits, trailing zeros dropped, "." as decimal separator whatever the locale (-7.5898432 ->
// "-7.589843", 0 -> "0"). Values below 0.0001 in magnitude take the exponent form ("1e-05").
std::string coordinateText(float value);

}  // namespace habitaro
