// One skin package as decoded from its "skin.json", with its section records.
#pragma once

#include "base/Result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The seventeen interface colours, in the order the format lists them.
enum class InterfaceColor {
    bg0,
    bg1,
    bg2,
    bg3,
    text0,
    text1,
    text2,
    text3,
    purple,
    teal,
    amber,
    success,
    error,
    warning,
    borderWeak,
    borderDefault,
    borderElevated,
};
inline constexpr size_t kInterfaceColorCount = 17;
inline constexpr std::array<const char*, kInterfaceColorCount> kInterfaceColorNames{
    "bg0",   "bg1",     "bg2",        "bg3",           "text0",         "text1",
    "text2", "text3",   "purple",     "teal",          "amber",         "success",
    "error", "warning", "borderWeak", "borderDefault", "borderElevated"};

// Colour strings of the seventeen interface colours, each optional.
struct SkinColorPalette {
    std::array<std::optional<std::string>, kInterfaceColorCount> values{};

    std::optional<std::string>& operator[](InterfaceColor c) {
        return values[static_cast<size_t>(c)];
    }
    const std::optional<std::string>& operator[](InterfaceColor c) const {
        return values[static_cast<size_t>(c)];
    }
    friend bool operator==(const SkinColorPalette&, const SkinColorPalette&) = default;
};

struct SkinColors {
    std::optional<std::string> mode{};
    SkinColorPalette flat{};
    std::optional<SkinColorPalette> dark{};
    std::optional<SkinColorPalette> light{};
    friend bool operator==(const SkinColors&, const SkinColors&) = default;
};

struct SkinTerminalColors {
    std::optional<std::string> background{};
    std::optional<std::string> foreground{};
    std::optional<std::string> cursor{};
    std::optional<std::string> cursorText{};
    std::optional<std::string> selection{};
    std::optional<std::vector<std::string>> ansi{};
    friend bool operator==(const SkinTerminalColors&, const SkinTerminalColors&) = default;
};

struct SkinTypography {
    std::optional<std::string> terminalFont{};
    std::optional<double> terminalFontSize{};
    std::optional<std::string> uiFont{};
    std::optional<double> uiFontSize{};
    friend bool operator==(const SkinTypography&, const SkinTypography&) = default;
};

struct SkinAssets {
    std::optional<std::string> backgroundImage{};
    std::optional<double> backgroundOpacity{};
    std::optional<std::string> backgroundBlendMode{};
    std::optional<std::string> borderImage{};
    std::optional<std::string> cursorImage{};
    std::optional<std::string> soundOnBell{};
    friend bool operator==(const SkinAssets&, const SkinAssets&) = default;
};

struct SkinEffects {
    std::optional<bool> scanlines{};
    std::optional<double> scanlineOpacity{};
    std::optional<bool> crtCurvature{};
    std::optional<std::string> glowColor{};
    std::optional<double> glowRadius{};
    friend bool operator==(const SkinEffects&, const SkinEffects&) = default;
};

struct SkinChromeAsset {
    std::string image{};
    std::optional<std::vector<double>> capInsets{};
    std::optional<double> cornerRadius{};
    std::optional<double> height{};
    std::optional<bool> tiling{};
    friend bool operator==(const SkinChromeAsset&, const SkinChromeAsset&) = default;
};

// The eleven chrome slots, in the order the format lists them.
enum class ChromeSlot {
    panel,
    panelHover,
    button,
    buttonHover,
    buttonPressed,
    tab,
    tabActive,
    input,
    divider,
    sidebarBg,
    badge,
};
inline constexpr size_t kChromeSlotCount = 11;
inline constexpr std::array<const char*, kChromeSlotCount> kChromeSlotNames{
    "panel",     "panelHover", "button",  "buttonHover", "buttonPressed", "tab",
    "tabActive", "input",      "divider", "sidebarBg",   "badge"};

using ChromeSlots = std::array<std::optional<SkinChromeAsset>, kChromeSlotCount>;

struct SkinChrome {
    // The images the slots name directly. A two-palette skin made them for
    // its dark palette; a single-palette skin for its one palette.
    ChromeSlots slots{};
    // Optional key "light" inside "chrome": an object of the same slots, the
    // chrome for light mode. Older readers ignore it, and one that is not an
    // object of valid slots is ignored here too, so no skin file stops
    // loading over it.
    std::optional<ChromeSlots> light{};

    std::optional<SkinChromeAsset>& operator[](ChromeSlot s) {
        return slots[static_cast<size_t>(s)];
    }
    const std::optional<SkinChromeAsset>& operator[](ChromeSlot s) const {
        return slots[static_cast<size_t>(s)];
    }
    friend bool operator==(const SkinChrome&, const SkinChrome&) = default;
};

struct SkinDefinition {
    std::string id{};
    std::string name{};
    std::string version{};
    std::optional<std::string> author{};
    std::optional<std::string> description{};
    std::optional<std::string> license{};
    std::optional<std::string> homepage{};
    std::optional<std::string> preview{};
    std::optional<std::vector<std::string>> tags{};
    std::optional<std::string> minVantorelVersion{};
    std::optional<SkinColors> colors{};
    std::optional<SkinTerminalColors> terminal{};
    std::optional<SkinTypography> typography{};
    std::optional<SkinAssets> assets{};
    std::optional<SkinEffects> effects{};
    std::optional<SkinChrome> chrome{};
    std::optional<std::vector<std::string>> sessionColors{};

    // Strict decoding of "skin.json": one JSON object; a required key missing
    // or null, or any value of another JSON type than its field's, fails the
    // whole file. Unlisted keys are ignored.
    static Result<SkinDefinition> decode(std::string_view json);

    // The id is at least two lowercase letters, digits or inner hyphens; name
    // and version are not empty; a given ANSI palette has exactly 16 entries.
    bool isValid() const;

    friend bool operator==(const SkinDefinition&, const SkinDefinition&) = default;
};

} // namespace vantorel
