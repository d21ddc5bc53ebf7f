// The one fully resolved theme every view reads, and the built-in default theme.
#pragma once

#include "core/Color.h"
#include "core/skins/ResolvedChrome.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct ResolvedSkin {
    std::string id;
    std::string name;
    RGBA bg0;
    RGBA bg1;
    RGBA bg2;
    RGBA bg3;
    RGBA text0;
    RGBA text1;
    RGBA text2;
    RGBA text3;
    RGBA purple;
    RGBA teal;
    RGBA amber;
    RGBA success;
    RGBA error;
    RGBA warning;
    RGBA borderWeak;
    RGBA borderDefault;
    RGBA borderElevated;
    RGBA termBg;
    RGBA termFg;
    RGBA termCursor;
    std::optional<RGBA> termCursorText;
    RGBA termSelection;
    // When present, exactly 16 entries.
    std::optional<std::vector<RGBA>> termAnsi;
    std::optional<std::string> terminalFontName;
    std::optional<double> terminalFontSize;
    // Never empty.
    std::vector<RGBA> sessionColors;
    bool scanlines = false;
    double scanlineOpacity = 0;
    bool crtCurvature = false;
    std::optional<RGBA> glowColor;
    double glowRadius = 0;
    std::optional<std::string> backgroundImagePath;
    double backgroundOpacity = 0;
    std::string backgroundBlendMode = "normal";
    std::optional<std::string> soundOnBellPath;
    std::optional<ResolvedChrome> chrome;
    std::optional<std::string> skinDirectory;

    friend bool operator==(const ResolvedSkin&, const ResolvedSkin&) = default;

    // The built-in theme: "default-dark" or "default-light".
    static ResolvedSkin builtinDefault(bool isDark);
    // The built-in theme's 16-colour terminal palette of the mode.
    static const std::vector<RGBA>& defaultAnsiPalette(bool isDark);
    // The ten session colours of the built-in theme, in order.
    static const std::vector<RGBA>& defaultSessionColors();

    // The interface colour members by InterfaceColor, for code that walks all seventeen.
    static RGBA ResolvedSkin::*interfaceColorMember(InterfaceColor c);
};

} // namespace vantorel
