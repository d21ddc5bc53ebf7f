// Hexadecimal colour texts, compositing and contrast.
#include "core/Color.h"

#include "core/claude/UnicodeText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vantorel {

namespace {

bool isLetterMarkOrDigit(UChar32 c) {
    // A negative value is no code point and counts as neither, so trimming removes it.
    if (c < 0)
        return false;
    const auto mask = U_GET_GC_MASK(c);
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string_view trimToAlphanumerics(std::string_view text) {
    return UnicodeText::trimmedWhere(text, [](int32_t c) { return !isLetterMarkOrDigit(c); });
}

uint64_t scanHexPrefix(std::string_view rest) {
    // The 0x is dropped only when a hex digit follows it: "0x" alone reads the digit 0, then stops
    // at 'x' and gives 0, while "0x1f" gives 31.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
        hexValue(rest[2]) >= 0)
        rest.remove_prefix(2);
    uint64_t value = 0;
    for (char c : rest) {
        const int digit = hexValue(c);
        if (digit < 0)
            break;
        // An overlong number saturates, as a scanner does on overflow.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4)) {
            value = std::numeric_limits<uint64_t>::max();
            continue;
        }
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return value;
}

RGBA colorFromHex(std::string_view text) {
    // For example, "#FF8000" trims to "FF8000" and reads 0xFF8000, which gives red 1, green
    // 128/255 (about 0.502) and blue 0.
    const uint64_t value = scanHexPrefix(trimToAlphanumerics(text));
    return RGBA{static_cast<double>((value >> 16) & 0xff) / 255.0,
                static_cast<double>((value >> 8) & 0xff) / 255.0,
                static_cast<double>(value & 0xff) / 255.0, 1.0};
}

RGBA compositeOver(const RGBA& top, const RGBA& bottom) {
    const double a = top.alpha + bottom.alpha * (1 - top.alpha);
    // When both colours are fully transparent the result is transparent black, which also keeps
    // mix from dividing by zero.
    if (a <= 0)
        return {0, 0, 0, 0};
    auto mix = [&](double t, double b) {
        // The premultiplied sum is divided by the result's alpha. Red 1 at alpha 0.5 over opaque
        // black gives alpha 1 and red 0.5.
        return (t * top.alpha + b * bottom.alpha * (1 - top.alpha)) / a;
    };
    return {mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue), a};
}

double relativeLuminance(const RGBA& c) {
    auto linear = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrastRatio(const RGBA& a, const RGBA& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // For example, white against black is (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace vantorel
