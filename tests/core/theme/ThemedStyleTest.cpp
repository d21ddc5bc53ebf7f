// Which chrome image or flat look each themed style draws for a skin's chrome.
#include "core/theme/ThemedStyle.h"

#include "core/VR.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using namespace vantorel;

namespace {

// A chrome whose given slots each hold a distinct 1x1 image; `which` tells
// them apart.
ResolvedChrome chromeWith(std::initializer_list<ChromeSlot> slots) {
    // Gives each listed slot its own 1x1 image whose sourcePath is the slot's name, so `which` can
    // tell which slot was drawn.
    ResolvedChrome chrome;
    for (auto s : slots) {
        auto image = std::make_shared<ChromeImage>();
        image->width = image->height = 1;
        image->rgba = {0, 0, 0, 255};
        image->sourcePath = kChromeSlotNames[static_cast<size_t>(s)];
        chrome[s] = ResolvedChromeAsset{image, {}, 0, std::nullopt, false};
    }
    return chrome;
}

// Names the drawn slot, or "flat" when the look uses no chrome image.
std::string which(const ThemedLook& look) {
    return look.chrome ? look.chrome->image->sourcePath : "flat";
}

const RGBA kFill{1, 1, 1, 0.5};
const RGBA kOther{0, 0, 1, 1};
const RGBA kBorder{1, 0, 0, 1};

} // namespace

TEST(ThemedStyle, ChromeSlotsChosenPerStyleAndState) {
    using S = ChromeSlot;
    const auto panel = ThemedStyle::panel(kFill, kBorder, 10, 1.5);
    const auto button = ThemedStyle::button(kFill, 5);
    const auto activeTab = ThemedStyle::tab(true, kFill, kOther, kBorder, 6);
    const auto inactiveTab = ThemedStyle::tab(false, kFill, kOther, kBorder, 6);
    const auto input = ThemedStyle::input(kBorder, 4);
    struct Case {
        const char* what;
        const ThemedStyle& style;
        std::initializer_list<ChromeSlot> slots;
        bool hovered;
        const char* drawn;
    };
    // A hover image is used only under the pointer and only alongside its base image; alone it
    // gives flat. Pressed button images are never drawn. An active tab prefers tabActive and falls
    // back to tab, while an inactive tab uses only tab. An input uses only its own slot.
    const Case cases[] = {
        {"panel", panel, {S::panel, S::panelHover}, false, "panel"},
        {"hovered panel", panel, {S::panel, S::panelHover}, true, "panelHover"},
        {"hover image alone", panel, {S::panelHover}, true, "flat"},
        {"hovered, no hover image", panel, {S::panel}, true, "panel"},
        {"button", button, {S::button, S::buttonHover}, false, "button"},
        {"hovered button", button, {S::button, S::buttonHover}, true, "buttonHover"},
        {"button hover alone", button, {S::buttonHover}, true, "flat"},
        {"pressed never drawn", button, {S::buttonPressed}, false, "flat"},
        {"active tab", activeTab, {S::tab, S::tabActive}, false, "tabActive"},
        {"active tab, tab only", activeTab, {S::tab}, false, "tab"},
        {"active tab, active only", activeTab, {S::tabActive}, false, "tabActive"},
        {"inactive tab", inactiveTab, {S::tab, S::tabActive}, false, "tab"},
        {"inactive tab, active only", inactiveTab, {S::tabActive}, false, "flat"},
        {"input", input, {S::input}, true, "input"},
        {"input without its slot", input, {S::panel, S::button, S::tab}, false, "flat"},
    };
    for (const auto& c : cases) {
        const std::optional<ResolvedChrome> chrome = chromeWith(c.slots);
        EXPECT_EQ(which(c.style.look(chrome, c.hovered)), c.drawn) << c.what;
    }
    // The built-in theme has no chrome: everything is flat.
    for (const auto* style : {&panel, &button, &activeTab, &inactiveTab, &input})
        EXPECT_EQ(which(style->look(std::nullopt, true)), "flat");
}

TEST(ThemedStyle, ChromeIsNeverClippedOrBordered) {
    const std::optional<ResolvedChrome> chrome = chromeWith({ChromeSlot::panel});
    // A chrome look drops the panel's radius of 10 and border of 1.5, and gets zero for both.
    const auto look = ThemedStyle::panel(kFill, kBorder, 10, 1.5).look(chrome, false);
    ASSERT_TRUE(look.chrome);
    EXPECT_EQ(look.cornerRadius, 0);
    EXPECT_EQ(look.borderWidth, 0);
}

TEST(ThemedStyle, FlatLooks) {
    const auto panel = ThemedStyle::panel(kFill, kBorder, 10, 1.5);
    // A flat panel looks the same under the pointer.
    for (bool hovered : {false, true}) {
        const auto look = panel.look(std::nullopt, hovered);
        EXPECT_EQ(look.fill, kFill);
        EXPECT_EQ(look.border, kBorder);
        EXPECT_EQ(look.borderWidth, 1.5);
        EXPECT_EQ(look.cornerRadius, 10);
    }

    // A translucent button gets a fifth more opaque under the pointer; an
    // opaque one cannot.
    const auto button = ThemedStyle::button(kFill, 5);
    // Under the pointer the button's alpha rises from 0.5 to 0.6, and an opaque fill stays at 1.
    // Hovering adds no border.
    EXPECT_DOUBLE_EQ(button.look(std::nullopt, false).fill.alpha, 0.5);
    EXPECT_DOUBLE_EQ(button.look(std::nullopt, true).fill.alpha, 0.6);
    EXPECT_DOUBLE_EQ(ThemedStyle::button(kOther, 5).look(std::nullopt, true).fill.alpha, 1);
    EXPECT_EQ(button.look(std::nullopt, true).borderWidth, 0);

    // Active and inactive flat tabs have the same hairline, visible only when active.
    auto tab = ThemedStyle::tab(true, kFill, kOther, kBorder, 6);
    const auto active = tab.look(std::nullopt, false);
    // setActive switches the same style object between the active and inactive fills.
    tab.setActive(false);
    const auto inactive = tab.look(std::nullopt, false);
    EXPECT_EQ(active.fill, kFill);
    EXPECT_EQ(active.border, kBorder);
    EXPECT_EQ(inactive.fill, kOther);
    EXPECT_EQ(inactive.border.alpha, 0);
    EXPECT_EQ(active.borderWidth, 0.5);
    EXPECT_EQ(inactive.borderWidth, 0.5);

    // The flat input takes no fill from its caller: it lies on the deepest background.
    const auto input = ThemedStyle::input(kBorder, 4).look(std::nullopt, false);
    // The input fill is VR::bg0, though only a border colour was passed.
    EXPECT_EQ(input.fill, VR::bg0());
    EXPECT_EQ(input.border, kBorder);
    EXPECT_EQ(input.borderWidth, 0.5);
}

TEST(ThemedStyle, DividerHeightAndColour) {
    const ThemeColor weak = ThemeColor::member(&VR::borderWeak);
    // A flat divider is 0.5 high and takes its colour from a theme member or from a fixed colour.
    const auto flat = ThemedStyle::divider(std::nullopt, weak);
    EXPECT_FALSE(flat.chrome);
    EXPECT_EQ(flat.height, 0.5);
    EXPECT_EQ(flat.color, VR::borderWeak());
    EXPECT_EQ(ThemedStyle::divider(std::nullopt, kBorder).color, kBorder);

    std::optional<ResolvedChrome> chrome = chromeWith({ChromeSlot::divider});
    // With a divider image, the 1x1 image draws at height 3, and setting the asset's height to 6
    // makes the divider 6 high.
    EXPECT_EQ(ThemedStyle::divider(chrome, weak).height, 3);
    (*chrome)[ChromeSlot::divider]->height = 6;
    const auto tall = ThemedStyle::divider(chrome, weak);
    EXPECT_TRUE(tall.chrome);
    EXPECT_EQ(tall.height, 6);
}

TEST(ThemeColor, MemberColoursFollowTheThemeAtTheirOpacity) {
    // A default ThemeColor resolves to transparent, and a fixed colour resolves unchanged. A
    // member colour at opacity 0.15 multiplies the theme colour's alpha by 0.15.
    EXPECT_EQ(ThemeColor().resolve().alpha, 0);
    EXPECT_EQ(ThemeColor(kBorder).resolve(), kBorder);
    const auto purple = ThemeColor::member(&VR::purple, 0.15).resolve();
    EXPECT_EQ(purple, VR::purple().withAlpha(VR::purple().alpha * 0.15));
}
