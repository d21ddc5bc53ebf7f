// The skin selector's Mode switch and check marks agree with the manager the
// moment a click has changed it, in a single-palette skin (where both modes
// look the same) as in a two-palette one, clicked with the real pointer.
#include "core/skins/SkinManager.h"
#include "support/PointerDriver.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/settings/SkinSelectorView.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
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

} // namespace

TEST(SkinSelectorMode, MarksFollowEveryClickAtOnce) {
    test::initGtk();
    test::TempHome home;
    auto& manager = SkinManager::shared();
    manager.setApplicationSkinsDirectory(test::sourceSkinsDirectory());
    manager.discoverSkins();
    manager.setIsDark(true);
    manager.setActiveSkinID("phosphor");

    Gtk::Window window;
    window.set_default_size(700, 600);
    auto* view = Gtk::make_managed<SkinSelectorView>();
    window.set_child(*view);
    window.present();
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

    window.destroy();
    manager.setIsDark(true);
    manager.setActiveSkinID(std::nullopt);
    manager.setApplicationSkinsDirectory(std::nullopt);
    manager.discoverSkins();
}
