// The add menu's items and the open panel's answer, through the session manager.
#include "core/tabbar/TabBarActions.h"
#include "core/TerminalRegistry.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {
// `registry` is declared before `manager` because `deps()` takes its address during `manager`'s
// initialisation, and `manager` comes before `actions`, which is bound to it. The frozen clock and
// draw index 0 make new documents "scroll-123.md" and "schema-123.json".
struct Menu {
    test::TempHome home;
    TerminalRegistry registry;
    SessionManager manager{deps()};
    SessionManager::SessionRef session;
    TabBarActions actions{manager, documents()};

    // The session's folder is the temporary home, so new documents land there and `home.file`
    // builds their expected paths.
    Menu() { session = manager.createSession("work", home.path()); }
    SessionManager::Dependencies deps() {
        SessionManager::Dependencies d;
        d.registry = &registry;
        d.shellPath = [] { return std::string("/bin/sh"); };
        return d;
    }
    static NewDocument::Options documents() {
        NewDocument::Options o;
        o.clock = [] { return TimePoint(std::chrono::seconds(1700000123)); };
        o.draw = [](size_t) { return size_t{0}; };
        return o;
    }
    // This dereferences the optional without checking it, so it is only called while the session
    // has an active tab.
    SessionTab active() { return *manager.activeTab(*session); }
};
} // namespace

TEST(TabBarActions, OnlyNewDocumentsAreMarkedAsCreatedByTheApplication) {
    Menu m;
    m.actions.addTerminal();
    EXPECT_EQ(m.active().kind, TabKind::terminal());
    EXPECT_FALSE(m.active().isCreatedByVantorel);
    m.actions.addClaudeCode();
    EXPECT_EQ(m.active().kind, TabKind::claudeCode());
    EXPECT_FALSE(m.active().isCreatedByVantorel);
    // A file opened through the panel is not marked as created by the application, even though it
    // is a document.
    m.actions.openChosenFiles(m.session->id, {m.home.file("a.md")});
    EXPECT_FALSE(m.active().isCreatedByVantorel);

    m.actions.addMarkdown();
    const SessionTab md = m.active();
    EXPECT_EQ(md.kind, TabKind::markdown("scroll-123.md", m.home.file("scroll-123.md")));
    EXPECT_TRUE(md.isCreatedByVantorel);
    m.actions.addJson();
    EXPECT_EQ(m.active().kind, TabKind::json("schema-123.json", m.home.file("schema-123.json")));
    EXPECT_TRUE(m.active().isCreatedByVantorel);

    // Closed untouched, the new document leaves nothing behind.
    m.manager.closeTab(md, *m.session);
    EXPECT_FALSE(fs::exists(md.kind.filePath));
    // Nothing is left queued for later removal after the untouched document closes.
    EXPECT_FALSE(m.manager.pendingFileCleanup());

    // A second document in the same second gets a name of its own.
    m.actions.addMarkdown();
    // The earlier scroll-123.md was deleted on close, so the first add reuses that name. The
    // second add, in the same frozen second, finds it taken and moves to the next word.
    m.actions.addMarkdown();
    EXPECT_EQ(m.active().kind.filename, "tome-123.md");
}

TEST(TabBarActions, ChosenFilesOpenInPanelOrderAsJsonOrMarkdown) {
    Menu m;
    const std::string other = test::makeTempDir("vantorel-elsewhere");
    // The panel's answer mixes a file outside the session folder, odd extensions, a relative path
    // and a file with no extension.
    m.actions.openChosenFiles(m.session->id, {other + "/notes.JSON", m.home.file("data.jsonl"),
                                              m.home.file("config.yaml"), "relative/skipped.md",
                                              m.home.file("README")});
    // `tabs[0]` is the session's own starting tab. The relative path opens nothing, which leaves
    // four new tabs. Only a ".json" extension, matched case-insensitively, gives a JSON tab, and
    // ".jsonl", ".yaml" and no extension all open as Markdown. The last file opened becomes the
    // active tab.
    const auto tabs = m.manager.tabs(*m.session);
    ASSERT_EQ(tabs.size(), 5u);
    EXPECT_EQ(tabs[1].kind, TabKind::json("notes.JSON", other + "/notes.JSON"))
        << "a file outside the session folder opens itself";
    EXPECT_EQ(tabs[2].kind, TabKind::markdown("data.jsonl", m.home.file("data.jsonl")));
    EXPECT_EQ(tabs[3].kind, TabKind::markdown("config.yaml", m.home.file("config.yaml")));
    EXPECT_EQ(tabs[4].kind, TabKind::markdown("README", m.home.file("README")));
    EXPECT_EQ(m.active().id, tabs[4].id);
    test::removeTree(other);

    // The session that asked is gone: its answer opens nothing anywhere.
    const std::string asked = m.session->id;
    // A second session is created first, so an active session exists that could wrongly receive
    // the late files. It keeps only its starting tab.
    const auto next = m.manager.createSession("next", m.home.path());
    m.manager.destroySession(*m.session);
    m.actions.openChosenFiles(asked, {m.home.file("late.md")});
    EXPECT_EQ(m.manager.tabs(*next).size(), 1u);
}

TEST(TabBarActions, WithoutAnActiveSessionNothingHappens) {
    Menu m;
    m.manager.destroySession(*m.session);
    ASSERT_FALSE(m.manager.activeSession());
    test::LogCapture log;
    m.actions.addTerminal();
    m.actions.addClaudeCode();
    m.actions.addMarkdown();
    m.actions.addJson();
    // Every action returns quietly, without a tab, a log line or a file on disk.
    EXPECT_FALSE(m.actions.openPanelFolder());
    EXPECT_TRUE(m.manager.sessionTabs().empty());
    EXPECT_TRUE(log.messages().empty());
    EXPECT_FALSE(fs::exists(m.home.file("scroll-123.md")));
}

TEST(TabBarActions, ADocumentThatCannotBeCreatedOpensNoTab) {
    Menu m;
    // The session now points at a folder that does not exist, so `create` fails.
    m.session->workingDirectory = m.home.file("removed-meanwhile");
    test::LogCapture log;
    const auto before = m.manager.tabs(*m.session);
    m.actions.addMarkdown();
    EXPECT_EQ(m.manager.tabs(*m.session), before);
    ASSERT_EQ(log.messages().size(), 1u);
    // `rfind(prefix, 0) == 0` is a starts-with test: exactly one log line, opening with the
    // failure prefix.
    EXPECT_EQ(log.messages()[0].rfind("Failed to create new document: ", 0), 0u);
}
