// Texts of the Claude Code session's figures.
#include "core/claude/ClaudeFigureFormat.h"

#include <charconv>
#include <system_error>

namespace vantorel {

namespace {
constexpr int64_t kThousand = 1'000;
constexpr int64_t kMillion = 1'000'000;
constexpr int64_t kHourSwitchSeconds = 3'660;
} // namespace

// std::to_chars rounds the exact binary value and ignores the locale, unlike
// printf under a locale with a decimal comma.
std::string ClaudeFigureFormat::fixed(double value, int digits) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    // to_chars fails only when the text does not fit the buffer; a value such as 1e300 needs far
    // more than 64 characters in fixed form and reads as "0".
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

std::string ClaudeFigureFormat::formatNumber(int64_t n) {
    // Negative values skip both suffix branches and print as plain integers.
    if (n >= kMillion)
        return fixed(static_cast<double>(n) / kMillion, 1) + "M";
    if (n >= kThousand)
        return fixed(static_cast<double>(n) / kThousand, 1) + "K";
    return std::to_string(n);
}

std::string ClaudeFigureFormat::formatCompact(int64_t n) {
    if (n > kMillion - 1)
        return fixed(static_cast<double>(n) / kMillion, 0) + "M";
    if (n < kThousand)
        return std::to_string(n);
    return fixed(static_cast<double>(n) / kThousand, 0) + "K";
}

std::string ClaudeFigureFormat::sessionDuration(int64_t s) {
    if (s < 0)
        s = 0;
    // 3660 seconds is 61 minutes: 3659 gives "60m 59s", 3660 gives "1h 1m".
    if (s < kHourSwitchSeconds)
        return std::to_string(s / 60) + "m " + std::to_string(s % 60) + "s";
    return std::to_string(s / 3600) + "h " + std::to_string((s / 60) % 60) + "m";
}

std::string ClaudeFigureFormat::formatModel(std::string model) {
    static const std::string prefix = "claude-";
    // The search resumes where the erase happened, so every occurrence goes: "claude-claude-x"
    // becomes "x".
    for (auto at = model.find(prefix); at != std::string::npos; at = model.find(prefix, at))
        model.erase(at, prefix.size());
    return model;
}

} // namespace vantorel
