/*
 * Tests how `SessionManager` handles tabs inside a session. Covered: what happens when tabs close
 * and which tab becomes active; where new shell tabs start; scoring for Claude Code tabs; and the
 * keep-or-delete question for untouched document files, raised as `pendingFileCleanup` and
 * answered with `forceCloseTab`. Each test builds a `Tabs` fixture with a temporary home, a
 * terminal registry and a score tracker wired into the manager.
 */
#include "core/SessionManager.h"
#include "core/TerminalRegistry.h"
#include "core/VantorelScoreTracker.h"
#include "core/config/VantorelConfig.h"
#include "support/FakeTerminal.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// Tabs live in memory only: these tests need no store.
struct Tabs {
    // Declared first so the temporary home exists before anything below is built, and so it is
    // torn down last.
    test::TempHome home;
    TerminalRegistry registry;
    VantorelScoreTracker tracker;
    // `deps()` takes the address of `registry`, which is declared above and so is already built
    // when the manager is.
    SessionManager manager{deps()};
    SessionManager::SessionRef session;

    Tabs() {
        // The tracker is attached before the first session is created, so tabs added from then on
        // can be scored.
        manager.setScoreTracker(&tracker);
        session = manager.createSession("work", home.path());
    }
    // The shell path is fixed at "/bin/sh", so tests do not depend on the user's shell.
    SessionManager::Dependencies deps() {
        SessionManager::Dependencies d;
        d.registry = &registry;
        d.shellPath = [] { return std::string("/bin/sh"); };
        return d;
    }
    std::vector<SessionTab> list() { return manager.tabs(*session); }
    std::string activeId() { return manager.activeTab(*session)->id; }
    // Places the document file in the temporary home. `created` is passed to `addTab` as its third
    // argument and marks a file the app made; any case other than markdown gives a JSON kind.
    SessionTab document(TabKind::Case kase, const std::string& name, bool created = true) {
        const std::string path = home.path() + "/" + name;
        const TabKind kind = kase == TabKind::Case::markdown ? TabKind::markdown(name, path)
                                                             : TabKind::json(name, path);
        return *manager.addTab(kind, *session, created);
    }
};

} // namespace

// The replacement is a new terminal tab with a terminal nickname. It starts in the session's
// folder, not the "/tmp" recorded for the closed tab. It is not marked as created by Vantorel, it
// becomes active, and the closed tab's folder entry is dropped.
TEST(SessionManagerTabs, ClosingTheLastTabOpensAFreshTerminal) {
    Tabs t;
    const SessionTab only = t.list()[0];
    t.manager.setTabWorkingDirectory(only.id, "/tmp");
    t.manager.closeTab(only, *t.session);
    const auto tabs = t.list();
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_NE(tabs[0].id, only.id);
    EXPECT_EQ(tabs[0].kind, TabKind::terminal());
    const auto& names = SessionTab::nicknames(TabKind::Case::terminal);
    EXPECT_NE(std::find(names.begin(), names.end(), tabs[0].nickname), names.end());
    EXPECT_EQ(tabs[0].initialWorkingDirectory, t.session->workingDirectory);
    EXPECT_FALSE(tabs[0].isCreatedByVantorel);
    EXPECT_EQ(t.activeId(), tabs[0].id);
    EXPECT_FALSE(t.manager.tabWorkingDirectories().count(only.id));
}

TEST(SessionManagerTabs, ClosingPicksTheLastTabOnlyWhenTheActiveOneCloses) {
    Tabs t;
    const SessionTab first = t.list()[0];
    const SessionTab second = *t.manager.addTab(TabKind::mcpConfig(), *t.session);
    const SessionTab third = *t.manager.addTab(TabKind::terminal(), *t.session);
    t.manager.selectTab(first, *t.session);
    // Closing a tab that is not active leaves the active tab alone.
    t.manager.closeTab(second, *t.session);
    EXPECT_EQ(t.activeId(), first.id);
    t.manager.addTab(TabKind::configEditor(ConfigEditorTarget::vantorel), *t.session);
    t.manager.selectTab(first, *t.session);
    // The tabs are now first, third and the settings editor. Closing the active first tab selects
    // the settings editor, the last in the list, not third, which sat next to it.
    t.manager.closeTab(first, *t.session);
    EXPECT_EQ(t.list().size(), 2u);
    EXPECT_EQ(t.activeId(), t.list().back().id) << "the last tab, not the neighbour";
    EXPECT_NE(t.activeId(), third.id);

    // A tab that is already gone closes nothing and opens nothing.
    const auto before = t.list();
    // Closing it again finds no such tab, so no replacement terminal appears either.
    t.manager.closeTab(first, *t.session);
    EXPECT_EQ(t.list(), before);
}

TEST(SessionManagerTabs, NewShellTabsStartWhereTheActiveShellIs) {
    Tabs t;
    const SessionTab shell = t.list()[0];
    t.manager.setTabWorkingDirectory(shell.id, "/tmp");
    EXPECT_EQ(t.manager.activeWorkingDirectory(), "/tmp");
    // A new terminal starts in the active shell tab's folder. The shell is then selected again
    // before each further add, so it is the active tab when the next one is created.
    EXPECT_EQ(t.manager.addTab(TabKind::terminal(), *t.session)->initialWorkingDirectory, "/tmp");
    t.manager.selectTab(shell, *t.session);
    EXPECT_EQ(t.manager.addTab(TabKind::claudeCode(), *t.session)->initialWorkingDirectory, "/tmp");
    t.manager.selectTab(shell, *t.session);
    // A page with no shell gets no starting folder at all.
    EXPECT_FALSE(t.manager.addTab(TabKind::mcpConfig(), *t.session)->initialWorkingDirectory);

    t.manager.addTab(TabKind::markdown("a.md", "/x/a.md"), *t.session);
    // With the Markdown tab in front, the active folder falls back to the session's, and a new
    // terminal starts there.
    EXPECT_EQ(t.manager.activeWorkingDirectory(), t.session->workingDirectory);
    EXPECT_EQ(t.manager.addTab(TabKind::terminal(), *t.session)->initialWorkingDirectory,
              t.session->workingDirectory);
}

// The folder a tab records is the one its shell really starts in (the Claude
// Code monitor watches it): a folder that is gone gives the home folder and
// a notice for the terminal.
TEST(SessionManagerTabs, ShellTabsRecordTheFolderTheirShellStartsIn) {
    Tabs t;
    // A path under the temporary home that does not exist yet.
    const std::string project = t.home.file("development");
    auto fresh = t.manager.createSession("fresh", project);
    const auto first = t.manager.tabs(*fresh).at(0);
    EXPECT_EQ(first.initialWorkingDirectory, t.home.path());
    // The notice names both the folder used and the one asked for.
    EXPECT_EQ(first.startDirectoryNotice, "Vantorel started this shell in " + t.home.path() + ": " +
                                              project + " does not exist.");

    fs::create_directories(project);
    const auto claude = *t.manager.addTab(TabKind::claudeCode(), *fresh);
    EXPECT_EQ(claude.initialWorkingDirectory, project);
    EXPECT_FALSE(claude.startDirectoryNotice);

    // The active shell's last folder wins over the session's, until it is gone.
    t.manager.setTabWorkingDirectory(claude.id, t.home.file("gone"));
    const auto next = *t.manager.addTab(TabKind::claudeCode(), *fresh);
    EXPECT_EQ(next.initialWorkingDirectory, t.home.path());
    EXPECT_TRUE(next.startDirectoryNotice);
}

TEST(SessionManagerTabs, OnlyClaudeCodeTabsEarnPoints) {
    Tabs t;
    const int64_t start = t.tracker.score();
    t.manager.addTab(TabKind::claudeCode(), *t.session);
    t.manager.addTab(TabKind::claudeCode(), *t.session);
    t.manager.addTab(TabKind::terminal(), *t.session);
    t.manager.addTab(TabKind::json("config.json", "/x/config.json"), *t.session);
    // Only the two Claude Code tabs count; the terminal and JSON tabs add neither to the counter
    // nor to the score.
    EXPECT_EQ(t.tracker.stats().ccTabsOpened, 2);
    // Two tabs adding 20 means 10 points per Claude Code tab in this setup.
    EXPECT_EQ(t.tracker.score(), start + 20);
}

TEST(SessionManagerTabs, SelectingAForeignTabLogsAndChangesNothing) {
    Tabs t;
    const auto other = t.manager.createSession("other", "/");
    const SessionTab foreign = t.manager.tabs(*other)[0];
    const std::string active = t.activeId();
    test::LogCapture logs;
    t.manager.selectTab(foreign, *t.session);
    EXPECT_EQ(t.activeId(), active);
    // The other session's active tab is not changed either.
    EXPECT_EQ(t.manager.activeTab(*other)->id, foreign.id);
    std::string upperTab = foreign.id, upperSession = t.session->id;
    for (auto* text : {&upperTab, &upperSession})
        for (char& c : *text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(logs.messages(), std::vector<std::string>{"Cannot select non-existent tab " +
                                                        upperTab + " in session " + upperSession});
}

// Table of close outcomes for a document tab. Deleted: the file goes and the tab closes. Kept: the
// file stays and the tab closes. Asked: the tab stays open and a cleanup question is pending.
TEST(SessionManagerTabs, UntouchedDocumentsAreDeletedOnClose) {
    using K = TabKind::Case;
    enum Outcome { Deleted, Kept, Asked };
    struct Case {
        K kase;
        std::string name;
        std::optional<std::string> content; // nothing: no file
        bool created;
        Outcome outcome;
    } cases[] = {
        {K::markdown, "notes.md", "# notes.md\n", true, Deleted},
        {K::markdown, "notes.md", "# Notes\n", true, Asked},
        {K::markdown, "notes.md", " \n\t\u00a0\n", true, Deleted},
        {K::markdown, "notes.md", "{}", true, Deleted},
        {K::json, "data.json", "{}", true, Deleted},
        {K::json, "data.json", "\n\n{\n}\n\n", true, Deleted},
        {K::json, "data.json", "# data.json", true, Asked},
        {K::json, "data.json", "{ }", true, Asked},
        {K::json, "data.json", "{\r\n}", true, Asked},
        {K::json, "config.json", "{}", true, Kept},
        {K::markdown, "notes.md", "", false, Kept},
        {K::markdown, "notes.md", std::nullopt, true, Deleted},
        {K::markdown, "notes.md", std::string("\xff\xfe", 2), true, Kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.content.value_or("<none>"));
        Tabs t;
        const SessionTab tab = t.document(c.kase, c.name, c.created);
        const std::string path = tab.kind.filePath;
        if (c.content)
            test::writeFile(path, *c.content);
        t.manager.closeTab(tab, *t.session);
        EXPECT_EQ(fs::exists(path), c.outcome != Deleted);
        // When the question is asked the document tab stays open next to the starting terminal, so
        // there are 2 tabs; otherwise only the terminal remains.
        EXPECT_EQ(t.list().size(), c.outcome == Asked ? 2u : 1u);
        EXPECT_EQ(t.manager.pendingFileCleanup().has_value(), c.outcome == Asked);
        if (c.outcome == Asked) {
            EXPECT_EQ(t.manager.pendingFileCleanup()->path, path);
        }
    }
    // A folder where the file was: the tab closes and the folder stays.
    Tabs t;
    const SessionTab tab = t.document(K::markdown, "dir.md");
    // A directory at the file's path is neither deleted nor asked about.
    fs::create_directories(tab.kind.filePath);
    t.manager.closeTab(tab, *t.session);
    EXPECT_EQ(t.list().size(), 1u);
    EXPECT_TRUE(fs::is_directory(tab.kind.filePath));
}

// "Clean Empty Files" off: untouched or not, a created file stays and its
// tab closes without a question.
TEST(SessionManagerTabs, CleanEmptyFilesOffKeepsCreatedFiles) {
    // Covers both an untouched placeholder and edited text; with the setting off, neither one is
    // deleted or asked about.
    for (const std::string content : {"# notes.md\n", "# Notes\n"}) {
        Tabs t;
        // Saved into the temporary home so the manager reads this setting when the tab closes.
        VantorelConfig config = VantorelConfig::load();
        config.deleteEmptyMarkdownOnClose = false;
        ASSERT_TRUE(config.save());
        const SessionTab tab = t.document(TabKind::Case::markdown, "notes.md");
        test::writeFile(tab.kind.filePath, content);
        t.manager.closeTab(tab, *t.session);
        EXPECT_TRUE(fs::exists(tab.kind.filePath)) << content;
        EXPECT_EQ(t.list().size(), 1u);
        EXPECT_FALSE(t.manager.pendingFileCleanup());
    }
}

TEST(SessionManagerTabs, CleanUpUsesTheRememberedPathNotTheShellsFolder) {
    Tabs t;
    const SessionTab tab = t.document(TabKind::Case::markdown, "notes.md");
    test::writeFile(tab.kind.filePath, "# notes.md");
    // The shell moved on; a same-named empty file there belongs to someone else.
    const std::string elsewhere = test::makeTempDir();
    t.session->workingDirectory = elsewhere;
    test::writeFile(elsewhere + "/notes.md", "");
    t.manager.closeTab(tab, *t.session);
    EXPECT_FALSE(fs::exists(tab.kind.filePath));
    EXPECT_TRUE(fs::exists(elsewhere + "/notes.md"));
    test::removeTree(elsewhere);
}

TEST(SessionManagerTabs, UnsafeNamesKeepTheTabOpen) {
    for (const std::string name : {"..", ".", "~notes.md", "a/b.md", "%2e%2e", "notes..md"}) {
        SCOPED_TRACE(name);
        Tabs t;
        const SessionTab tab =
            *t.manager.addTab(TabKind::markdown(name, "/tmp/x"), *t.session, true);
        test::LogCapture logs;
        t.manager.closeTab(tab, *t.session);
        EXPECT_EQ(t.list().size(), 2u);
        EXPECT_EQ(logs.messages(),
                  std::vector<std::string>{"Unsafe filename blocked in closeTab: " + name});
    }
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"notes.md", true},   {"", false},         {"a%2Fb", false},
        {"%2E%2e.md", false}, {"a%zz.md", true},   {"%C0%AE%C0%AE", true},
        {"~", false},         {"n~otes.md", true}, {"100%.md", true},
        {"a%2f", false},      {"...", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionManager::isFilenameSafe(c.name), c.safe) << c.name;
}

TEST(SessionManagerTabs, KeepOrDeleteQuestionFlow) {
    Tabs t;
    const SessionTab first = t.document(TabKind::Case::markdown, "one.md");
    const SessionTab second = t.document(TabKind::Case::json, "two.json");
    test::writeFile(first.kind.filePath, "content");
    test::writeFile(second.kind.filePath, "[1]");
    int pendingSignals = 0;
    // Counts changes to the pending question: ask, cancel, ask again and replacement make 4.
    t.manager.signalPendingFileCleanupChanged().connect([&] { ++pendingSignals; });

    t.manager.closeTab(first, *t.session);
    // Cancelling clears the question and leaves the tab open, so the terminal and both documents
    // remain.
    t.manager.cancelPendingFileCleanup();
    EXPECT_FALSE(t.manager.pendingFileCleanup());
    EXPECT_EQ(t.list().size(), 3u);
    t.manager.closeTab(first, *t.session);
    ASSERT_TRUE(t.manager.pendingFileCleanup()) << "closing again asks again";
    t.manager.closeTab(second, *t.session);
    // A second question replaces the first rather than queuing behind it.
    EXPECT_EQ(t.manager.pendingFileCleanup()->tab.id, second.id) << "the later question wins";
    EXPECT_EQ(pendingSignals, 4);

    // Keep: the tab closes, the file stays.
    const auto pending = *t.manager.pendingFileCleanup();
    // Passing no path closes the tab and keeps the file; the question is cleared.
    t.manager.forceCloseTab(pending.tab, pending.session, std::nullopt);
    EXPECT_TRUE(fs::exists(second.kind.filePath));
    EXPECT_FALSE(t.manager.pendingFileCleanup());
    // Delete: the tab closes and the file goes.
    t.manager.closeTab(first, *t.session);
    const auto again = *t.manager.pendingFileCleanup();
    // Passing the pending path closes the tab and deletes the file, leaving only the terminal.
    t.manager.forceCloseTab(again.tab, again.session, again.path);
    EXPECT_FALSE(fs::exists(first.kind.filePath));
    EXPECT_EQ(t.list().size(), 1u);
}

TEST(SessionManagerTabs, ClosingATerminalReleasesItsViewUnderEveryId) {
    Tabs t;
    const SessionTab older = t.list()[0];
    auto olderView = std::make_shared<test::FakeTerminal>();
    // Each view is registered under its tab id and the session id; the later registration takes
    // over the session id.
    t.registry.registerTerminal(older.id, olderView);
    t.registry.registerTerminal(t.session->id, olderView);
    const SessionTab newer = *t.manager.addTab(TabKind::terminal(), *t.session);
    auto newerView = std::make_shared<test::FakeTerminal>();
    t.registry.registerTerminal(newer.id, newerView);
    t.registry.registerTerminal(t.session->id, newerView);
    const SessionTab third = *t.manager.addTab(TabKind::terminal(), *t.session);
    t.registry.registerTerminal(third.id, std::make_shared<test::FakeTerminal>());

    t.manager.closeTab(older, *t.session);
    EXPECT_EQ(t.registry.terminal(older.id), nullptr);
    // The session id is released only if it still points at the closed tab's view; here it points
    // at the newer one, so it stays.
    EXPECT_EQ(t.registry.terminal(t.session->id), newerView) << "a newer terminal keeps the id";
    t.manager.closeTab(newer, *t.session);
    EXPECT_EQ(t.registry.terminal(newer.id), nullptr);
    // Closing the view that owns the session id clears it, even though the third terminal is still
    // open.
    EXPECT_EQ(t.registry.terminal(t.session->id), nullptr) << "no shell runs on hidden";
    EXPECT_NE(t.registry.terminal(third.id), nullptr);
}

TEST(SessionManagerTabs, ADestroyedSessionIsNeverGivenATab) {
    Tabs t;
    const auto gone = t.manager.createSession("gone", "/");
    const SessionTab last = t.manager.tabs(*gone)[0];
    const auto copy = *gone;
    // Works on a copy, since the session itself is destroyed here.
    t.manager.destroySession(copy);
    // Closing the last tab of a destroyed session does not open a fresh terminal for it.
    t.manager.forceCloseTab(last, copy, std::nullopt);
    // `addTab` gives an empty result for a destroyed session, and no tab list or active tab entry
    // is left under its id.
    EXPECT_FALSE(t.manager.addTab(TabKind::terminal(), copy));
    EXPECT_FALSE(t.manager.sessionTabs().count(copy.id));
    EXPECT_FALSE(t.manager.activeTabID().count(copy.id));
}

TEST(SessionManagerTabs, ClaudeDetectionSignalsOnlyAChange) {
    Tabs t;
    const SessionTab tab = t.list()[0];
    int changes = 0;
    t.manager.signalTabChanged().connect([&](const auto&, const SessionTab&) { ++changes; });
    t.manager.setClaudeDetected(tab.id, t.session->id, false);
    // Setting the value a tab already has, or naming an unknown tab, sends no signal.
    t.manager.setClaudeDetected("no-such-tab", t.session->id, true);
    EXPECT_EQ(changes, 0);
    t.manager.setClaudeDetected(tab.id, t.session->id, true);
    // The second identical call changes nothing, so only one change is counted.
    t.manager.setClaudeDetected(tab.id, t.session->id, true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(t.list()[0].isClaudeDetected);
}
