// The pulse of a status dot: paced redraws of the dot alone while it is on
// screen, none while its window is hidden.
#include "ui/status/IndicatorDot.h"

#include "support/WidgetTree.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <chrono>

using namespace vantorel;

namespace {

// Runs the main loop for a while, as the application would while idle.
void runFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, false);
        g_usleep(2000);
    }
}

} // namespace

TEST(IndicatorDot, PulseRedrawsAtItsOwnPaceAndNotWhileHidden) {
    test::initGtk();
    Gtk::Window window;
    auto* dot = Gtk::make_managed<IndicatorDot>(8);
    window.set_child(*dot);
    window.present();
    runFor(std::chrono::milliseconds(100));

    dot->setPulsing(true);
    EXPECT_TRUE(dot->isPulsing());
    const auto span = std::chrono::milliseconds(500);
    runFor(span);
    const int shown = dot->pulseRedraws();
    EXPECT_GT(shown, 0) << "the pulse moves while the dot is on screen";
    // Paced by its own timer, not by the display's frame rate.
    EXPECT_LE(shown, span.count() / static_cast<int>(IndicatorDot::kPulseFrameMilliseconds) + 2);

    window.set_visible(false);
    runFor(std::chrono::milliseconds(100));
    const int beforeHidden = dot->pulseRedraws();
    runFor(span);
    EXPECT_EQ(dot->pulseRedraws(), beforeHidden) << "nothing is drawn while the window is hidden";

    window.present();
    runFor(span);
    EXPECT_GT(dot->pulseRedraws(), beforeHidden) << "the pulse resumes when shown again";

    dot->setPulsing(false);
    const int stopped = dot->pulseRedraws();
    runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(dot->pulseRedraws(), stopped);
    EXPECT_FALSE(dot->isPulsing());
    window.destroy();
}
