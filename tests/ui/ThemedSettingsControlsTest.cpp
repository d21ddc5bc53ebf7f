// The settings controls draw the skin's button, input and panel chrome, in
// the mode the chrome was made for, and the button's hover chrome when the
// pointer is over it.
#include "core/skins/SkinManager.h"
#include "support/AppProcess.h"
#include "support/PointerDriver.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/settings/PermissionListEditor.h"
#include "ui/settings/SettingsSaveBar.h"
#include "ui/settings/SettingsTextField.h"
#include "ui/theme/ThemedFrame.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <chrono>

using namespace vantorel;

namespace {

std::vector<ThemedFrame*> frames(Gtk::Widget& root) {
    std::vector<ThemedFrame*> out;
    test::walk(root, [&](Gtk::Widget& w) {
        if (auto* frame = dynamic_cast<ThemedFrame*>(&w))
            out.push_back(frame);
    });
    return out;
}

ThemedFrame* frameInside(Gtk::Widget& root) {
    const auto found = frames(root);
    return found.empty() ? nullptr : found.front();
}

const ChromeImage* chromeImage(ChromeSlot slot) {
    const auto& chrome = SkinManager::shared().currentSkin().chrome;
    return chrome && (*chrome)[slot] ? (*chrome)[slot]->image.get() : nullptr;
}

const ChromeImage* drawn(const ThemedFrame& frame) {
    const auto look = frame.currentLook();
    return look.chrome ? look.chrome->image.get() : nullptr;
}

} // namespace

TEST(ThemedSettingsControls, DrawTheSkinsChromeInItsModeAndHoverUnderThePointer) {
    test::initGtk();
    test::TempHome home;
    auto& skins = SkinManager::shared();
    skins.setApplicationSkinsDirectory(test::sourceSkinsDirectory());
    skins.discoverSkins();
    skins.setIsDark(true);
    skins.setActiveSkinID("phosphor");

    std::string text = "value";
    std::vector<std::string> permissions{"Bash(ls:*)"};
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    auto* bar = Gtk::make_managed<SettingsSaveBar>([] {}, [] {});
    bar->show(true, std::nullopt);
    auto* field = Gtk::make_managed<SettingsTextField>(
        "Name", std::nullopt,
        SettingsBinding<std::string>{[&] { return text; }, [&](const auto& t) { text = t; }},
        "placeholder");
    auto* list = Gtk::make_managed<PermissionListEditor>(
        "Allow", std::nullopt,
        SettingsBinding<std::vector<std::string>>{[&] { return permissions; },
                                                  [&](const auto& p) { permissions = p; }},
        std::vector<std::string>{"Read"});
    column->append(*bar);
    column->append(*field);
    column->append(*list);
    Gtk::Window window;
    window.set_default_size(600, 400);
    window.set_child(*column);
    window.present();
    while (g_main_context_iteration(nullptr, false)) {
    }

    ThemedFrame* save = frameInside(bar->saveButton());
    ThemedFrame* revert = frameInside(bar->revertButton());
    ThemedFrame* input = frameInside(*field);
    ASSERT_TRUE(save);
    ASSERT_TRUE(revert);
    ASSERT_TRUE(input);
    ASSERT_TRUE(chromeImage(ChromeSlot::button) && chromeImage(ChromeSlot::input));
    EXPECT_EQ(drawn(*save), chromeImage(ChromeSlot::button));
    EXPECT_EQ(drawn(*revert), chromeImage(ChromeSlot::button));
    EXPECT_EQ(drawn(*input), chromeImage(ChromeSlot::input));
    int panels = 0, inputs = 0, buttons = 0;
    for (auto* frame : frames(*list)) {
        const auto* image = drawn(*frame);
        panels += image == chromeImage(ChromeSlot::panel);
        inputs += image == chromeImage(ChromeSlot::input);
        buttons += image == chromeImage(ChromeSlot::button);
    }
    EXPECT_EQ(panels, 1) << "the permission chip";
    EXPECT_EQ(inputs, 1) << "the add field";
    EXPECT_EQ(buttons, 1) << "the quick-add preset";

    // The pointer moved over Save, through the X server as a person moves it.
    // A window manager places and maps the window after present() returns:
    // a move made before that lands nowhere, so it comes again from the
    // field below, which gives GTK a crossing to see.
    ASSERT_TRUE(test::pumpUntilTrue([&] { return save->get_mapped() && save->get_width() > 0; }));
    bool hovered = false;
    for (int attempt = 0; attempt < 3 && !hovered; ++attempt) {
        ASSERT_TRUE(test::pointAt(*field, 0.5, 0.9));
        ASSERT_TRUE(test::pointAt(*save));
        hovered = test::runLoopUntil([&] { return save->isHovered(); }, std::chrono::seconds(3));
    }
    ASSERT_TRUE(hovered);
    EXPECT_EQ(drawn(*save), chromeImage(ChromeSlot::buttonHover));
    EXPECT_EQ(drawn(*revert), chromeImage(ChromeSlot::button));

    // Harbor's chrome belongs to its dark palette; its light chrome has no
    // buttons, so in light mode buttons draw flat and fields the light image.
    skins.setActiveSkinID("harbor");
    const ChromeImage* darkInput = chromeImage(ChromeSlot::input);
    ASSERT_TRUE(darkInput);
    EXPECT_EQ(drawn(*revert), chromeImage(ChromeSlot::button));
    skins.toggle();
    EXPECT_FALSE(chromeImage(ChromeSlot::button));
    EXPECT_EQ(drawn(*save), nullptr);
    EXPECT_EQ(drawn(*revert), nullptr);
    ASSERT_TRUE(chromeImage(ChromeSlot::input));
    EXPECT_EQ(drawn(*input), chromeImage(ChromeSlot::input));
    EXPECT_NE(drawn(*input), darkInput);

    skins.setIsDark(true);
    skins.setActiveSkinID(std::nullopt);
    window.destroy();
    while (g_main_context_iteration(nullptr, false)) {
    }
}
