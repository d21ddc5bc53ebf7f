/*
 * Exercises the menu command handlers against a workspace and a window presenter kept in memory.
 * Setting an AppActions flag runs its command at once, and the handler resets the flag, so tests
 * set a flag or post a notification and then read what the fakes recorded: sessions made or
 * destroyed, dialogs shown, text typed into terminals and notices queued. Fixture wires one
 * AppActions, workspace, presenter, notification center and notice list into one
 * MenuActionHandlers. Later tests cover documents named on a command line and dropped paths, where
 * each refused path is named with its reason, and the one guard that decides which names may reach
 * a shell.
 */
#include "core/MenuActionHandlers.h"
#include "core/UserNotices.h"
#include "core/terminal/ShellLaunch.h"
#include "core/terminal/TypedText.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using namespace vantorel;
using Flag = AppActions::Flag;

namespace {

// Sessions and tabs in memory, with terminals registered under the ids of
// terminal-like tabs, as the window's registry does.
class FakeWorkspace : public SessionWorkspace {
  public:
    // One session as the fakes keep it; activeTab holds a tab id and is matched against tabs by
    // activeTab().
    struct Session {
        SessionInfo info;
        std::string name;
        std::vector<SessionTab> tabs;
        std::optional<std::string> activeTab;
    };
    // Kept in creation order, which is the order the close-all test reads its expected sequence
    // against.
    std::vector<Session> list;
    std::optional<std::string> active;
    // Ids passed to destroySession, in call order, so a test can check which sessions closed and
    // in what sequence.
    std::vector<std::string> destroyed;
    std::vector<std::pair<std::string, std::string>> typed; // terminal id, text
    // Counts saveAllSessions calls.
    int saves = 0;

    // Appends a session named after its id, with firstTab as its one and active tab. The reference
    // points into list, so use it before the next make.
    Session& make(const std::string& id, const std::string& dir, TabKind firstTab) {
        list.push_back({{id, dir}, id, {}, std::nullopt});
        addTab(firstTab, id, false);
        return list.back();
    }
    // Null for an unknown id; addTab and selectTab dereference the result, so they need a session
    // that exists.
    Session* find(const std::string& id) {
        for (auto& s : list)
            if (s.info.id == id)
                return &s;
        return nullptr;
    }

    std::vector<SessionInfo> sessions() const override {
        std::vector<SessionInfo> out;
        for (const auto& s : list)
            out.push_back(s.info);
        return out;
    }
    std::optional<std::string> activeSessionId() const override { return active; }
    // Returns a copy of the session's tabs, or an empty list for an unknown id.
    std::vector<SessionTab> tabs(const std::string& id) const override {
        for (const auto& s : list)
            if (s.info.id == id)
                return s.tabs;
        return {};
    }
    // The tab whose id equals the stored active id; none for an unknown session or an id that
    // matches no tab.
    std::optional<SessionTab> activeTab(const std::string& id) const override {
        for (const auto& s : list)
            if (s.info.id == id)
                for (const auto& t : s.tabs)
                    if (s.activeTab == t.id)
                        return t;
        return std::nullopt;
    }
    // The id counts live and destroyed sessions, so with two live and one destroyed the next is
    // s4. A missing name or folder becomes default or /default, and the new session becomes
    // active.
    void createSession(const std::optional<std::string>& name,
                       const std::optional<std::string>& dir) override {
        const std::string id = "s" + std::to_string(list.size() + destroyed.size() + 1);
        make(id, dir.value_or("/default"), TabKind::terminal()).name = name.value_or("default");
        active = id;
    }
    // Erases by id, and clears the active id only when the destroyed session held it.
    void destroySession(const std::string& id) override {
        destroyed.push_back(id);
        std::erase_if(list, [&](const Session& s) { return s.info.id == id; });
        if (active == id)
            active.reset();
    }
    // The new tab becomes the session's active tab every time; the last argument is ignored.
    void addTab(const TabKind& kind, const std::string& id, bool) override {
        SessionTab tab(kind);
        find(id)->tabs.push_back(tab);
        find(id)->activeTab = tab.id;
    }
    void selectSession(const std::string& id) override { active = id; }
    void selectTab(const std::string& tab, const std::string& id) override {
        find(id)->activeTab = tab;
    }
    void saveAllSessions() override { ++saves; }
    // Records text only when terminalId names a terminal-like tab in some session, so a paste
    // aimed at a document tab records nothing.
    void pasteText(const std::string& text, const std::string& terminalId) override {
        for (const auto& s : list)
            for (const auto& t : s.tabs)
                if (t.id == terminalId && t.kind.isTerminalLike())
                    typed.emplace_back(terminalId, text);
    }
};

// Records each dialog by its title in shown. The open panel's completion is kept in panelDone, so
// a test can later call it with any choice, as the user would.
class FakePresenter : public WindowPresenter {
  public:
    std::vector<std::string> shown;
    std::string panelStart;
    std::function<void(std::vector<std::string>)> panelDone;
    int focusRequests = 0;

    void presentCloseSessionConfirm() override { shown.push_back("Close Session?"); }
    void presentCloseAllConfirm() override { shown.push_back("Close All Sessions?"); }
    void presentAbout() override { shown.push_back("about"); }
    void presentHelp() override { shown.push_back("help"); }
    void presentSettings() override { shown.push_back("settings"); }
    void presentOpenPanel(const std::string& start,
                          std::function<void(std::vector<std::string>)> done) override {
        shown.push_back("open panel");
        panelStart = start;
        panelDone = std::move(done);
    }
    // Counts requests to focus the active terminal, made after a session is created.
    void focusActiveTerminal() override { ++focusRequests; }
};

// Members are built in declaration order, so handlers, declared last, is built after everything
// passed to it.
struct Fixture {
    AppActions actions;
    FakeWorkspace workspace;
    FakePresenter presenter;
    NotificationCenter center;
    UserNotices notices;
    MenuActionHandlers handlers{actions, workspace, presenter, center, notices};

    // Walks every flag index below kFlagCount and reports whether any handler left one set.
    bool anyFlagSet() const {
        for (int i = 0; i < AppActions::kFlagCount; ++i)
            if (actions.get(static_cast<Flag>(i)))
                return true;
        return false;
    }
};

} // namespace

TEST(MenuActionHandlers, EachCommandActsOnceAndClearsItsFlag) {
    Fixture f;
    std::vector<std::string> renames;
    auto c =
        f.center.observe(Notifications::renameFile, [&](const auto&) { renames.push_back(""); });

    // Setting the flag alone runs the command; no handler method is called here.
    f.actions.set(Flag::newSession, true);
    ASSERT_EQ(f.workspace.list.size(), 1u);
    EXPECT_EQ(f.workspace.list[0].name, "default") << "no name: the manager picks the default";
    EXPECT_EQ(f.presenter.focusRequests, 1);
    f.actions.set(Flag::newSession, true);
    EXPECT_EQ(f.workspace.list.size(), 2u) << "after the reset the command works again";

    // Three of these only show confirmations or windows, save acts at once and rename posts a
    // notification, so the two sessions made above are still there afterwards.
    for (Flag flag : {Flag::closeSession, Flag::closeAll, Flag::showAbout, Flag::showHelp,
                      Flag::saveSessions, Flag::renameFile, Flag::showSettings})
        f.actions.set(flag, true);
    EXPECT_EQ(f.presenter.shown, (std::vector<std::string>{"Close Session?", "Close All Sessions?",
                                                           "about", "help", "settings"}));
    EXPECT_EQ(f.workspace.saves, 1);
    EXPECT_EQ(renames.size(), 1u);
    EXPECT_EQ(f.workspace.list.size(), 2u) << "asking to close closes nothing yet";
    EXPECT_FALSE(f.anyFlagSet());
}

// With every session closed the window asks nothing about sessions, and
// files asked for still open: in a new session at home.
TEST(MenuActionHandlers, WithoutASessionCloseAsksNothingAndFilesOpenInANewSession) {
    test::TempHome home;
    Fixture f;
    // With no sessions both close flags are reset and no dialog is shown.
    f.actions.set(Flag::closeSession, true);
    f.actions.set(Flag::closeAll, true);
    EXPECT_TRUE(f.presenter.shown.empty());
    EXPECT_FALSE(f.anyFlagSet());

    f.actions.set(Flag::openFile, true);
    ASSERT_EQ(f.presenter.shown, std::vector<std::string>{"open panel"});
    EXPECT_EQ(f.presenter.panelStart, home.path());
    EXPECT_TRUE(f.workspace.list.empty()) << "no session until a file is chosen";
    // An empty choice makes nothing. The first real file makes a session whose default terminal
    // tab is then joined by the file's tab, hence two tabs.
    f.presenter.panelDone({});
    EXPECT_TRUE(f.workspace.list.empty()) << "nothing chosen, nothing made";
    f.presenter.panelDone({"/docs/a.md"});
    ASSERT_EQ(f.workspace.list.size(), 1u);
    ASSERT_EQ(f.workspace.list[0].tabs.size(), 2u);
    EXPECT_EQ(f.workspace.list[0].tabs[1].kind.filePath, "/docs/a.md");

    // With the last session gone, an open request by notification also makes a session, and
    // config.json becomes its active tab.
    f.workspace.destroySession(f.workspace.list[0].info.id);
    f.center.post(Notifications::openFile, "config.json");
    ASSERT_EQ(f.workspace.list.size(), 1u);
    EXPECT_EQ(f.workspace.activeTab(*f.workspace.active)->kind.filename, "config.json");
}

TEST(MenuActionHandlers, OpenAtPathCreatesASessionNamedAfterTheFolder) {
    Fixture f;
    // The path takes effect at once. It opens a session named after the last component, app, in
    // that folder, and the path is then cleared; setting the same path again opens a second
    // session.
    f.actions.setOpenAtPath("/Users/me/projects/app");
    ASSERT_EQ(f.workspace.list.size(), 1u);
    EXPECT_EQ(f.workspace.list[0].name, "app");
    EXPECT_EQ(f.workspace.list[0].info.workingDirectory, "/Users/me/projects/app");
    EXPECT_FALSE(f.actions.openAtPath());
    EXPECT_EQ(f.presenter.focusRequests, 1);
    f.actions.setOpenAtPath("/Users/me/projects/app");
    EXPECT_EQ(f.workspace.list.size(), 2u) << "the same URL again, after the reset, opens another";
}

TEST(MenuActionHandlers, ConfirmationsCloseTheActiveSessionOrAllLastFirst) {
    Fixture f;
    // Before any session exists, confirming Close has no active session to act on.
    f.handlers.confirmCloseSession();
    EXPECT_TRUE(f.workspace.destroyed.empty()) << "no active session: Close does nothing";
    for (const char* id : {"a", "b", "c"})
        f.workspace.make(id, "/w", TabKind::terminal());
    EXPECT_EQ(f.handlers.closeAllMessage(),
              "All 3 sessions will be closed, including any running Claude Code instances.");
    f.workspace.active = "b";
    f.handlers.confirmCloseSession();
    EXPECT_EQ(f.workspace.destroyed, std::vector<std::string>{"b"});
    EXPECT_EQ(f.handlers.closeAllMessage(),
              "All 2 sessions will be closed, including any running Claude Code instances.");
    f.workspace.make("d", "/w", TabKind::terminal());
    // Closes from the end of the list backward. With b gone and d added the list is a, c, d, so d,
    // c and a follow the earlier b.
    f.handlers.confirmCloseAll();
    EXPECT_EQ(f.workspace.destroyed, (std::vector<std::string>{"b", "d", "c", "a"}));
    EXPECT_TRUE(f.workspace.list.empty());
}

TEST(MenuActionHandlers, SavePostsTheActiveDocumentsFullPathOnly) {
    Fixture f;
    std::vector<std::string> saved;
    auto c = f.center.observe(Notifications::mdEditorSave,
                              [&](const auto& object) { saved.push_back(object.value_or("?")); });
    f.workspace.make("a", "/proj", TabKind::terminal());
    f.workspace.active = "a";
    // A terminal tab has no document, yet the flag is still reset.
    f.actions.set(Flag::saveFile, true);
    EXPECT_TRUE(saved.empty()) << "a terminal tab has nothing to save";
    EXPECT_FALSE(f.actions.get(Flag::saveFile));
    // A markdown tab with a bare name is saved under its session's folder, giving /proj/notes.md;
    // the JSON tab keeps its own full path.
    f.workspace.addTab(TabKind::markdown("notes.md"), "a", false);
    f.actions.set(Flag::saveFile, true);
    f.workspace.addTab(TabKind::json("x.json", "/else/x.json"), "a", false);
    f.actions.set(Flag::saveFile, true);
    EXPECT_EQ(saved, (std::vector<std::string>{"/proj/notes.md", "/else/x.json"}));
}

TEST(MenuActionHandlers, OpenPanelFilesGoToTheSessionActiveWhenItOpened) {
    Fixture f;
    f.workspace.make("a", "/proj/a", TabKind::terminal());
    f.workspace.make("b", "/proj/b", TabKind::terminal());
    f.workspace.active = "a";
    f.actions.set(Flag::openFile, true);
    EXPECT_FALSE(f.actions.get(Flag::openFile));
    // The panel starts in the active session's folder.
    EXPECT_EQ(f.presenter.panelStart, "/proj/a");
    // Moving the active session before the choice does not move the files: they go to a, the
    // session active when the panel opened.
    f.workspace.active = "b";
    f.presenter.panelDone({"/other/notes.MD", "/other/data.json"});
    const auto& tabs = f.workspace.list[0].tabs;
    ASSERT_EQ(tabs.size(), 3u);
    // Each file gets the kind its extension picks, and the last one opened becomes active.
    EXPECT_EQ(tabs[1].kind, TabKind::markdown("notes.MD", "/other/notes.MD"));
    EXPECT_EQ(tabs[2].kind, TabKind::json("data.json", "/other/data.json"));
    EXPECT_EQ(f.workspace.list[0].activeTab, tabs[2].id);
    EXPECT_EQ(f.workspace.list[1].tabs.size(), 1u);

    // This panel captures b as its target, then b is destroyed before the choice arrives.
    f.actions.set(Flag::openFile, true);
    f.workspace.destroySession("b");
    f.presenter.panelDone({"/late.md"}); // the target session is gone: nothing
    EXPECT_EQ(f.workspace.list[0].tabs.size(), 3u);
}

TEST(MenuActionHandlers, OpenFileRequestsSelectAnOpenTabInAnySession) {
    test::TempHome home;
    Fixture f;
    f.workspace.make("a", "/proj/a", TabKind::terminal());
    f.workspace.make("b", "/proj/b", TabKind::terminal());
    f.center.post(Notifications::openFile, "~/.claude.json");
    ASSERT_EQ(f.workspace.list[0].tabs.size(), 2u) << "no active session: the first one";
    EXPECT_FALSE(f.workspace.active) << "and it does not become active";
    const auto claudeTab = f.workspace.list[0].tabs[1];
    EXPECT_EQ(claudeTab.kind.filePath, home.file(".claude.json"));

    f.workspace.active = "b";
    // Asked again while b is active, the tab already open in a is found and selected, and a
    // becomes active, so b gets no second copy.
    f.center.post(Notifications::openFile, "~/.claude.json");
    EXPECT_EQ(f.workspace.list[1].tabs.size(), 1u);
    EXPECT_EQ(f.workspace.active, "a");
    EXPECT_EQ(f.workspace.list[0].activeTab, claudeTab.id);

    // A project's own config.json is another document than ours.
    f.workspace.addTab(TabKind::json("config.json", "/proj/a/config.json"), "a", false);
    const std::string config = home.file(".local/share/dev.vantorel/config.json");
    EXPECT_FALSE(std::filesystem::exists(config));
    // The project's tab of the same name is not matched, since only the bare name means the file
    // in the support folder. That file is written with defaults before a fourth tab opens it.
    f.center.post(Notifications::openFile, "config.json");
    EXPECT_TRUE(std::filesystem::exists(config)) << "the default configuration is written first";
    ASSERT_EQ(f.workspace.list[0].tabs.size(), 4u);
    EXPECT_EQ(f.workspace.list[0].tabs[3].kind.filePath, config);
}

// `vantorel notes.md` beside a running window handed the file over and
// nothing opened.
TEST(MenuActionHandlers, DocumentsNamedOnTheCommandLineOpenAsTabs) {
    test::TempHome home;
    Fixture f;
    const std::string notes = home.file("notes.md"), data = home.file("data.json");
    test::writeFile(notes, "# notes\n");
    test::writeFile(data, "{}");
    f.workspace.make("a", "/proj", TabKind::terminal());
    f.workspace.make("b", "/other", TabKind::terminal());
    f.workspace.active = "b";
    // Five paths, of which two can open. The missing file, the home folder itself and a name with
    // a line feed are refused and gathered into one notice. Paths under home are shown with ~, and
    // the control character as its code.
    f.handlers.openDocuments(
        {notes, home.file("missing.md"), data, home.path(), home.file("bad\nname.md")});
    ASSERT_EQ(f.workspace.list[1].tabs.size(), 3u);
    EXPECT_EQ(f.workspace.list[1].tabs[1].kind, TabKind::markdown("notes.md", notes));
    EXPECT_EQ(f.workspace.list[1].tabs[2].kind, TabKind::json("data.json", data));
    EXPECT_EQ(f.notices.take(),
              std::vector<std::string>{"Could not open 3 paths: ~/missing.md does not exist; "
                                       "~ is a folder; ~/bad<U+000A>name.md has control "
                                       "characters in its name."})
        << "one notice names each path refused and why";

    f.workspace.active = "a";
    // Naming a document already open selects its tab in b and makes b active, although a was
    // active.
    f.handlers.openDocuments({notes});
    EXPECT_EQ(f.workspace.list[0].tabs.size(), 1u) << "the open tab is selected instead";
    EXPECT_EQ(f.workspace.active, "b");
    EXPECT_EQ(f.workspace.list[1].activeTab, f.workspace.list[1].tabs[1].id);
    EXPECT_TRUE(f.notices.pending().empty()) << "nothing refused, nothing told";
}

// Whatever a command line names that cannot be a document is told by name
// with why; a name's controls are shown as codes (never reaching the label
// raw), its direction marks too, and the path is isolated from the sentence.
TEST(MenuActionHandlers, EachPathRefusedOnTheCommandLineIsNamedWithWhy) {
    test::TempHome home;
    std::filesystem::create_directories(home.file("project"));
    // A named pipe exists but is not a regular file, so it is refused with not a file, like
    // /dev/zero.
    ASSERT_EQ(::mkfifo(home.file("pipe").c_str(), 0600), 0);
    // The link points at a file never made, so it counts as not existing.
    std::filesystem::create_symlink(home.file("gone.md"), home.file("dangling.md"));
    // Each case pairs a path with its expected clause. A name of 300 n keeps 97 n on each side of
    // an ellipsis, then its .md.
    const struct Case {
        std::string path;
        std::string told;
    } cases[] = {
        {home.file("project"), "~/project: it is a folder"},
        {home.file("pipe"), "~/pipe: it is not a file"},
        {"/dev/zero", "/dev/zero: it is not a file"},
        {home.file("missing.md"), "~/missing.md: it does not exist"},
        {home.file("dangling.md"), "~/dangling.md: it does not exist"},
        {home.file(std::string(300, 'n') + ".md"), "~/" + std::string(97, 'n') + "\u2026" +
                                                       std::string(97, 'n') +
                                                       ".md: it has a name that is too long"},
        {home.file("esc\x1b]0;owned\x07.md"),
         "~/esc<U+001B>]0;owned<U+0007>.md: it has control characters in its name"},
        {home.file("osc\xc2\x9d.md"), "~/osc<U+009D>.md: it has control characters in its name"},
        {home.file("latin1-caf\xe9.md"), "~/latin1-caf<0xE9>.md: it has a name that is not UTF-8"},
        // "evil\u202egnp.md" would read as "evilmd.png" were the override not shown.
        {home.file("evil\u202egnp.md"), "~/evil<U+202E>gnp.md: it does not exist"},
        // A right-to-left name is set apart, so it cannot turn the reason around.
        {home.file("\u05e9\u05dc\u05d5\u05dd.md"),
         "\u2068\u200e~/\u2068\u05e9\u05dc\u05d5\u05dd.md\u2069\u2069: it does not exist"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.workspace.make("a", "/proj", TabKind::terminal());
        f.workspace.active = "a";
        f.handlers.openDocuments({c.path});
        EXPECT_EQ(f.workspace.list[0].tabs.size(), 1u) << c.told;
        const auto told = f.notices.take();
        ASSERT_EQ(told.size(), 1u) << c.told;
        EXPECT_EQ(told[0], "Could not open " + c.told + ".");
        // The whole notice must pass TypedText::isSafe, so no refused name brings a raw control
        // into it.
        EXPECT_TRUE(TypedText::isSafe(told[0])) << told[0];
    }
}

// Many refused paths at once: each is named with its reason, nothing is cut
// from the sentence; a very long name is shortened in its middle, keeping
// its start and its end. A shell glob of thousands names as many as a
// notice can hold, counts the rest and names each of them in the log.
TEST(MenuActionHandlers, EveryRefusedPathIsNamedHoweverManyOrLong) {
    test::TempHome home;
    // Numbers below ten get a leading zero, so every name has two digits.
    auto missing = [&](int i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        return home.file("missing-folder-number-" + n + "/some-document-" + n + ".md");
    };
    // Swaps the home prefix for ~, as notices show paths under home.
    auto shown = [&](const std::string& path) { return "~" + path.substr(home.path().size()); };
    Fixture f;
    f.workspace.make("a", "/proj", TabKind::terminal());
    f.workspace.active = "a";

    std::vector<std::string> thirty;
    for (int i = 1; i <= 30; ++i)
        thirty.push_back(missing(i));
    f.handlers.openDocuments(thirty);
    // Thirty reasons all fit: each path is named, joined by semicolons, and the last ends with a
    // period.
    std::string expected = "Could not open 30 paths: ";
    for (int i = 1; i <= 30; ++i)
        expected += shown(missing(i)) + " does not exist" + (i < 30 ? "; " : ".");
    EXPECT_EQ(f.notices.take(), std::vector<std::string>{expected});

    const std::string longName = "start-of-the-name-" + std::string(130, 'x') + "/" +
                                 std::string(133, 'x') + "-end-of-the-name.md";
    // Seven short missing paths and one long one, made of a 148-character folder and a
    // 152-character file name.
    std::vector<std::string> eight(thirty.begin(), thirty.begin() + 7);
    eight.push_back(home.file(longName));
    {
        test::LogCapture logs;
        f.handlers.openDocuments(eight);
        // The log names the long one whole: it is where a name is searched for.
        ASSERT_EQ(logs.messages().size(), 1u);
        EXPECT_TRUE(logs.messages()[0].ends_with(shown(missing(7)) + " does not exist; ~/" +
                                                 longName + " does not exist."))
            << logs.messages()[0];
    }
    const auto told = f.notices.take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(shown(missing(7)) + " does not exist; ~/start-of-the-name-xxx"),
              std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find("xxx\u2026xxx"), std::string::npos) << told[0];
    EXPECT_TRUE(told[0].ends_with("xxx-end-of-the-name.md does not exist.")) << told[0];
    // Shortening the long name keeps this eight-path notice below the thirty-path one.
    EXPECT_LT(told[0].size(), expected.size());

    // Three thousand missing paths overflow kMaxTextBytes, so the notice names as many as fit and
    // a closing clause counts the rest.
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(home.file("glob/file-" + std::to_string(i) + ".md"));
    test::LogCapture logs;
    f.handlers.openDocuments(many);
    const auto text = f.notices.take().at(0);
    EXPECT_LE(text.size(), UserNotices::kMaxTextBytes);
    // A semicolon follows each named path, the last one leading the and-more clause, so the count
    // equals the names shown; with 150 named, the clause counts 2850 more.
    const size_t named = static_cast<size_t>(
        std::count(text.begin(), text.end(), ';')); // the last ";" leads the count
    EXPECT_GT(named, 100u);
    EXPECT_TRUE(
        text.ends_with("; and " + std::to_string(3000 - named) + " more, named in the log."))
        << text.substr(text.size() - 200);
    // Each path left out of the notice gets its own log line, so those lines number 3000 minus the
    // named. The last path, file-2999, is among them.
    size_t inLog = 0;
    for (const auto& message : logs.messages())
        inLog += message.starts_with("Could not open ~/glob/file-") &&
                 message.ends_with(".md: it does not exist.");
    EXPECT_EQ(inLog, 3000 - named);
    EXPECT_NE(logs.messages().back().find("file-2999.md"), std::string::npos);
}

TEST(MenuActionHandlers, DropsTypeQuotedPathsIntoTerminalsOrOpenTextFiles) {
    Fixture f;
    // With no session, nothing receives the drop.
    f.handlers.handleFileDrop({"/tmp/a.txt"});
    EXPECT_TRUE(f.workspace.typed.empty()) << "no session: the drop is lost";

    auto& claude = f.workspace.make("a", "/proj", TabKind::claudeCode());
    const std::string claudeId = claude.tabs[0].id;
    f.workspace.active = "a";
    // On a terminal-like tab every dropped path, text or not, is typed shell-quoted with a
    // trailing space; only the name with a space needs quotes.
    f.handlers.handleFileDrop({"/Users/me/My Notes.txt", "/tmp/a.txt", "/x/photo.png"});
    EXPECT_EQ(f.workspace.typed, (std::vector<std::pair<std::string, std::string>>{
                                     {claudeId, "'/Users/me/My Notes.txt' "},
                                     {claudeId, "/tmp/a.txt "},
                                     {claudeId, "/x/photo.png "}}));
    EXPECT_EQ(f.workspace.list[0].tabs.size(), 1u) << "text files on a terminal are typed too";

    f.workspace.typed.clear();
    f.workspace.addTab(TabKind::markdown("plan.md"), "a", false);
    // With a document tab active, text files open as tabs of their kind and other files are
    // dropped.
    f.handlers.handleFileDrop({"/p/README.md", "/p/photo.png", "/p/conf.JSON"});
    const auto& tabs = f.workspace.list[0].tabs;
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[2].kind, TabKind::markdown("README.md", "/p/README.md"));
    EXPECT_EQ(tabs[3].kind, TabKind::json("conf.JSON", "/p/conf.JSON"));
    EXPECT_TRUE(f.workspace.typed.empty()) << "photo.png has nowhere to go";

    // Detected Claude Code turns a document-less terminal decision on.
    f.workspace.list[0].tabs[3].isClaudeDetected = true;
    // tabs is a reference to the session's list, so it sees this change.
    f.workspace.list[0].tabs[3].kind = TabKind::terminal();
    test::LogCapture logs;
    // The path with a line feed is refused and logged once; only the plain path is typed into the
    // terminal tab.
    f.handlers.handleFileDrop({"/tmp/x\n rm -rf ~", "/tmp/ok.md"});
    EXPECT_EQ(f.workspace.typed,
              (std::vector<std::pair<std::string, std::string>>{{tabs[3].id, "/tmp/ok.md "}}));
    EXPECT_EQ(logs.messages().size(), 1u);
}

// One guard decides for every way outside text reaches a shell or a terminal:
// a vantorel:// folder, a dropped path and a shell's start folder; a name it
// refuses is told with what it holds written out.
TEST(TypedTextGuard, EveryPathToAShellRefusesTheSameNames) {
    test::TempHome home;
    const struct Case {
        std::string name;
        bool safe;
        std::string shown;
    } cases[] = {
        {"tab\there", false, "tab<U+0009>here"},
        {"line\nclear", false, "line<U+000A>clear"},
        {"esc\x1b[2J", false, "esc<U+001B>[2J"},
        {"kill\x15line", false, "kill<U+0015>line"},
        {"del\x7f", false, "del<U+007F>"},
        {"osc\xc2\x9d"
         "0;Claude\xc2\x9c",
         false, "osc<U+009D>0;Claude<U+009C>"},
        {"csi\xc2\x9b"
         "31m",
         false, "csi<U+009B>31m"},
        {"c1 end\xc2\x9f", false, "c1 end<U+009F>"},
        {"bad\xff\xfe", false, "bad<0xFF><0xFE>"},
        {"overlong\xc0\xaf", false, "overlong<0xC0><0xAF>"},
        {"cut\xe2\x82", false, "cut<0xE2><0x82>"},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\xc2\xa0\xc2\xa9 \xf0\x9f\x98\x80", true,
         "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\xc2\xa0\xc2\xa9 \xf0\x9f\x98\x80"},
        {"it's a $(plain) name", true, "it's a $(plain) name"},
    };
    for (const auto& c : cases) {
        const std::string dir = home.file(c.name);
        ASSERT_TRUE(std::filesystem::create_directory(dir)) << c.name;
        EXPECT_EQ(TypedText::isSafe(dir), c.safe) << c.name;
        // visible writes controls as U+ codes and bytes that do not decode as 0x codes, and its
        // own output must pass isSafe.
        EXPECT_EQ(TypedText::visible(c.name), c.shown);
        EXPECT_TRUE(TypedText::isSafe(TypedText::visible(c.name))) << c.shown;

        AppActions actions;
        test::LogCapture logs;
        // Percent-escapes the path, leaving slashes, so controls and other bytes travel inside the
        // query; GLib's string is freed with g_free.
        gchar* escaped = g_uri_escape_string(dir.c_str(), "/", FALSE);
        handleVantorelURL(std::string("vantorel://open?path=") + escaped, actions);
        g_free(escaped);
        EXPECT_EQ(actions.openAtPath().has_value(), c.safe) << c.name;

        Fixture f;
        f.workspace.make("a", home.path(), TabKind::terminal());
        f.workspace.active = "a";
        f.handlers.handleFileDrop({dir});
        EXPECT_EQ(f.workspace.typed.size(), c.safe ? 1u : 0u) << c.name;

        EXPECT_EQ(ShellLaunch::startDirectory(dir, home.path()).directory,
                  c.safe ? dir : home.path())
            << c.name;
    }
}
