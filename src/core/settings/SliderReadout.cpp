// Formatting the slider read-out.
#include "core/settings/SliderReadout.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vantorel {

// Each '%' is checked in turn. A "%%" is skipped as a literal percent sign. Anything else must be
// flags, width digits, an optional '.' with precision digits, and then one of f F e E g G a A. A
// '*', a length modifier or the end of the string there rejects the whole format. Example:
// "%.1f%%" passes with one conversion, "%d" fails at 'd', and "%f %f" fails with two.
bool SliderReadout::isSafeFormat(const std::string& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (++i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]))
            ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
                ++i;
        }
        if (i >= format.size() || !std::strchr("fFeEgGaA", format[i]))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string SliderReadout::text(const std::string& format, double value, const std::string& unit) {
    const std::string used = isSafeFormat(format) ? format : "%g";
    // With a null buffer and size 0, snprintf only measures the length. A negative result means
    // formatting failed, so only the unit is returned.
    const int n = std::snprintf(nullptr, 0, used.c_str(), value);
    if (n < 0)
        return unit;
    // One more byte holds the terminating NUL, and the string below takes just n characters, so
    // the NUL is left out.
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::snprintf(buffer.data(), buffer.size(), used.c_str(), value);
    return std::string(buffer.data(), static_cast<size_t>(n)) + unit;
}

} // namespace vantorel
