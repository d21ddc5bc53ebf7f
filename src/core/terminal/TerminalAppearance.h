// The colours, font and scan lines a terminal is given, worked out from the
// skin's terminal values: everything here is what the widget can take as is.
#pragma once

#include "core/Color.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// The terminal part of the current skin, as the skin gives it.
struct TerminalSkinValues {
    RGBA termBg;
    RGBA termFg;
    RGBA termCursor;
    RGBA termSelection;
    std::optional<std::vector<RGBA>> termAnsi;
    std::optional<std::string> terminalFontName;
    std::optional<double> terminalFontSize;
    bool scanlines = false;
    double scanlineOpacity = 0;
};

struct PaletteEntry {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

struct TerminalAppearance {
    RGBA background; // opaque: the skin's background moved toward the session tint
    RGBA foreground; // these three blended over the background (the widget drops alpha)
    RGBA cursor;
    RGBA selection;
    std::optional<std::array<PaletteEntry, 16>> palette; // only for a 16-entry list
    std::optional<std::string> fontName;
    double fontSize = 13;
    bool scanlines = false;
    double scanlineOpacity = 0;

    static constexpr double kTintShare = 0.04;
    static constexpr double kDefaultFontSize = 13;
    static constexpr double kMinFontSize = 4;
    static constexpr double kMaxFontSize = 96;

    static TerminalAppearance resolve(const TerminalSkinValues& skin,
                                      const std::optional<RGBA>& sessionTint,
                                      double configFontSize);

    // bg + (tint - bg) * share per channel, opaque; bg itself without a tint.
    static RGBA tinted(const RGBA& bg, const std::optional<RGBA>& tint);
    // The colour as it shows over an opaque background.
    static RGBA blendedOver(const RGBA& colour, const RGBA& background);
    // Channels times 65535, truncated; alpha dropped.
    static PaletteEntry paletteEntry(const RGBA& colour);
    // Not a finite positive number: the default; else within the bounds.
    static double clampedFontSize(double size);
    static double clampedOpacity(double opacity);
};

} // namespace vantorel
