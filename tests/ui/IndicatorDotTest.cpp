// The pulse of a status dot: paced redraws of the dot alone while it is on
// screen; while it is hidden, its window is hidden or the desktop minimises
// that window, the pulse timer does not run at all.
#include "ui/status/IndicatorDot.h"

#include "core/StatusMarkStyle.h"
#include "support/PointerDriver.h"
#include "support/WidgetTree.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdlib>
#include <functional>

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

// Runs the main loop for a while, as the application would while idle.
void runFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, false);
        g_usleep(2000);
    }
}

// Whole swings (there and back) that a span touches at most.
long swingsIn(std::chrono::milliseconds span) {
    return span.count() / static_cast<long>(2000 * StatusMarkStyle::kPulseSeconds) + 1;
}

struct Scene {
    Gtk::Window window;
    Gtk::Box* box = nullptr;
    IndicatorDot* dot = nullptr;
    std::string xid;
};

// Ways a pulsing dot leaves the screen and comes back, as they happen.
struct Hiding {
    const char* what;
    std::function<void(Scene&)> hide;
    std::function<void(Scene&)> show;
};

} // namespace

TEST(IndicatorDot, PulseRedrawsAtItsOwnPaceOnlyWhileOnScreen) {
    test::initGtk();
    const Hiding hidings[] = {
        {"window hidden", [](Scene& s) { s.window.set_visible(false); },
         [](Scene& s) { s.window.present(); }},
        // Minimised: a window manager marks the window hidden and unmaps
        // it; with none, the X window is unmapped behind the application's
        // back, as the desktop would.
        {"window minimised by the desktop",
         [](Scene& s) { ASSERT_TRUE(test::minimiseByTheDesktop(s.xid)); },
         [](Scene& s) { ASSERT_TRUE(test::restoreByTheDesktop(s.xid)); }},
        {"dot's box hidden", [](Scene& s) { s.box->set_visible(false); },
         [](Scene& s) { s.box->set_visible(true); }},
    };
    for (const Hiding& h : hidings) {
        SCOPED_TRACE(h.what);
        Scene s;
        s.box = Gtk::make_managed<Gtk::Box>();
        s.dot = Gtk::make_managed<IndicatorDot>(8);
        s.box->append(*s.dot);
        s.window.set_child(*s.box);
        s.window.present();
        ASSERT_TRUE(test::pumpUntil([&] { return !test::xWindowOf(*s.dot).empty(); }));
        s.xid = test::xWindowOf(*s.dot);
        runFor(100ms);

        EXPECT_FALSE(PulseClock::shared().isRunning()) << "no timer before anything pulses";
        s.dot->setPulsing(true);
        EXPECT_TRUE(s.dot->isPulsing());
        EXPECT_TRUE(s.dot->isTicking());
        // Two swings: a step comes once a second, and a loaded machine may
        // hold one back.
        const auto span = 2000ms;
        runFor(span);
        const int shown = s.dot->pulseRedraws();
        EXPECT_GT(shown, 0) << "the pulse moves while the dot is on screen";
        // Paced by the pulse clock's steps, not by the display's frame rate.
        EXPECT_LE(shown, PulseClock::kWakeupsPerSwing * swingsIn(span) + 1);

        h.hide(s);
        ASSERT_TRUE(test::pumpUntil([&] { return !s.dot->isTicking(); }));
        EXPECT_TRUE(s.dot->isPulsing()) << "hiding does not end the pulse";
        EXPECT_FALSE(PulseClock::shared().isRunning()) << "no timer runs while hidden";
        const long wakeups = PulseClock::shared().wakeups();
        const int beforeHidden = s.dot->pulseRedraws();
        runFor(500ms);
        EXPECT_EQ(PulseClock::shared().wakeups(), wakeups) << "nothing wakes up while hidden";
        EXPECT_EQ(s.dot->pulseRedraws(), beforeHidden) << "nothing is drawn while hidden";

        h.show(s);
        ASSERT_TRUE(test::pumpUntil([&] { return s.dot->isTicking(); }));
        runFor(span);
        EXPECT_GT(s.dot->pulseRedraws(), beforeHidden) << "the pulse resumes when shown again";

        s.dot->setPulsing(false);
        EXPECT_FALSE(s.dot->isTicking());
        EXPECT_FALSE(PulseClock::shared().isRunning());
        const int stopped = s.dot->pulseRedraws();
        runFor(200ms);
        EXPECT_EQ(s.dot->pulseRedraws(), stopped);
        EXPECT_FALSE(s.dot->isPulsing());
        s.window.destroy();
    }
}

TEST(IndicatorDot, DotsThatPulseTogetherShareOneTimer) {
    test::initGtk();
    Gtk::Window window;
    auto* box = Gtk::make_managed<Gtk::Box>();
    auto* a = Gtk::make_managed<IndicatorDot>(8);
    auto* b = Gtk::make_managed<IndicatorDot>(5);
    box->append(*a);
    box->append(*b);
    window.set_child(*box);
    window.present();
    runFor(100ms);
    a->setPulsing(true);
    b->setPulsing(true);
    const long wakeups = PulseClock::shared().wakeups();
    // Longer than a swing, which holds one step.
    runFor(1500ms);
    const long woke = PulseClock::shared().wakeups() - wakeups;
    EXPECT_GT(woke, 0);
    EXPECT_LE(woke, PulseClock::kWakeupsPerSwing * swingsIn(1500ms)) << "two dots, one timer";
    a->setPulsing(false);
    EXPECT_TRUE(PulseClock::shared().isRunning()) << "the other dot still pulses";
    b->setPulsing(false);
    EXPECT_FALSE(PulseClock::shared().isRunning());
    window.destroy();
}
