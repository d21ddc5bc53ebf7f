// The Claude panel keeps its own widths in the real window, collapsed and
// expanded, however wide the window is.
#include "app/MainWindow.h"
#include "core/SessionStore.h"
#include "core/shell/ShellLayout.h"
#include "support/GtkWarnings.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/claude/ClaudeInfoIsland.h"
#include "ui/claude/CompactClaudeStatus.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include <cstdlib>

using namespace vantorel;

namespace {

// Walks the whole tree and keeps overwriting the result, so it returns the last mapped widget of
// type T in walk order, or null when none is mapped; unmapped instances are skipped so a hidden
// collapsed or expanded view is never picked.
template <class T> T* shown(Gtk::Widget& root) {
    T* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (auto* hit = dynamic_cast<T*>(&w); hit && hit->get_mapped())
            found = hit;
    });
    return found;
}

// Returns the first widget carrying the "claude-info-panel" CSS class, mapped or not; callers
// check mapping themselves.
Gtk::Widget* infoPanel(Gtk::Widget& root) {
    Gtk::Widget* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (!found && w.has_css_class("claude-info-panel"))
            found = &w;
    });
    return found;
}

// Spins the default main context without blocking for the whole span, even when idle, sleeping 1
// ms between iterations so the loop does not spin at full speed.
void runFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, false);
        g_usleep(1000);
    }
}

} // namespace

// The real main window at 1180 px with a Claude Code tab active.
class CompactClaudeWidth : public ::testing::Test {
  protected:
    // Created once for the suite; NON_UNIQUE keeps the application from registering as a single
    // instance.
    static void SetUpTestSuite() {
        app_ = Gtk::Application::create("dev.vantorel.test.compact",
                                        Gio::Application::Flags::NON_UNIQUE);
        test::initGtk();
    }
    // The 200 ms pump lets the window map before the active session is asked for; ASSERT stops the
    // test when there is no session or the Claude Code tab cannot be added.
    void SetUp() override {
        store_ = SessionStore::openInMemory();
        window_ = std::make_unique<MainWindow>(actions_, *store_);
        window_->set_default_size(1180, 800);
        window_->present();
        runFor(std::chrono::milliseconds(200));
        auto& manager = window_->shell().sessionManager();
        const auto session = manager.activeSession();
        ASSERT_TRUE(session);
        ASSERT_TRUE(manager.addTab(TabKind::claudeCode(), *session));
    }
    // Pumping after destroy lets pending handlers run before the next test builds its own window.
    void TearDown() override {
        window_->destroy();
        window_.reset();
        runFor(std::chrono::milliseconds(50));
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    // Declared before the store and window, so it is built before them and torn down after them.
    test::TempHome home_;
    AppActions actions_;
    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(CompactClaudeWidth, CollapsedPanelIs44PixelsAtEveryWindowWidth) {
    // Gives the newly added tab time to lay out before the first width is checked.
    runFor(std::chrono::milliseconds(400));

    // After each resize, 400 ms lets the layout settle before the compact view is measured.
    for (int width : {1180, 1500}) {
        window_->set_default_size(width, 800);
        runFor(std::chrono::milliseconds(400));
        auto* compact = shown<CompactClaudeStatus>(window_->shell());
        ASSERT_NE(compact, nullptr) << "the collapsed panel is not on screen";
        EXPECT_EQ(compact->get_width(), static_cast<int>(ShellLayout::kInfoPanelCompactWidth))
            << "window " << window_->get_width() << " px wide";
    }
}

// Expanded and collapsed by the pointer, again and again, in a window of the
// usual width and in a wide one: the panel is its divider plus 260 or 44
// pixels, with the compact column at its left edge, never a share of the
// row's spare width.
TEST_F(CompactClaudeWidth, PanelTakesItsTwoWidthsThroughExpandAndCollapseByPointer) {
    // Any GTK warning while this is in scope fails the test.
    test::WarningsAreFatal fatal;

    Gtk::Widget* panel = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] {
        panel = infoPanel(window_->shell());
        return panel && panel->get_mapped();
    }));
    // The panel's first child is taken as its divider; every expected width adds the divider's own
    // width.
    Gtk::Widget* divider = panel->get_first_child();
    ASSERT_NE(divider, nullptr);
    // Waits up to 5 s for divider plus content width, e.g. a 1 px divider and 44 give 45, then
    // pumps 300 ms more and checks again, so a width only passed through mid-animation does not
    // count.
    const auto settlesAt = [&](double width) {
        const int expected = divider->get_width() + static_cast<int>(width);
        const bool reached = test::pumpUntil([&] { return panel->get_width() == expected; },
                                             std::chrono::seconds(5));
        // Stays there once the animation is over.
        test::pumpFor(std::chrono::milliseconds(300));
        return reached && panel->get_width() == expected;
    };

    for (int width : {1180, 1600}) {
        SCOPED_TRACE("window " + std::to_string(width) + " px wide");
        window_->set_default_size(width, 800);
        // The window's frame takes a few pixels of the size asked for.
        ASSERT_TRUE(test::pumpUntil([&] { return std::abs(window_->get_width() - width) <= 16; }))
            << "the window is " << window_->get_width() << " px wide";
        // Three cycles, so a width that drifts after repeated toggling is caught.
        for (int cycle = 0; cycle < 3; ++cycle) {
            SCOPED_TRACE("cycle " + std::to_string(cycle));
            auto* compact = shown<CompactClaudeStatus>(window_->shell());
            ASSERT_NE(compact, nullptr) << "the collapsed panel is not on screen";
            EXPECT_TRUE(settlesAt(ShellLayout::kInfoPanelCompactWidth))
                << "collapsed panel " << panel->get_width() << " px wide";
            double x = 0, y = 0;
            // Maps the compact view's origin into panel coordinates; x must equal the divider
            // width, meaning the column starts right after the divider.
            ASSERT_TRUE(compact->translate_coordinates(*panel, 0, 0, x, y));
            EXPECT_EQ(static_cast<int>(x), divider->get_width()) << "the column is not at its edge";

            // Success means the expanded island becomes mapped, not just that the click was
            // delivered.
            ASSERT_TRUE(test::clickOn(compact->expandButton()));
            ASSERT_TRUE(test::pumpUntil([&] { return shown<ClaudeInfoIsland>(window_->shell()); }))
                << "the click did not expand the panel";
            EXPECT_TRUE(settlesAt(ShellLayout::kInfoPanelExpandedWidth))
                << "expanded panel " << panel->get_width() << " px wide";

            // Looked up again because the island is found only by being mapped.
            auto* island = shown<ClaudeInfoIsland>(window_->shell());
            ASSERT_NE(island, nullptr);
            ASSERT_TRUE(test::clickOn(island->collapseButton()));
            // Waiting for the island to unmap leaves the next cycle starting from the collapsed
            // state.
            ASSERT_TRUE(test::pumpUntil([&] { return !shown<ClaudeInfoIsland>(window_->shell()); }))
                << "the click did not collapse the panel";
        }
    }
}
