// Looks shared through the display's sheet: a look new on a few widgets is
// carried in their own sheets (loading the display's would restyle and
// measure every widget of every window) until a skin's switch restyles all
// anyway; a batch of many loads the display's sheet once; either way every
// widget shows its look from the next frame.
#include "ui/status/WidgetCss.h"

#include "core/skins/SkinManager.h"
#include "support/WidgetTree.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <chrono>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

// A sheet of its own, apart from the ones the views of other tests fill.
constexpr int kPriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 7;

void runFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
}

std::string shownColour(Gtk::Widget& widget) {
    GdkRGBA c;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_color(gtk_widget_get_style_context(widget.gobj()), &c);
    G_GNUC_END_IGNORE_DEPRECATIONS
    char text[48];
    std::snprintf(text, sizeof text, "%d,%d,%d", int(c.red * 255 + 0.5), int(c.green * 255 + 0.5),
                  int(c.blue * 255 + 0.5));
    return text;
}

std::string look(const std::string& rgb) {
    return "color: rgb(" + rgb + ");";
}

} // namespace

TEST(WidgetCss, NewLooksReachTheirWidgetsAndOnlyABatchReloadsTheDisplaySheet) {
    test::initGtk();
    Gtk::Window window;
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    window.set_child(*box);
    const auto labelWith = [&](const std::string& rgb) {
        auto* label = Gtk::make_managed<Gtk::Label>("text");
        box->append(*label);
        WidgetCss::setSharedCss(*label, look(rgb), kPriority);
        return label;
    };
    std::vector<Gtk::Label*> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(labelWith("10,20,30"));
    window.present();
    runFor(std::chrono::milliseconds(300));
    // The sheet's first looks load it, however few.
    const int loads = WidgetCss::sharedSheetLoads(kPriority);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(shownColour(*first.front()), "10,20,30");

    // A new look on one widget, then on another made later, and a look
    // already loaded on a third: no load, each shows its look.
    auto* fresh = labelWith("200,100,50");
    runFor(std::chrono::milliseconds(100));
    auto* later = labelWith("200,100,50");
    auto* old = labelWith("10,20,30");
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads);
    EXPECT_EQ(shownColour(*fresh), "200,100,50");
    EXPECT_EQ(shownColour(*later), "200,100,50");
    EXPECT_EQ(shownColour(*old), "10,20,30");

    // A widget's look changed to another new one: the new one shows.
    WidgetCss::setSharedCss(*fresh, look("0,128,0"), kPriority);
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(shownColour(*fresh), "0,128,0");
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads);

    // A colour named by a display's sheet, as the skins name theirs.
    auto named = Gtk::CssProvider::create();
    named->load_from_data("@define-color widget_css_test rgb(3,4,5);");
    Gtk::StyleContext::add_provider_for_display(window.get_display(), named,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    auto* skinned = Gtk::make_managed<Gtk::Label>("text");
    box->append(*skinned);
    WidgetCss::setSharedCss(*skinned, "color: @widget_css_test;", kPriority);
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(shownColour(*skinned), "3,4,5");
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads);

    // A widget gone before the frame is passed over.
    auto* gone = labelWith("1,1,1");
    box->remove(*gone);
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads);

    // A hundred widgets with a new look in one turn: one load, all show it,
    // and the widgets carrying looks of their own keep showing them.
    std::vector<Gtk::Label*> batch;
    for (int i = 0; i < 100; ++i)
        batch.push_back(labelWith("5,6,7"));
    runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads + 1);
    for (auto* label : batch)
        EXPECT_EQ(shownColour(*label), "5,6,7");
    EXPECT_EQ(shownColour(*fresh), "0,128,0");
    EXPECT_EQ(shownColour(*later), "200,100,50");

    // A skin's switch restyles everything anyway: a look carried locally
    // joins the display's sheet then, and a widget made after needs nothing.
    auto* local = labelWith("9,9,9");
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads + 1);
    SkinManager::shared().signalChanged().emit();
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads + 2);
    auto* after = labelWith("9,9,9");
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads + 2);
    EXPECT_EQ(shownColour(*local), "9,9,9");
    EXPECT_EQ(shownColour(*after), "9,9,9");
    SkinManager::shared().signalChanged().emit();
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads + 2);

    // A new look on a few widgets each turn, as a long page makes its rows:
    // carried locally until some sixty have been, then loaded with the rest.
    int turns = 0;
    while (WidgetCss::sharedSheetLoads(kPriority) == loads + 2 && turns < 40) {
        for (int i = 0; i < 8; ++i)
            labelWith("11,12,13");
        runFor(std::chrono::milliseconds(30));
        ++turns;
    }
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads + 3);
    EXPECT_GE(turns, 7);
    EXPECT_LE(turns, 9);

    // Seven new looks before one frame, as a new view brings: loaded at once.
    for (int i = 0; i < 7; ++i)
        labelWith("20,20," + std::to_string(i));
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(WidgetCss::sharedSheetLoads(kPriority), loads + 4);
    window.hide();
}
