// The skin selector's Mode switch and check marks agree with the manager the
// moment a click has changed it, in a single-palette skin (where both modes
// look the same) as in a two-palette one, clicked with the real pointer; its
// swatches show the colours of the skin and mode now in effect.
#include "core/skins/SkinManager.h"
#include "support/GtkWarnings.h"
#include "support/PointerDriver.h"
#include "support/Screenshot.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/settings/SkinSelectorView.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

// The button whose label reads text (a mode button) or whose card shows it.
Gtk::Button* buttonShowing(Gtk::Widget& root, const std::string& text, const char* cssClass) {
    Gtk::Button* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        auto* button = dynamic_cast<Gtk::Button*>(&w);
        if (!button || !button->has_css_class(cssClass) || found)
            return;
        test::walk(*button, [&](Gtk::Widget& inner) {
            if (auto* label = dynamic_cast<Gtk::Label*>(&inner);
                label && std::string(label->get_text()) == text)
                found = button;
        });
    });
    return found;
}

// Whether every mark of the selector shows the manager's state.
bool agrees(Gtk::Widget& view, const std::string& activeCard) {
    auto& manager = SkinManager::shared();
    auto* dark = buttonShowing(view, "Dark", "mode-button");
    auto* light = buttonShowing(view, "Light", "mode-button");
    auto* card = buttonShowing(view, activeCard, "card");
    int activeCards = 0;
    test::walk(view, [&](Gtk::Widget& w) {
        if (w.has_css_class("card") && w.has_css_class("active"))
            ++activeCards;
    });
    return dark && light && card && dark->has_css_class("active") == manager.isDark() &&
           light->has_css_class("active") == !manager.isDark() && card->has_css_class("active") &&
           activeCards == 1;
}

// The swatches of a card, left to right.
std::vector<Gtk::DrawingArea*> swatchesOf(Gtk::Widget& card) {
    std::vector<Gtk::DrawingArea*> swatches;
    test::walk(card, [&](Gtk::Widget& w) {
        if (auto* swatch = dynamic_cast<Gtk::DrawingArea*>(&w))
            swatches.push_back(swatch);
    });
    return swatches;
}

// The colour each swatch shows on screen, as hex.
std::vector<std::string> shownColors(Gtk::Window& window,
                                     const std::vector<Gtk::DrawingArea*>& swatches) {
    test::Screenshot shot(window);
    std::vector<std::string> colors;
    for (auto* swatch : swatches)
        colors.push_back(test::hexOf(shot.marksOf(*swatch).background));
    return colors;
}

// The built-in skins in dark mode, and a selector in a window of its own
// showing the given skin active.
class SkinSelectorMode : public ::testing::Test {
  protected:
    void SetUp() override {
        test::initGtk();
        home.emplace();
        manager.setApplicationSkinsDirectory(test::sourceSkinsDirectory());
        manager.discoverSkins();
        manager.setIsDark(true);
    }
    void TearDown() override {
        if (window)
            window->destroy();
        manager.setIsDark(true);
        manager.setActiveSkinID(std::nullopt);
        manager.setApplicationSkinsDirectory(std::nullopt);
        manager.discoverSkins();
    }
    SkinSelectorView* present(const std::optional<std::string>& activeSkin) {
        manager.setActiveSkinID(activeSkin);
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(700, 600);
        auto* view = Gtk::make_managed<SkinSelectorView>();
        window->set_child(*view);
        window->present();
        return view;
    }

    std::optional<test::TempHome> home;
    SkinManager& manager = SkinManager::shared();
    std::unique_ptr<Gtk::Window> window;
};

} // namespace

TEST_F(SkinSelectorMode, MarksFollowEveryClickAtOnce) {
    auto* view = present("phosphor");
    ASSERT_TRUE(test::pumpUntilTrue([&] { return agrees(*view, "Phosphor"); }));

    const struct {
        const char* click;
        const char* cssClass;
        const char* activeCard;
        bool dark;
    } steps[] = {
        {"Light", "mode-button", "Phosphor", false}, {"Dark", "mode-button", "Phosphor", true},
        {"Light", "mode-button", "Phosphor", false}, {"Default", "card", "Default", false},
        {"Dark", "mode-button", "Default", true},    {"Phosphor", "card", "Phosphor", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.click));
        auto* target = buttonShowing(*view, step.click, step.cssClass);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(test::clickWidget(*target));
        const auto switched = [&] {
            return manager.isDark() == step.dark &&
                   (manager.activeSkinID() == std::optional<std::string>("phosphor")) ==
                       (std::string(step.activeCard) == "Phosphor");
        };
        // One turn of the main loop at a time: the marks must agree in the
        // very turn that switched, before any frame can show them lagging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!switched() && std::chrono::steady_clock::now() < end) {
            g_main_context_iteration(nullptr, false);
            g_usleep(1000);
        }
        ASSERT_TRUE(switched());
        EXPECT_TRUE(agrees(*view, step.activeCard));
    }
}

// Harbor gives its own purple and teal; the other two swatches show the
// current skin's bg2, which each mode and skin switch changes. The strip is
// repainted in place: the same swatches, new colours.
TEST_F(SkinSelectorMode, SwatchesFollowEverySkinAndModeSwitch) {
    test::WarningsAreFatal strict;
    auto* view = present(std::nullopt);
    Gtk::Button* harbor = nullptr;
    ASSERT_TRUE(test::pumpUntilTrue([&] {
        harbor = buttonShowing(*view, "Harbor", "card");
        return harbor && harbor->get_mapped();
    }));
    const auto swatches = swatchesOf(*harbor);
    ASSERT_EQ(swatches.size(), 4u);
    EXPECT_EQ(shownColors(*window, swatches),
              (std::vector<std::string>{"4fa3d1", "3cc8b4", "1a1a2e", "1a1a2e"}));

    const struct {
        const char* click;
        const char* cssClass;
        const char* bg2;
    } steps[] = {
        {"Light", "mode-button", "ecedf0"},
        {"Phosphor", "card", "0c1a10"},
        {"Default", "card", "ecedf0"},
        {"Dark", "mode-button", "1a1a2e"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.click));
        auto* target = buttonShowing(*view, step.click, step.cssClass);
        ASSERT_NE(target, nullptr);
        const RGBA before = manager.currentSkin().bg2;
        ASSERT_TRUE(test::clickWidget(*target));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return manager.currentSkin().bg2 != before; }));
        EXPECT_EQ(buttonShowing(*view, "Harbor", "card"), harbor);
        EXPECT_EQ(swatchesOf(*harbor), swatches);
        EXPECT_EQ(shownColors(*window, swatches),
                  (std::vector<std::string>{"4fa3d1", "3cc8b4", step.bg2, step.bg2}));
    }
}

// A user skin whose chrome image is refused (one declaring 60000 by 60000
// pixels, one that is no image at all) applies its colours when its card is
// clicked, without the refused piece, and nothing keeps working afterwards.
TEST_F(SkinSelectorMode, ASkinWithARefusedImageAppliesWhenClicked) {
    test::WarningsAreFatal strict;
    const std::string user = SkinManager::userSkinsDirectory();
    const struct {
        const char* id;
        const char* name;
        const char* bg2;
    } skins[] = {{"huge-image", "Huge Image", "2a0f3c"}, {"no-image", "No Image", "0f3c2a"}};
    for (const auto& s : skins) {
        auto skin = test::minimalSkin(s.id, s.name);
        skin["colors"] = {{"mode", "single"}, {"bg2", std::string("#") + s.bg2}};
        skin["chrome"] = {{"panel", {{"image", "panel.png"}}}};
        test::writeSkin(user, s.id, skin);
    }
    test::writePngHeaderOnly(user + "/huge-image/panel.png", 60000, 60000);
    test::writeFile(user + "/no-image/panel.png", std::string(600, 'x'));
    manager.discoverSkins();
    auto* view = present(std::nullopt);

    for (const auto& s : skins) {
        SCOPED_TRACE(s.name);
        Gtk::Button* card = nullptr;
        ASSERT_TRUE(test::pumpUntilTrue([&] {
            card = buttonShowing(*view, s.name, "card");
            return card && card->get_mapped();
        }));
        ASSERT_TRUE(test::clickWidget(*card));
        ASSERT_TRUE(test::pumpUntilTrue([&] {
            return manager.activeSkinID() == std::optional<std::string>(s.id) &&
                   !manager.isSwitchPending();
        })) << "the skin never applied";
        EXPECT_EQ(test::hexOf(manager.currentSkin().bg2), s.bg2);
        EXPECT_FALSE(manager.currentSkin().chrome) << "the refused image is drawn";
        test::pumpFor(150);
        const auto swatches = swatchesOf(*card);
        ASSERT_EQ(swatches.size(), 4u);
        EXPECT_EQ(shownColors(*window, swatches)[2], s.bg2) << "the new colours are not shown";
        EXPECT_TRUE(agrees(*view, s.name));

        // Idle once applied: no switch starts again.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < until) {
            g_main_context_iteration(nullptr, false);
            ASSERT_FALSE(manager.isSwitchPending()) << "the switch started over";
            g_usleep(1000);
        }
    }
}
