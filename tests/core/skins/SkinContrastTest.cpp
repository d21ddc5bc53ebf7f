// Every built-in skin reads well in both modes: its text colours against the
// backgrounds they are drawn on (flat colours and the chrome images of the
// mode), and its terminal palette against the terminal background.
#include "core/Color.h"
#include "core/skins/SkinManager.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

constexpr double kPrimaryTextContrast = 4.5;
constexpr double kOtherContrast = 3.0;

std::string hex(const RGBA& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(c.red * 255 + 0.5),
                  static_cast<int>(c.green * 255 + 0.5), static_cast<int>(c.blue * 255 + 0.5));
    return text;
}

// The middle pixel of a chrome image: what the text of the element lies on.
RGBA middlePixel(const ChromeImage& image) {
    const size_t at = (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 4;
    return RGBA{image.rgba[at] / 255.0, image.rgba[at + 1] / 255.0, image.rgba[at + 2] / 255.0,
                image.rgba[at + 3] / 255.0};
}

struct Background {
    std::string name;
    RGBA color; // opaque
};

// The flat backgrounds views draw text on, and the chrome images this mode
// draws behind panels, buttons, tabs and fields, laid over the window.
std::vector<Background> textBackgrounds(const ResolvedSkin& skin) {
    const RGBA window = compositeOver(skin.bg1, RGBA{0, 0, 0, 1});
    std::vector<Background> out{{"bg0", compositeOver(skin.bg0, window)},
                                {"bg1", window},
                                {"bg2", compositeOver(skin.bg2, window)}};
    if (skin.chrome) {
        for (ChromeSlot slot :
             {ChromeSlot::panel, ChromeSlot::panelHover, ChromeSlot::button,
              ChromeSlot::buttonHover, ChromeSlot::tab, ChromeSlot::tabActive, ChromeSlot::input}) {
            const auto& asset = (*skin.chrome)[slot];
            if (asset && asset->image)
                out.push_back({std::string("chrome ") + kChromeSlotNames[static_cast<size_t>(slot)],
                               compositeOver(middlePixel(*asset->image), window)});
        }
    }
    return out;
}

} // namespace

TEST(SkinContrast, BuiltInSkinsReadInBothModes) {
    test::TempHome home;
    test::FontsUnregistered fonts;
    SkinManager manager;
    manager.setApplicationSkinsDirectory(test::sourceSkinsDirectory());
    manager.discoverSkins();
    std::vector<std::optional<std::string>> ids{std::nullopt};
    for (const auto& skin : manager.availableSkins())
        ids.push_back(skin.id);
    ASSERT_EQ(ids.size(), 3u) << "the built-in theme and the two shipped skins";

    for (const auto& id : ids) {
        for (bool dark : {true, false}) {
            manager.setIsDark(dark);
            manager.setActiveSkinID(id);
            const ResolvedSkin& skin = manager.currentSkin();
            const std::string where = skin.id + (dark ? " dark" : " light");

            for (const auto& bg : textBackgrounds(skin)) {
                const double text0 = contrastRatio(compositeOver(skin.text0, bg.color), bg.color);
                const double text1 = contrastRatio(compositeOver(skin.text1, bg.color), bg.color);
                EXPECT_GE(text0, kPrimaryTextContrast)
                    << where << ": text0 on " << bg.name << " " << hex(bg.color);
                EXPECT_GE(text1, kOtherContrast)
                    << where << ": text1 on " << bg.name << " " << hex(bg.color);
            }

            ASSERT_TRUE(skin.termAnsi) << where << " has a terminal palette";
            ASSERT_EQ(skin.termAnsi->size(), 16u);
            const RGBA termBg = compositeOver(skin.termBg, RGBA{0, 0, 0, 1});
            // Black stands for the background on a dark terminal, bright
            // white on a light one; bright black is dim text by convention.
            const size_t background = relativeLuminance(termBg) < 0.179 ? 0 : 15;
            for (size_t i = 0; i < 16; ++i) {
                if (i == 8 || i == background)
                    continue;
                const RGBA entry = compositeOver((*skin.termAnsi)[i], termBg);
                EXPECT_GE(contrastRatio(entry, termBg), kOtherContrast)
                    << where << ": palette entry " << i << " " << hex(entry) << " on "
                    << hex(termBg);
            }
        }
    }
}

TEST(SkinContrast, RatiosFollowTheDefinition) {
    struct Case {
        RGBA a, b;
        double ratio;
    } cases[] = {
        {{0, 0, 0, 1}, {1, 1, 1, 1}, 21},
        {{1, 1, 1, 1}, {1, 1, 1, 1}, 1},
        {{0, 0, 0.75294, 1}, {0.0549, 0.0471, 0.0941, 1}, 1.63}, // the old ls folder colour
        {{0.18, 0.204, 0.212, 1}, {0.0275, 0.0627, 0.0392, 1}, 1.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.05) << hex(c.a) << " on " << hex(c.b);
    const RGBA half = compositeOver(RGBA{1, 1, 1, 0.5}, RGBA{0, 0, 0, 1});
    EXPECT_NEAR(half.red, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(half.alpha, 1);
}
