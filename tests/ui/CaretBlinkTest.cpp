// The caret of a focused document blinks on and off in the real window:
// hidden and shown in turn, a few frames a second rather than a fade drawn
// at every frame, shown again at once by a key, and still once the desktop's
// time-out has passed. The terminal's cursor blinks as the desktop asks.
#include "ui/CaretBlink.h"

#include "support/DocumentWindow.h"
#include "support/PointerDriver.h"
#include "ui/terminal/VteTerminalView.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>
#include <vte/vte.h>

#include <algorithm>

using namespace vantorel;

namespace {

class CaretBlinkWindow : public test::DocumentWindow {
  protected:
    void SetUp() override {
        test::DocumentWindow::SetUp();
        settings_ = gtk_settings_get_default();
        g_object_get(settings_, "gtk-cursor-blink-time", &blinkTime_, "gtk-cursor-blink-timeout",
                     &blinkTimeout_, nullptr);
    }
    void TearDown() override {
        g_object_set(settings_, "gtk-cursor-blink-time", blinkTime_, "gtk-cursor-blink-timeout",
                     blinkTimeout_, nullptr);
        test::DocumentWindow::TearDown();
    }

    // Samples the caret's state every 20 ms for `ms`, counting its window's
    // frames meanwhile.
    struct Seen {
        int hidden = 0, shown = 0, changes = 0, frames = 0;
    };
    static bool caretHidden(Gtk::Widget& text) {
        if (auto* view = dynamic_cast<Gtk::TextView*>(&text))
            return !view->get_cursor_visible();
        return text.has_css_class(CaretBlink::kHiddenClass);
    }
    Seen watch(Gtk::Widget& text, int ms) {
        Seen seen;
        GdkFrameClock* clock = gtk_widget_get_frame_clock(text.gobj());
        const gulong id = g_signal_connect(
            clock, "after-paint",
            G_CALLBACK(+[](GdkFrameClock*, gpointer frames) { ++*static_cast<int*>(frames); }),
            &seen.frames);
        bool last = caretHidden(text);
        for (int t = 0; t < ms; t += 20) {
            test::pumpFor(20);
            const bool hidden = caretHidden(text);
            (hidden ? seen.hidden : seen.shown)++;
            seen.changes += hidden != last;
            last = hidden;
        }
        g_signal_handler_disconnect(clock, id);
        return seen;
    }

    GtkSettings* settings_ = nullptr;
    int blinkTime_ = 1200, blinkTimeout_ = 10;
};

TEST_F(CaretBlinkWindow, FocusedDocumentBlinksOnAndOffAndAKeyShowsIt) {
    // GTK's own fading blink is off; the terminal keeps the desktop's.
    gboolean gtkBlinks = TRUE;
    g_object_get(settings_, "gtk-cursor-blink", &gtkBlinks, nullptr);
    EXPECT_FALSE(gtkBlinks);
    const auto terminal = VteTerminalView::create();
    EXPECT_EQ(vte_terminal_get_cursor_blink_mode(terminal->terminal()),
              CaretBlink::desktopBlinks() ? VTE_CURSOR_BLINK_ON : VTE_CURSOR_BLINK_OFF);

    g_object_set(settings_, "gtk-cursor-blink-time", 600, "gtk-cursor-blink-timeout", 3, nullptr);
    auto tab = addFromMenu("New Markdown");
    ASSERT_TRUE(tab);
    auto* editor = shownEditor(*tab);
    ASSERT_NE(editor, nullptr);
    auto& text = editor->textView().textView();
    ASSERT_TRUE(test::clickOn(text));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return holdsKeyboard(text); }));
    ASSERT_TRUE(test::typeInto(*window_, "a"));

    // A cycle of 0.6 s: shown 0.4 s, hidden 0.2 s.
    const auto blinking = watch(text, 1800);
    EXPECT_GE(blinking.changes, 4);
    EXPECT_GT(blinking.hidden, 0);
    EXPECT_GT(blinking.shown, blinking.hidden);
    // A frame for each change and a few for the window's own business, not
    // one at every frame of a fade.
    EXPECT_LE(blinking.frames, blinking.changes + 8) << blinking.changes << " changes";

    // A key shows it at once, whatever the phase.
    const auto typedBs = [&] {
        const auto t = text.get_buffer()->get_text().raw();
        return std::count(t.begin(), t.end(), 'b');
    };
    for (int i = 1; i <= 3; ++i) {
        test::pumpUntilTrue([&] { return caretHidden(text); }, 2);
        ASSERT_TRUE(test::typeInto(*window_, "b"));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return typedBs() == i; }));
        EXPECT_FALSE(caretHidden(text));
    }

    // Past the time-out the caret stays shown and nothing more is drawn for it.
    test::pumpFor(3400);
    const auto still = watch(text, 1200);
    EXPECT_EQ(still.changes, 0);
    EXPECT_EQ(still.hidden, 0);

    // Moving the keyboard elsewhere leaves no caret hidden behind it.
    ASSERT_TRUE(test::typeInto(*window_, "c"));
    test::pumpUntilTrue([&] { return caretHidden(text); }, 2);
    window_->unset_focus();
    test::pumpFor(100);
    EXPECT_FALSE(caretHidden(text));
}

// An entry in another window of the app blinks too, by its style class.
TEST_F(CaretBlinkWindow, AnEntryInAnotherWindowBlinks) {
    g_object_set(settings_, "gtk-cursor-blink-time", 600, nullptr);
    Gtk::Window other;
    Gtk::Entry entry;
    other.set_child(entry);
    other.set_default_size(300, 60);
    other.present();
    ASSERT_TRUE(test::pumpUntilTrue([&] { return entry.get_mapped(); }));
    ASSERT_TRUE(test::clickOn(entry));
    auto* text = other.get_focus();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(test::pumpUntilTrue([&] { return text->has_focus(); }));
    const auto blinking = watch(*text, 1500);
    EXPECT_GE(blinking.changes, 3);
    EXPECT_GT(blinking.hidden, 0);
    other.close();
    test::pumpFor(100);
    EXPECT_FALSE(text->has_css_class(CaretBlink::kHiddenClass) && text->get_mapped());
}

} // namespace
