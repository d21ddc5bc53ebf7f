// The tab bar built in-process over a real session manager: pills and
// overflow at the strip's real width, the add menu's new document, the title
// row, and both closing questions answered through their buttons.
#include "ui/tabbar/TabBar.h"
#include "core/TerminalRegistry.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/VisualOrder.h"
#include "ui/sheets/AlertSheet.h"
#include "ui/tabbar/TabPill.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/WidgetTree.h"

using namespace vantorel;
using test::initGtk;
using test::walk;
namespace fs = std::filesystem;

namespace {

using test::buttonWithText;
using test::pumpUntil;

// Emits "clicked" directly, without pointer events; the ASSERT returns from this helper alone when
// the button is missing.
void click(Gtk::Button* button) {
    ASSERT_TRUE(button);
    g_signal_emit_by_name(button->gobj(), "clicked");
}

// Builds a tab bar over a real session manager in one window; members are constructed in
// declaration order, which the references and calls below rely on.
struct Bar {
    bool gtkReady = (initGtk(), true); // before any widget member
    test::TempHome home;
    TerminalRegistry registry;
    // deps() reads registry, which is declared above and so already built when the manager is
    // initialised.
    SessionManager manager{deps()};
    ShellClaudeMonitor monitor;
    VantorelScoreTracker tracker;
    ShellMCPRegistry mcp;
    ShellState state;
    // The context holds references to the members above, so it must be declared after them.
    ShellContext context{manager, nullptr, monitor, tracker, mcp, state, {},
                         {},      {},      {},      {},      {},  {},    {}};
    Gtk::Window window;
    TabBar* bar = nullptr;
    SessionManager::SessionRef session;

    // Creates a session named "work" in the temporary home, lets the window own the bar, and waits
    // until the bar has a real width, since the overflow test derives its tab count from it.
    Bar() {
        session = manager.createSession("work", home.path());
        bar = Gtk::make_managed<TabBar>(context);
        window.set_child(*bar);
        window.set_default_size(460, 120);
        window.present();
        // EXPECT rather than ASSERT, because a fatal assertion cannot end a constructor.
        EXPECT_TRUE(pumpUntil([&] { return bar->get_width() > 0; }));
    }
    // Destroying the window releases the managed bar while the manager and context it references
    // still exist.
    ~Bar() { window.destroy(); }
    SessionManager::Dependencies deps() {
        SessionManager::Dependencies d;
        d.registry = &registry;
        // The session shell is fixed at /bin/sh, which is why the title test expects "sh".
        d.shellPath = [] { return std::string("/bin/sh"); };
        return d;
    }
    // Each call returns a fresh copy of the session's tabs in the manager's order.
    std::vector<SessionTab> tabs() { return manager.tabs(*session); }
    bool isOpen(const std::string& id) {
        for (const auto& t : tabs())
            if (t.id == id)
                return true;
        return false;
    }
    // Returns the pill whose tab id matches, the last one in walk order if more than one does, or
    // nullptr.
    TabPill* pill(const std::string& id) {
        TabPill* found = nullptr;
        walk(*bar, [&](Gtk::Widget& w) {
            if (auto* p = dynamic_cast<TabPill*>(&w); p && p->tabID() == id)
                found = p;
        });
        return found;
    }
    std::vector<std::string> tabIDs() {
        std::vector<std::string> ids;
        for (const auto& t : tabs())
            ids.push_back(t.id);
        return ids;
    }
};

} // namespace

TEST(TabBar, StripOverflowsOneTabPastWhatItsWidthHolds) {
    Bar b;
    // The fit is computed from the bar's real width, so filling to exactly that count must show
    // every tab as a pill.
    const int fits = TabStripLayout::maxVisible(b.bar->get_width());
    while (b.tabs().size() < static_cast<size_t>(fits))
        b.manager.addTab(TabKind::terminal(), *b.session);
    ASSERT_TRUE(pumpUntil([&] { return b.bar->pillTabIDs() == b.tabIDs(); }));
    EXPECT_FALSE(b.bar->showsOverflowMenu());
    EXPECT_TRUE(b.bar->showsAddMenu());

    // One tab past the fit turns on the overflow menu, and only the newly active tab keeps a pill.
    const SessionTab extra = *b.manager.addTab(TabKind::terminal(), *b.session);
    ASSERT_TRUE(pumpUntil([&] { return b.bar->showsOverflowMenu(); }));
    EXPECT_EQ(b.bar->pillTabIDs(), std::vector<std::string>{extra.id});

    // Choosing another tab in the overflow menu swaps the single pill.
    const SessionTab first = b.tabs().front();
    // The first tab's nickname is clicked in the overflow menu; it must then become both the
    // single pill and the active tab.
    click(buttonWithText(*b.bar, first.nickname));
    ASSERT_TRUE(pumpUntil([&] { return b.bar->pillTabIDs() == std::vector{first.id}; }));
    EXPECT_EQ(b.manager.activeTab(*b.session)->id, first.id);
}

TEST(TabBar, NewMarkdownOpensACreatedDocumentAndTheTitleShowsItsName) {
    Bar b;
    // No live terminal here: the label names the session's shell.
    ASSERT_TRUE(pumpUntil([&] { return b.bar->title().labelText() == "sh"; }));
    // The button adds its tab at once, so the count is checked right after the click without
    // pumping.
    click(buttonWithText(*b.bar, "New Markdown"));
    ASSERT_EQ(b.tabs().size(), 2u);
    const SessionTab doc = b.tabs().back();
    EXPECT_TRUE(doc.isCreatedByVantorel);
    // The new document is created as a real file directly in the session's directory.
    EXPECT_EQ(fs::path(doc.kind.filePath).parent_path(), fs::path(b.home.path()));
    EXPECT_TRUE(fs::exists(doc.kind.filePath));
    ASSERT_TRUE(pumpUntil([&] { return b.bar->title().labelText() == doc.kind.filename; }));
    EXPECT_EQ(b.bar->title().breadcrumbText(), TitleBreadcrumb::shortBreadcrumb(b.home.path()));
}

// A folder named with U+202E once turned the breadcrumb's tail around, and
// later, isolated, still read backwards itself ("evil" as "live").
TEST(TabBar, TheBreadcrumbShowsAFoldersDirectionControlsAndReadsInOrder) {
    Bar b;
    const std::string rlo = "\u202e";
    const std::string folder = b.home.path() + "/x/" + rlo + "evil/src";
    fs::create_directories(folder);
    // Selecting a session created in the odd folder makes the breadcrumb show that folder's tail.
    b.manager.selectSession(*b.manager.createSession("other", folder));
    EXPECT_TRUE(pumpUntil([&] { return b.bar->title().breadcrumbText() == "<U+202E>evil/src"; }))
        << b.bar->title().breadcrumbText();
    Gtk::Label* label = nullptr;
    walk(*b.bar, [&](Gtk::Widget& w) {
        if (auto* l = dynamic_cast<Gtk::Label*>(&w); l && l->has_css_class("vr-breadcrumb"))
            label = l;
    });
    ASSERT_NE(label, nullptr);
    // Reads the text in on-screen order, so a label that reverses "evil" fails even though its
    // string is right.
    EXPECT_EQ(test::visualText(*label), "<U+202E>evil/src");
}

// Checks that closing a Claude Code tab first asks a question, and that "Quit Now" closes the tab.
TEST(TabBar, CloseClaudeCodeAsksAndQuitNowCloses) {
    Bar b;
    const SessionTab claude = *b.manager.addTab(TabKind::claudeCode(), *b.session);
    ASSERT_TRUE(pumpUntil([&] { return b.pill(claude.id) != nullptr; }));
    click(&b.pill(claude.id)->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return b.bar->closeClaudeSheet() != nullptr; }));
    // While the question is showing, the tab stays open.
    EXPECT_TRUE(b.isOpen(claude.id));
    click(buttonWithText(*b.bar->closeClaudeSheet(), "Quit Now"));
    // The click handler closes the tab synchronously, so no pumping is needed before this check.
    EXPECT_FALSE(b.isOpen(claude.id));
    EXPECT_TRUE(pumpUntil([&] { return b.bar->closeClaudeSheet() == nullptr; }));
}

// Checks that dismissing the keep-file question leaves the tab open and the file in place, and
// that "Discard" closes the tab and deletes the file.
TEST(TabBar, KeepFileQuestionDiscardsOrIsDismissedWithTheTabOpen) {
    Bar b;
    const std::string path = b.home.file("notes.md");
    test::writeFile(path, "# notes.md\n\nreal work\n");
    const SessionTab doc = *b.manager.addTab(TabKind::markdown("notes.md", path), *b.session, true);
    ASSERT_TRUE(pumpUntil([&] { return b.pill(doc.id) != nullptr; }));

    click(&b.pill(doc.id)->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return b.bar->keepFileSheet() != nullptr; }));
    // After dismissal, the tab is open and no file cleanup is left pending.
    b.bar->keepFileSheet()->close(); // dismissed like Escape
    EXPECT_FALSE(b.manager.pendingFileCleanup());
    EXPECT_TRUE(b.isOpen(doc.id));
    ASSERT_TRUE(pumpUntil([&] { return b.bar->keepFileSheet() == nullptr; }));

    click(&b.pill(doc.id)->closeButton());
    ASSERT_TRUE(pumpUntil([&] { return b.bar->keepFileSheet() != nullptr; }));
    click(buttonWithText(*b.bar->keepFileSheet(), "Discard"));
    EXPECT_FALSE(b.isOpen(doc.id));
    // Discarding removes the document file from disk as well as closing the tab.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(pumpUntil([&] { return b.bar->keepFileSheet() == nullptr; }));
}

// The first frame painted after tabs change already shows their pills: the
// strip is never drawn lagging behind the tabs, however busy the main loop
// is between frames (here with work just below drawing, as a text view
// laying out a large document in slices does).
TEST(TabBar, TheFirstFrameAfterANewTabShowsItsPill) {
    Bar b;
    // Queuing a draw on every tick keeps frames coming, so there is always a next frame to
    // inspect.
    gtk_widget_add_tick_callback(
        GTK_WIDGET(b.window.gobj()),
        [](GtkWidget* widget, GdkFrameClock*, gpointer) -> gboolean {
            gtk_widget_queue_draw(widget);
            return G_SOURCE_CONTINUE;
        },
        nullptr, nullptr);
    // An idle source that sleeps 1 ms per run and never stops keeps the loop busy just below
    // redraw priority.
    const guint busy = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE + 25,
        [](gpointer) -> gboolean {
            g_usleep(1000);
            return G_SOURCE_CONTINUE;
        },
        nullptr, nullptr);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(b.window.gobj()));
    ASSERT_NE(clock, nullptr);
    // Three rounds show that the first-frame guarantee holds for each new tab, not just the first.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Lives on the stack and is handed to the signal by pointer, so the handler is
        // disconnected before the struct goes out of scope.
        struct Watch {
            Bar* bar;
            std::string id;
            int frames = 0;
            bool shownInFirst = false;
        } watch{&b, {}};
        const SessionTab tab = *b.manager.addTab(TabKind::terminal(), *b.session);
        watch.id = tab.id;
        const gulong handler =
            g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                 auto* w = static_cast<Watch*>(data);
                                 // Only the first paint after the tab was added is inspected;
                                 // later frames only increase the count.
                                 if (w->frames++ == 0) {
                                     const auto ids = w->bar->bar->pillTabIDs();
                                     w->shownInFirst =
                                         std::find(ids.begin(), ids.end(), w->id) != ids.end();
                                 }
                             }),
                             &watch);
        // One turn at a time: the busy work never lets the loop run dry.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Runs one iteration at a time until a frame is painted, for at most 20 seconds.
        while (watch.frames == 0 && std::chrono::steady_clock::now() < end)
            g_main_context_iteration(nullptr, false);
        g_signal_handler_disconnect(clock, handler);
        ASSERT_GT(watch.frames, 0);
        EXPECT_TRUE(watch.shownInFirst);
    }
    // The busy idle returns CONTINUE forever, so it has to be removed explicitly.
    g_source_remove(busy);
}
