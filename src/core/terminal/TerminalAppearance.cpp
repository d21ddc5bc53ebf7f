// Terminal colours and font from skin values.
#include "core/terminal/TerminalAppearance.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

// NaN and infinities become 0; finite values are clamped, so 1.2 gives 1 and -0.3 gives 0.
double unit(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// Applied to all four channels so the formulas that use it work on values in 0..1.
RGBA sanitized(const RGBA& c) {
    return {unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha)};
}

} // namespace

RGBA TerminalAppearance::tinted(const RGBA& bgIn, const std::optional<RGBA>& tintIn) {
    const RGBA bg = sanitized(bgIn);
    if (!tintIn)
        return bgIn;
    const RGBA tint = sanitized(*tintIn);
    // Moves each channel kTintShare of the way toward the tint: background 0.1 and tint 0.6 give
    // 0.1 + 0.5 × 0.04 = 0.12.
    auto mix = [](double b, double t) { return b + (t - b) * kTintShare; };
    return {mix(bg.red, tint.red), mix(bg.green, tint.green), mix(bg.blue, tint.blue), 1.0};
}

RGBA TerminalAppearance::blendedOver(const RGBA& colourIn, const RGBA& backgroundIn) {
    const RGBA c = sanitized(colourIn);
    const RGBA bg = sanitized(backgroundIn);
    // Over-compositing by the colour's own alpha: 1.0 at alpha 0.5 over 0.2 gives 0.6, and the
    // result is opaque.
    auto mix = [&](double fg, double b) { return fg * c.alpha + b * (1 - c.alpha); };
    return {mix(c.red, bg.red), mix(c.green, bg.green), mix(c.blue, bg.blue), 1.0};
}

PaletteEntry TerminalAppearance::paletteEntry(const RGBA& colourIn) {
    const RGBA c = sanitized(colourIn);
    // Truncates rather than rounds: 1 gives 65535 and 0.5 gives 32767.
    auto channel = [](double v) { return static_cast<std::uint16_t>(v * 65535.0); };
    return {channel(c.red), channel(c.green), channel(c.blue)};
}

double TerminalAppearance::clampedFontSize(double size) {
    // Zero, negatives, NaN and infinities all fall back to 13; others are held to 4..96, so 2
    // gives 4 and 200 gives 96.
    if (!std::isfinite(size) || size <= 0)
        return kDefaultFontSize;
    return std::clamp(size, kMinFontSize, kMaxFontSize);
}

double TerminalAppearance::clampedOpacity(double opacity) {
    return unit(opacity);
}

TerminalAppearance TerminalAppearance::resolve(const TerminalSkinValues& skin,
                                               const std::optional<RGBA>& sessionTint,
                                               double configFontSize) {
    TerminalAppearance out;
    // A background the widget would see through is made opaque: nothing
    // behind the terminal is meant to show.
    out.background = tinted(skin.termBg, sessionTint);
    out.background.alpha = 1.0;
    // Blended after the background is made opaque, so each colour is composited over the colour
    // the terminal is given as its background.
    out.foreground = blendedOver(skin.termFg, out.background);
    out.cursor = blendedOver(skin.termCursor, out.background);
    out.selection = blendedOver(skin.termSelection, out.background);
    // Any other length, or no list at all, leaves palette unset.
    if (skin.termAnsi && skin.termAnsi->size() == 16) {
        std::array<PaletteEntry, 16> palette;
        for (std::size_t i = 0; i < 16; ++i)
            palette[i] = paletteEntry((*skin.termAnsi)[i]);
        out.palette = palette;
    }
    out.fontName = skin.terminalFontName;
    // The skin's size wins over the configured one; either passes through the clamp, so a
    // configured size of 0 ends up as 13.
    out.fontSize = clampedFontSize(skin.terminalFontSize.value_or(configFontSize));
    out.scanlines = skin.scanlines;
    out.scanlineOpacity = clampedOpacity(skin.scanlineOpacity);
    return out;
}

} // namespace vantorel
