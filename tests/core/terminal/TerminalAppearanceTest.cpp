// Terminal colours, palette, font size and scan lines from skin values.
#include "core/terminal/TerminalAppearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantorel {
namespace {

TerminalSkinValues darkSkin() {
    TerminalSkinValues s;
    s.termBg = {10 / 255.0, 10 / 255.0, 15 / 255.0, 1};
    s.termFg = {1, 1, 1, 0.85};
    s.termCursor = {0, 212 / 255.0, 182 / 255.0, 1};
    s.termSelection = {124 / 255.0, 77 / 255.0, 1, 0.3};
    return s;
}

// Without a tint the skin background is used unchanged. A red tint over black gives red 0.04, so
// the tint is mixed in at 4%.
TEST(TerminalAppearanceTest, BackgroundTintAndBlendedColours) {
    auto skin = darkSkin();
    EXPECT_EQ(TerminalAppearance::resolve(skin, std::nullopt, 13).background, skin.termBg);

    skin.termBg = {0, 0, 0, 1};
    const auto a = TerminalAppearance::resolve(skin, RGBA{1, 0, 0, 1}, 13);
    EXPECT_DOUBLE_EQ(a.background.red, 0.04);
    EXPECT_EQ(a.background.green, 0);
    EXPECT_EQ(a.background.alpha, 1);
    // White at 0.85 over (0.04, 0, 0) shows as 0.85 + 0.15 * bg.
    EXPECT_DOUBLE_EQ(a.foreground.red, 0.85 + 0.15 * 0.04);
    EXPECT_DOUBLE_EQ(a.foreground.green, 0.85);
    EXPECT_EQ(a.foreground.alpha, 1);
    // The selection is also made opaque over the background: 1 × 0.3 + 0 × 0.7 gives blue 0.3. The
    // cursor is passed through unchanged.
    EXPECT_DOUBLE_EQ(a.selection.blue, 0.3);
    EXPECT_EQ(a.cursor, skin.termCursor);
}

// A palette exists only with exactly 16 ANSI entries; 15 or 17 give none. Channels become 16-bit
// values, so 0.5 gives 32767.
TEST(TerminalAppearanceTest, PaletteOnlyWithSixteenEntries) {
    auto skin = darkSkin();
    EXPECT_FALSE(TerminalAppearance::resolve(skin, std::nullopt, 13).palette);
    for (std::size_t n : {15u, 17u}) {
        skin.termAnsi = std::vector<RGBA>(n, RGBA{0.5, 0, 1, 1});
        EXPECT_FALSE(TerminalAppearance::resolve(skin, std::nullopt, 13).palette) << n;
    }
    skin.termAnsi = std::vector<RGBA>(16, RGBA{0.5, 0, 1, 0.2});
    const auto palette = TerminalAppearance::resolve(skin, std::nullopt, 13).palette;
    ASSERT_TRUE(palette);
    EXPECT_EQ((*palette)[15], (PaletteEntry{32767, 0, 65535})) << "alpha is dropped";
}

TEST(TerminalAppearanceTest, FontSizeAndScanlinesAreClamped) {
    auto skin = darkSkin();
    skin.terminalFontName = "Some Font";
    // The caller's size is used until the skin sets terminalFontSize, which then wins.
    EXPECT_EQ(TerminalAppearance::resolve(skin, std::nullopt, 13).fontSize, 13);
    EXPECT_EQ(TerminalAppearance::resolve(skin, std::nullopt, 16).fontSize, 16);
    skin.terminalFontSize = 11;
    EXPECT_EQ(TerminalAppearance::resolve(skin, std::nullopt, 16).fontSize, 11);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, negative, NaN and infinite sizes fall back to 13. Others are clamped to 4 through 96,
    // and fractions are kept. Scan-line opacity is clamped to 0 through 1, with NaN giving 0.
    const std::vector<std::pair<double, double>> sizes{{0, 13}, {-4, 13},    {nan, 13},   {inf, 13},
                                                       {1, 4},  {10000, 96}, {14.5, 14.5}};
    for (const auto& [in, out] : sizes)
        EXPECT_EQ(TerminalAppearance::clampedFontSize(in), out) << in;
    const std::vector<std::pair<double, double>> opacities{{-1, 0}, {nan, 0}, {2, 1}, {0.25, 0.25}};
    for (const auto& [in, out] : opacities) {
        skin.scanlineOpacity = in;
        EXPECT_EQ(TerminalAppearance::resolve(skin, std::nullopt, 13).scanlineOpacity, out) << in;
    }
}

} // namespace
} // namespace vantorel
