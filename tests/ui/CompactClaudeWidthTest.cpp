// The collapsed Claude panel keeps its narrow width in the real window,
// however wide the window is.
#include "app/MainWindow.h"
#include "core/SessionStore.h"
#include "core/shell/ShellLayout.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/claude/CompactClaudeStatus.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>

using namespace vantorel;

namespace {

CompactClaudeStatus* shownCompactStatus(Gtk::Widget& root) {
    CompactClaudeStatus* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (auto* hit = dynamic_cast<CompactClaudeStatus*>(&w); hit && hit->get_mapped())
            found = hit;
    });
    return found;
}

void runFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, false);
        g_usleep(1000);
    }
}

} // namespace

TEST(CompactClaudeWidth, CollapsedPanelIs44PixelsAtEveryWindowWidth) {
    static auto app =
        Gtk::Application::create("dev.vantorel.test.compact", Gio::Application::Flags::NON_UNIQUE);
    test::initGtk();
    test::TempHome home;
    AppActions actions;
    auto store = SessionStore::openInMemory();
    auto window = std::make_unique<MainWindow>(actions, *store);
    window->set_default_size(1180, 800);
    window->present();
    runFor(std::chrono::milliseconds(200));
    auto& manager = window->shell().sessionManager();
    const auto session = manager.activeSession();
    ASSERT_TRUE(session);
    ASSERT_TRUE(manager.addTab(TabKind::claudeCode(), *session));
    runFor(std::chrono::milliseconds(400));

    for (int width : {1180, 1500}) {
        window->set_default_size(width, 800);
        runFor(std::chrono::milliseconds(400));
        auto* compact = shownCompactStatus(window->shell());
        ASSERT_NE(compact, nullptr) << "the collapsed panel is not on screen";
        EXPECT_EQ(compact->get_width(), static_cast<int>(ShellLayout::kInfoPanelCompactWidth))
            << "window " << window->get_width() << " px wide";
    }
    window->destroy();
    window.reset();
    runFor(std::chrono::milliseconds(50));
}
