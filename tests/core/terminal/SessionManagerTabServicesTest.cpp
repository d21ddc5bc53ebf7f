// Terminal tab requests reaching a real session manager.
#include "core/terminal/SessionManagerTabServices.h"
#include "core/SessionManager.h"
#include "core/TerminalRegistry.h"
#include "core/terminal/ClaudeCodeCoordinator.h"
#include "support/FakeTerminal.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// The services pass tab requests straight to the manager: the directory and the Claude flag land
// on the tab. Closing removes both the tab and its registered terminal. A repeated close and an
// unknown ID leave the tab counts of both sessions unchanged.
TEST(SessionManagerTabServicesTest, ClaudeExitClosesItsTabOnlyOnce) {
    test::TempHome home;
    TerminalRegistry registry;
    SessionManager::Dependencies deps;
    deps.registry = &registry;
    deps.shellPath = [] { return std::string("/bin/sh"); };
    SessionManager manager(deps);
    auto first = manager.createSession("one", home.path());
    auto second = manager.createSession("two", home.path());
    // The Claude tab sits beside the second session's first tab, which is why one tab is left
    // after closing it.
    const SessionTab claude = *manager.addTab(TabKind::claudeCode(), *second);
    registry.registerTerminal(claude.id, std::make_shared<test::FakeTerminal>());
    auto services = std::make_shared<SessionManagerTabServices>(manager);

    services->setTabWorkingDirectory(claude.id, home.path());
    EXPECT_EQ(manager.tabWorkingDirectories().at(claude.id), home.path());
    services->setClaudeDetected(claude.id, second->id, true);
    EXPECT_TRUE(manager.tabs(*second).back().isClaudeDetected);

    services->closeTab(claude.id);
    EXPECT_EQ(manager.tabs(*second).size(), 1u);
    EXPECT_EQ(registry.terminal(claude.id), nullptr);
    services->closeTab(claude.id); // already gone: left alone
    services->closeTab("no-such-tab");
    EXPECT_EQ(manager.tabs(*first).size(), 1u);
    EXPECT_EQ(manager.tabs(*second).size(), 1u);
}

} // namespace
} // namespace vantorel
