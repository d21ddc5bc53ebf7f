// The slider's value read-out: a printf-style format with one double, then
// the unit.
#pragma once

#include <string>

namespace vantorel {

class SliderReadout {
  public:
    // Only a format with exactly one floating-point conversion (flags,
    // width and precision allowed; "%%" for a percent sign) is used; any
    // other falls back to "%g", so no format can read what is not there.
    static std::string text(const std::string& format, double value, const std::string& unit);
    static bool isSafeFormat(const std::string& format);
};

} // namespace vantorel
