// Colours as plain RGBA values (components 0 to 1), their contrast, and the
// opaque colour of a hexadecimal text that interface and session colours are
// written in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

struct RGBA {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend bool operator==(const RGBA&, const RGBA&) = default;

    RGBA withAlpha(double a) const { return {red, green, blue, a}; }
};

// `top` painted over `bottom` (source-over); opaque when `bottom` is.
RGBA compositeOver(const RGBA& top, const RGBA& bottom);
// WCAG relative luminance of the colour's channels (alpha not considered).
double relativeLuminance(const RGBA& color);
// WCAG contrast ratio, 1 to 21, of two opaque colours.
double contrastRatio(const RGBA& a, const RGBA& b);

// Trims everything but letters, marks and digits from both ends, then reads a
// hexadecimal number (optional 0x prefix; 0 when nothing reads). Only the low
// 24 bits count; the result is always opaque.
RGBA colorFromHex(std::string_view text);

// The two steps of colorFromHex, for parsers that read more than 24 bits:
// the text without non-alphanumerics at either end, and the hexadecimal
// value at its start (optional 0x prefix; 0 when nothing reads; saturates).
std::string_view trimToAlphanumerics(std::string_view text);
uint64_t scanHexPrefix(std::string_view text);

} // namespace vantorel
