// Relative ages of session cards.
#include "core/panels/RelativeAge.h"

#include <chrono>
#include <cmath>

namespace vantorel::RelativeAge {

namespace {
constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;

// Truncated, not rounded: 119 s gives 119 / 60 = 1.98, shown as "1m".
std::string whole(double value, const char* unit) {
    return std::to_string(static_cast<long long>(std::trunc(value))) + unit;
}
} // namespace

std::string text(TimePoint date, TimePoint now) {
    // A future date gives a negative count, which falls under the first test and reads "now"; 3599
    // s is "59m", 3600 s is "1h", 90000 s is "1d".
    const double s = std::chrono::duration<double>(now - date).count();
    if (s < kMinute)
        return "now";
    if (s < kHour)
        return whole(s / kMinute, "m");
    if (s < kDay)
        return whole(s / kHour, "h");
    return whole(s / kDay, "d");
}

} // namespace vantorel::RelativeAge
