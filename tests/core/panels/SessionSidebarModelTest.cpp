/*
 * Tests SessionSidebarModel against a real SessionManager in a temporary home. It covers renaming
 * through beginRename, setEditingName and commitRename, the two-step close question, opening the
 * settings tab, selecting a claude tab, and the footer texts. Changes are observed by counting a
 * signal's emissions, so the tests also fix how many times each signal fires.
 */
#include "core/panels/SessionSidebarModel.h"
#include "core/TerminalRegistry.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

using namespace vantorel;

namespace {

// Members are built in the order they are declared: home, registry, manager, model. So the manager
// is handed a registry that already exists, and the model a manager that already exists.
struct Sidebar {
    test::TempHome home;
    TerminalRegistry registry;
    // The dependencies are filled by a lambda that is called at once; shellPath is fixed to
    // /bin/sh.
    SessionManager manager{[this] {
        SessionManager::Dependencies deps;
        deps.registry = &registry;
        deps.shellPath = [] { return std::string("/bin/sh"); };
        return deps;
    }()};
    SessionSidebarModel model{manager};

    // Creates a session rooted at the temporary home.
    SessionManager::SessionRef add(const std::string& name) {
        return manager.createSession(name, home.path());
    }
};

const TabKind kSettings = TabKind::configEditor(ConfigEditorTarget::vantorel);

} // namespace

TEST(SessionSidebarModel, RenameCommitsTheTextAsTypedAndEndsEditing) {
    Sidebar s;
    auto a = s.add("alpha");
    // Setting lastActivity three hours back lets the later check prove that a commit resets it.
    a->lastActivity -= std::chrono::hours(3);
    int changes = 0;
    s.model.signalEditingChanged().connect([&] { ++changes; });

    s.model.beginRename(*a);
    EXPECT_EQ(s.model.editingSessionID(), a->id);
    EXPECT_EQ(s.model.editingName(), "alpha");
    // changes stays at 1, because beginRename on the session already being edited emits nothing.
    s.model.beginRename(*a); // already editing it: no change
    EXPECT_EQ(changes, 1);

    s.model.setEditingName("  ");
    s.model.commitRename();
    EXPECT_EQ(a->name, "  "); // no trimming; blanks are a name
    EXPECT_FALSE(s.model.editingSessionID());
    // commitRename emits once more as editing ends, giving 2.
    EXPECT_EQ(changes, 2);
    EXPECT_GT(a->lastActivity, Clock::now() - std::chrono::minutes(1));

    // The unchanged name still counts as a rename (the age resets).
    a->lastActivity -= std::chrono::hours(3);
    s.model.beginRename(*a);
    s.model.commitRename();
    EXPECT_EQ(a->name, "  ");
    EXPECT_GT(a->lastActivity, Clock::now() - std::chrono::minutes(1));

    // The manager keeps 128 user-perceived characters.
    std::string longName;
    // 130 two-byte é characters; the name kept is the first 128 characters, 256 bytes, so the cut
    // falls on a character boundary.
    for (int i = 0; i < 130; ++i)
        longName += "é";
    s.model.beginRename(*a);
    s.model.setEditingName(longName);
    s.model.commitRename();
    EXPECT_EQ(a->name, longName.substr(0, 128 * std::string("é").size()));
}

TEST(SessionSidebarModel, RenamingASecondSessionDropsTheFirstText) {
    Sidebar s;
    auto a = s.add("alpha");
    auto b = s.add("beta");
    s.model.beginRename(*a);
    s.model.setEditingName("typed but not committed");
    // Renaming another session drops the uncommitted text and loads beta's own name, so the commit
    // leaves both names unchanged.
    s.model.beginRename(*b);
    EXPECT_EQ(s.model.editingSessionID(), b->id);
    EXPECT_EQ(s.model.editingName(), "beta");
    s.model.commitRename();
    EXPECT_EQ(a->name, "alpha");
    EXPECT_EQ(b->name, "beta");

    // A session closed while edited: commit only ends editing.
    s.model.beginRename(*a);
    // The session is destroyed while it is still being edited; commitRename then finds it gone and
    // only clears the editing id.
    s.manager.destroySession(*a);
    s.model.commitRename();
    EXPECT_FALSE(s.model.editingSessionID());
    EXPECT_EQ(s.manager.sessions().size(), 1u);
}

TEST(SessionSidebarModel, CloseQuestionDestroysExactlyTheAskingSession) {
    Sidebar s;
    auto a = s.add("alpha");
    auto b = s.add("beta");
    int changes = 0;
    s.model.signalDeleteConfirmationChanged().connect([&] { ++changes; });

    s.model.requestClose(*a);
    EXPECT_TRUE(s.model.showDeleteConfirmation());
    s.model.cancelClose();
    EXPECT_FALSE(s.model.showDeleteConfirmation());
    EXPECT_FALSE(s.model.sessionToDelete());
    EXPECT_EQ(s.manager.sessions().size(), 2u);

    s.model.requestClose(*a);
    s.model.confirmClose();
    ASSERT_EQ(s.manager.sessions().size(), 1u);
    EXPECT_EQ(s.manager.sessions()[0], b);
    EXPECT_FALSE(s.model.sessionToDelete());
    // Four emissions: one each for requestClose, cancelClose, the second requestClose and
    // confirmClose.
    EXPECT_EQ(changes, 4);

    // "Close" with nothing chosen, or with the session gone already.
    s.model.confirmClose();
    s.model.requestClose(*a);
    s.model.confirmClose();
    EXPECT_EQ(s.manager.sessions().size(), 1u);
}

TEST(SessionSidebarModel, OpenConfigReusesTheFirstSettingsTabAnywhere) {
    // An empty window: the settings open in a new session.
    Sidebar empty;
    // With no sessions, openConfig creates one whose active tab is the settings editor.
    empty.model.openConfig();
    ASSERT_EQ(empty.manager.sessions().size(), 1u);
    const auto made = empty.manager.activeSession();
    ASSERT_TRUE(made);
    EXPECT_EQ(empty.manager.activeTab(*made)->kind, kSettings);

    Sidebar s;
    auto a = s.add("alpha");
    auto b = s.add("beta");
    auto c = s.add("gamma");
    // Beta and gamma each hold a settings tab while alpha is selected, so openConfig must search
    // other sessions and pick the first that holds one: beta.
    s.manager.addTab(kSettings, *b);
    const auto bSettings = s.manager.activeTab(*b);
    s.manager.addTab(kSettings, *c);
    s.manager.selectSession(*a);

    s.model.openConfig();
    EXPECT_EQ(s.manager.activeSession(), b);
    EXPECT_EQ(s.manager.activeTab(*b)->id, bSettings->id);
    // No tab is added anywhere: alpha keeps its one tab and beta its two.
    EXPECT_EQ(s.manager.tabs(*a).size(), 1u);
    EXPECT_EQ(s.manager.tabs(*b).size(), 2u);

    // None anywhere: a new one in the active session, not application-made.
    Sidebar t;
    auto x = t.add("x");
    // A session exists but holds no settings tab, so one is added to the active session with
    // isCreatedByVantorel left false.
    t.model.openConfig();
    ASSERT_EQ(t.manager.tabs(*x).size(), 2u);
    const auto added = t.manager.activeTab(*x);
    EXPECT_EQ(added->kind, kSettings);
    EXPECT_FALSE(added->isCreatedByVantorel);
}

TEST(SessionSidebarModel, StatusItemSelectsSessionThenTab) {
    Sidebar s;
    auto a = s.add("alpha");
    s.manager.addTab(TabKind::claudeCode(), *a);
    const auto claude = *s.manager.activeTab(*a);
    // Tab 0 is selected again so the claude tab is not active, and adding beta makes beta the
    // active session; selectClaudeTab must switch both.
    s.manager.selectTab(s.manager.tabs(*a)[0], *a);
    auto b = s.add("beta");
    ASSERT_EQ(s.manager.activeSession(), b);

    s.model.selectClaudeTab(*a, claude);
    EXPECT_EQ(s.manager.activeSession(), a);
    EXPECT_EQ(s.manager.activeTab(*a)->id, claude.id);
}

TEST(SessionSidebarModel, FooterTextsAndHoverSignals) {
    // Only exactly 1 takes the singular; 0 reads as plural.
    EXPECT_EQ(SessionSidebarModel::countText(0), "0 sessions");
    EXPECT_EQ(SessionSidebarModel::countText(1), "1 session");
    EXPECT_EQ(SessionSidebarModel::countText(2), "2 sessions");
    EXPECT_EQ(SessionSidebarModel::statusText(true), "Claude Active");
    EXPECT_EQ(SessionSidebarModel::statusText(false), "Ready");

    Sidebar s;
    int changes = 0;
    s.model.signalHoveredChanged().connect([&] { ++changes; });
    // Setting "a" twice emits once, and the changes to "b" and to nullopt emit once each, for 3.
    s.model.setHoveredSessionID("a");
    s.model.setHoveredSessionID("a");
    s.model.setHoveredSessionID("b");
    s.model.setHoveredSessionID(std::nullopt);
    EXPECT_EQ(changes, 3);
}
