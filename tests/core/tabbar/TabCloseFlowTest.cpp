// Closing tabs from the tab bar: "Close Claude Code?" and "Keep file?".
#include "core/tabbar/TabCloseFlow.h"
#include "core/TerminalRegistry.h"
#include "support/FakeTerminal.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

struct Bar {
    test::TempHome home;
    TerminalRegistry registry;
    SessionManager manager{deps()};
    // Delayed jobs are only recorded here, with their delay, so each test decides when the "later"
    // close runs.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
    std::unique_ptr<TabCloseFlow> flow;
    SessionManager::SessionRef session;

    Bar() {
        session = manager.createSession("work", home.path());
        TabCloseFlow::Dependencies d;
        d.registry = &registry;
        // The schedule hook captures `this`, which is why the flow is built in the constructor
        // body from these dependencies.
        d.schedule = [this](std::chrono::milliseconds delay, std::function<void()> fn) {
            scheduled.emplace_back(delay, std::move(fn));
        };
        flow = std::make_unique<TabCloseFlow>(manager, d);
    }
    SessionManager::Dependencies deps() {
        SessionManager::Dependencies d;
        d.registry = &registry;
        d.shellPath = [] { return std::string("/bin/sh"); };
        return d;
    }
    bool isOpen(const SessionTab& tab) {
        for (const auto& t : manager.tabs(*session))
            if (t.id == tab.id)
                return true;
        return false;
    }
    // The queue is moved out before running, so a job that schedules more work adds to a fresh
    // list instead of the one being walked. Delays are ignored: each job runs as if its time had
    // passed.
    void runScheduled() {
        auto jobs = std::move(scheduled);
        for (auto& [delay, fn] : jobs)
            fn();
    }
};

} // namespace

TEST(TabCloseFlow, OnlyClaudeCodeTabsAskBeforeClosing) {
    Bar b;
    SessionTab detected = *b.manager.addTab(TabKind::terminal(), *b.session);
    // A terminal flagged as running Claude Code is still a terminal kind, so `closeTab` closes it
    // without asking.
    b.manager.setClaudeDetected(detected.id, b.session->id, true);
    b.flow->closeTab(detected);
    EXPECT_FALSE(b.isOpen(detected)) << "a terminal running Claude Code closes at once";
    EXPECT_FALSE(b.flow->showsCloseDialog());

    const SessionTab claude = *b.manager.addTab(TabKind::claudeCode(), *b.session);
    int changes = 0;
    // Both opening and cancelling the question fire the signal, hence two changes.
    auto c = b.flow->signalCloseDialogChanged().connect([&] { ++changes; });
    b.flow->closeTab(claude);
    EXPECT_TRUE(b.flow->showsCloseDialog());
    EXPECT_EQ(b.flow->tabToClose()->id, claude.id);
    EXPECT_TRUE(b.isOpen(claude));

    b.flow->cancelClaudeClose();
    EXPECT_FALSE(b.flow->showsCloseDialog());
    EXPECT_FALSE(b.flow->tabToClose());
    EXPECT_TRUE(b.isOpen(claude));
    EXPECT_EQ(changes, 2);

    b.flow->closeTab(claude);
    // Passing false ("Quit Now") closes the tab at once and schedules nothing.
    b.flow->closeClaudeTab(false);
    EXPECT_FALSE(b.isOpen(claude)) << "Quit Now closes at once";
    EXPECT_TRUE(b.scheduled.empty());
    c.disconnect();
}

TEST(TabCloseFlow, SaveAndExitTypesExitAndClosesTwoSecondsLater) {
    Bar b;
    const SessionTab claude = *b.manager.addTab(TabKind::claudeCode(), *b.session);
    auto terminal = std::make_shared<test::FakeTerminal>();
    b.registry.registerTerminal(claude.id, terminal);

    // The fake terminal is registered under the tab's id, so save-and-exit can type "/exit\r" into
    // it. The close is then scheduled 2000 ms out and the tab stays open until the job runs.
    b.flow->closeTab(claude);
    b.flow->closeClaudeTab(true);
    EXPECT_EQ(terminal->typed, "/exit\r");
    EXPECT_FALSE(b.flow->showsCloseDialog());
    ASSERT_EQ(b.scheduled.size(), 1u);
    EXPECT_EQ(b.scheduled[0].first, std::chrono::milliseconds(2000));
    EXPECT_TRUE(b.isOpen(claude));
    b.runScheduled();
    EXPECT_FALSE(b.isOpen(claude));

    // Claude Code quit in time and its tab is gone: the late close (even in
    // a session destroyed meanwhile) changes nothing.
    const SessionTab quick = *b.manager.addTab(TabKind::claudeCode(), *b.session);
    b.flow->closeTab(quick);
    b.flow->closeClaudeTab(true);
    // The tab is closed by hand before the scheduled job runs. A snapshot taken afterwards shows
    // that the job then finds nothing to close.
    b.manager.closeTab(quick, *b.session);
    const auto tabs = b.manager.tabs(*b.session);
    b.runScheduled();
    EXPECT_EQ(b.manager.tabs(*b.session), tabs);
}

TEST(TabCloseFlow, AnotherSessionWithdrawsTheQuestionATabChangeDoesNot) {
    Bar b;
    const SessionTab claude = *b.manager.addTab(TabKind::claudeCode(), *b.session);
    const SessionTab other = *b.manager.addTab(TabKind::terminal(), *b.session);
    b.flow->closeTab(claude);
    // Selecting another tab in the same session keeps the question open.
    b.manager.selectTab(other, *b.session);
    EXPECT_TRUE(b.flow->showsCloseDialog());

    // Creating a session withdraws the pending question. A later `closeClaudeTab` then has no
    // target and closes nothing.
    const auto second = b.manager.createSession("second", b.home.path());
    EXPECT_FALSE(b.flow->showsCloseDialog());
    EXPECT_FALSE(b.flow->tabToClose());
    b.flow->closeClaudeTab(false);
    EXPECT_TRUE(b.isOpen(claude)) << "nothing closes after the question was withdrawn";

    // Losing the active session withdraws the question as well.
    b.manager.selectSession(*b.session);
    b.flow->closeTab(claude);
    b.manager.destroySession(*second);
    // The question is asked while the first session is active. Destroying both sessions leaves
    // none active, and the dialog is gone after that.
    b.manager.destroySession(*b.session);
    EXPECT_FALSE(b.flow->showsCloseDialog());
}

TEST(TabCloseFlow, KeepFileKeepsDiscardDeletesCancelLeavesTheTabOpen) {
    Bar b;
    // Each file holds real content beyond a template, and its tab is added with the extra `true`
    // argument. Closing such a tab opens the "Keep file?" question instead of closing at once.
    const auto document = [&](const std::string& name) {
        const std::string path = b.home.file(name);
        test::writeFile(path, "# real notes\nwith content\n");
        return std::pair{*b.manager.addTab(TabKind::markdown(name, path), *b.session, true), path};
    };

    auto [kept, keptPath] = document("kept.md");
    b.flow->closeTab(kept);
    ASSERT_TRUE(b.flow->showsKeepFileDialog());
    b.flow->cancelKeepFile();
    EXPECT_FALSE(b.flow->showsKeepFileDialog());
    EXPECT_TRUE(b.isOpen(kept));
    b.flow->closeTab(kept);
    EXPECT_TRUE(b.flow->showsKeepFileDialog()) << "closing again asks again";
    b.flow->keepFile();
    EXPECT_FALSE(b.flow->showsKeepFileDialog());
    EXPECT_FALSE(b.isOpen(kept));
    EXPECT_TRUE(fs::exists(keptPath));

    // Discarding closes the tab and deletes its file from disk.
    auto [dropped, droppedPath] = document("dropped.md");
    b.flow->closeTab(dropped);
    b.flow->discardFile();
    EXPECT_FALSE(b.isOpen(dropped));
    EXPECT_FALSE(fs::exists(droppedPath));

    // Without a pending decision the buttons do nothing.
    const auto tabs = b.manager.tabs(*b.session);
    // With no pending question, neither button closes a tab.
    b.flow->keepFile();
    b.flow->discardFile();
    EXPECT_EQ(b.manager.tabs(*b.session), tabs);
}
