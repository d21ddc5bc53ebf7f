/*
 * Wires a SessionManager, its TerminalRegistry and an in-memory SessionStore behind
 * SessionManagerWorkspace, then drives them only through AppActions flags and MenuActionHandlers.
 * Each step checks the real manager's state: opening at a path, typing dropped files into a
 * registered terminal, saving, adding sessions and closing them all. Steps run in order, since
 * each relies on the sessions the one before left.
 */
#include "core/SessionManagerWorkspace.h"
#include "core/FileTabRules.h"
#include "core/MenuActionHandlers.h"
#include "core/SessionStore.h"
#include "support/FakeTerminal.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
// Every hook is empty, so handlers that would show a dialog or move focus run with no window.
class QuietPresenter : public WindowPresenter {
  public:
    void presentCloseSessionConfirm() override {}
    void presentCloseAllConfirm() override {}
    void presentAbout() override {}
    void presentHelp() override {}
    void presentSettings() override {}
    void presentOpenPanel(const std::string&,
                          std::function<void(std::vector<std::string>)>) override {}
    void focusActiveTerminal() override {}
};
} // namespace

TEST(SessionManagerWorkspace, HandlersDriveTheRealManagerAndRegistry) {
    test::TempHome home;
    TerminalRegistry registry;
    SessionManager::Dependencies deps;
    deps.registry = &registry;
    SessionManager manager(deps);
    auto store = SessionStore::openInMemory();
    manager.setStore(store.get());
    SessionManagerWorkspace workspace(manager, &registry);
    AppActions actions;
    QuietPresenter presenter;
    NotificationCenter center;
    MenuActionHandlers handlers(actions, workspace, presenter, center);

    test::LogCapture logs;
    // Saving while no session exists is expected to log nothing.
    actions.set(AppActions::Flag::saveSessions, true);
    EXPECT_TRUE(logs.messages().empty()) << "no sessions: nothing saved, nothing logged";

    actions.setOpenAtPath(home.path());
    ASSERT_EQ(manager.sessions().size(), 1u);
    const auto session = manager.activeSession();
    EXPECT_EQ(session->workingDirectory, home.path());
    EXPECT_EQ(session->name, FileTabRules::lastPathComponent(home.path()));

    auto terminal = std::make_shared<test::FakeTerminal>();
    registry.registerTerminal(manager.activeTab(*session)->id, terminal);
    handlers.handleFileDrop({"/tmp/My Notes.txt", "/tmp/a.txt"});
    // The path with a space is single-quoted, the plain one left bare, and each is followed by a
    // space.
    EXPECT_EQ(terminal->typed, "'/tmp/My Notes.txt' /tmp/a.txt ");

    actions.set(AppActions::Flag::saveSessions, true);
    EXPECT_EQ(logs.messages(), std::vector<std::string>{"All sessions saved"});
    ASSERT_EQ(store->fetchAll()->size(), 1u);

    // Two more sessions on top of the one opened at the path make three.
    actions.set(AppActions::Flag::newSession, true);
    actions.set(AppActions::Flag::newSession, true);
    EXPECT_EQ(manager.sessions().size(), 3u);
    handlers.confirmCloseAll();
    EXPECT_TRUE(manager.sessions().empty());
}
