// The built-in default theme in its dark and light variants.
#include "core/skins/ResolvedSkin.h"

#include <array>
#include <initializer_list>

namespace vantorel {

namespace {

// Takes colour components on the 0–255 scale and scales them to the 0–1 range that RGBA holds;
// alpha is already 0–1. So rgb255(124, 77, 255, 0.3) gives about {0.486, 0.302, 1, 0.3}.
RGBA rgb255(double r, double g, double b, double a = 1) {
    return {r / 255, g / 255, b / 255, a};
}
RGBA white(double a) {
    return {1, 1, 1, a};
}
RGBA black(double a) {
    return {0, 0, 0, a};
}

// Converts each hex string through colorFromHex in the given order, so entry i of the list is
// palette index i.
std::vector<RGBA> palette(std::initializer_list<const char*> hex) {
    std::vector<RGBA> out;
    for (const char* h : hex)
        out.push_back(colorFromHex(h));
    return out;
}

} // namespace

const std::vector<RGBA>& ResolvedSkin::defaultAnsiPalette(bool isDark) {
    // Chosen against the built-in terminal backgrounds: every entry reads at
    // 3:1 or better, except bright black (dim text by convention) and the
    // entry that stands for the background itself (black on dark, bright
    // white on light). Light mode darkens white and yellow, which would
    // otherwise vanish on the near-white background.
    static const std::vector<RGBA> dark =
        palette({"1e1e28", "ff6b6b", "4cd97b", "f5c451", "64a8ff", "c58cff", "00d4b6", "c8c8d2",
                 "5c5c6e", "ff8a8a", "7ee8a0", "ffd97a", "8cc0ff", "d9b0ff", "5ce8d4", "f4f4f8"});
    static const std::vector<RGBA> light =
        palette({"1e1e28", "c62828", "1b7a3e", "8a6200", "1f5fc4", "8e3ec2", "00796b", "5f6270",
                 "8c8f9c", "d84040", "23924d", "a06e00", "3d7ee0", "a95ad6", "0e8f80", "ffffff"});
    // Both tables are function-local statics. They are built once on the first call, which the
    // language makes thread-safe, so every call returns a reference to the same read-only list.
    // Each holds the sixteen entries that termAnsi requires when it is present.
    return isDark ? dark : light;
}

const std::vector<RGBA>& ResolvedSkin::defaultSessionColors() {
    // The immediately invoked lambda fills the static once. Its ten colours keep the built-in
    // theme's sessionColors non-empty, as the header demands.
    static const std::vector<RGBA> colors = [] {
        std::vector<RGBA> out;
        for (const char* hex : {"7c4dff", "00d4b6", "f5a623", "ff6b6b", "64b5f6", "4cd97b",
                                "ff8a65", "ba68c8", "4dd0e1", "ffd54f"})
            out.push_back(colorFromHex(hex));
        return out;
    }();
    return colors;
}

ResolvedSkin ResolvedSkin::builtinDefault(bool isDark) {
    // Fields not set below keep their defaults: no chrome, no effects, no background image or bell
    // sound, no font override, no termCursorText, and blend mode "normal".
    ResolvedSkin s;
    s.id = isDark ? "default-dark" : "default-light";
    s.name = isDark ? "Default Dark" : "Default Light";
    s.bg0 = colorFromHex(isDark ? "0a0a0f" : "ffffff");
    s.bg1 = colorFromHex(isDark ? "12121c" : "f5f5f7");
    s.bg2 = colorFromHex(isDark ? "1a1a2e" : "ecedf0");
    s.bg3 = colorFromHex(isDark ? "22223a" : "e2e3e8");
    // Text levels are white over the dark backgrounds and black over the light ones, fading by
    // alpha from level 0 to level 3.
    s.text0 = isDark ? white(0.9) : black(0.85);
    s.text1 = isDark ? white(0.6) : black(0.55);
    s.text2 = isDark ? white(0.35) : black(0.35);
    s.text3 = isDark ? white(0.18) : black(0.2);
    // The accent and status colours are the same in both modes, and warning equals amber. Only
    // backgrounds, text, borders and terminal colours depend on isDark.
    s.purple = colorFromHex("7c4dff");
    s.teal = colorFromHex("00d4b6");
    s.amber = colorFromHex("f5a623");
    s.success = colorFromHex("4cd97b");
    s.error = colorFromHex("ff6b6b");
    s.warning = colorFromHex("f5a623");
    s.borderWeak = isDark ? white(0.06) : black(0.06);
    s.borderDefault = isDark ? white(0.09) : black(0.1);
    s.borderElevated = isDark ? white(0.12) : black(0.12);
    s.termBg = isDark ? rgb255(10, 10, 15) : rgb255(252, 252, 254);
    s.termFg = isDark ? white(0.85) : black(0.85);
    s.termCursor = rgb255(0, 212, 182);
    s.termSelection = rgb255(124, 77, 255, 0.3);
    // Copies the shared static palette into this skin's own optional vector, so changing one
    // skin's palette leaves the table and other skins untouched.
    s.termAnsi = defaultAnsiPalette(isDark);
    s.sessionColors = defaultSessionColors();
    return s;
}

// The array is indexed by the InterfaceColor value, so its entries must stay in the enum's order.
// A caller reads or writes the colour through skin.*member.
RGBA ResolvedSkin::*ResolvedSkin::interfaceColorMember(InterfaceColor c) {
    static constexpr std::array<RGBA ResolvedSkin::*, kInterfaceColorCount> members{
        &ResolvedSkin::bg0,           &ResolvedSkin::bg1,           &ResolvedSkin::bg2,
        &ResolvedSkin::bg3,           &ResolvedSkin::text0,         &ResolvedSkin::text1,
        &ResolvedSkin::text2,         &ResolvedSkin::text3,         &ResolvedSkin::purple,
        &ResolvedSkin::teal,          &ResolvedSkin::amber,         &ResolvedSkin::success,
        &ResolvedSkin::error,         &ResolvedSkin::warning,       &ResolvedSkin::borderWeak,
        &ResolvedSkin::borderDefault, &ResolvedSkin::borderElevated};
    return members[static_cast<size_t>(c)];
}

} // namespace vantorel
