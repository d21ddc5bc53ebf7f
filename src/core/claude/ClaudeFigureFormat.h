// Texts of the Claude Code session's figures: token counts in two lengths,
// the session's running time and the model name. Locale-free: the decimal
// mark is always a full stop.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

class ClaudeFigureFormat {
  public:
    // One fraction digit: 999 → "999", 12,345 → "12.3K", 123,456,789 → "123.5M".
    // Just under a million stays in K ("1000.0K").
    static std::string formatNumber(int64_t n);
    // No fraction digits, exact halves to the even neighbour: 1500 → "2K",
    // 2500 → "2K", 999,500 → "1000K", 1,000,000 → "1M".
    static std::string formatCompact(int64_t n);
    // "0m 42s" below 61 minutes, then "1h 1m". A start in the future (a
    // clock set back) reads as no time at all.
    static std::string sessionDuration(int64_t elapsedSeconds);
    // The model name without "claude-": "claude-sonnet-4-5" → "sonnet-4-5".
    static std::string formatModel(std::string model);
    // value / divisor with `digits` fraction digits, correctly rounded.
    static std::string fixed(double value, int digits);
};

} // namespace vantorel
