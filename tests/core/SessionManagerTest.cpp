/*
 * Exercises SessionManager over a real session store in a temporary home, along with the free
 * functions that choose a shell and list installed shells. The World fixture builds the store, the
 * score tracker and the manager in the order the window does. Its restart() tears them down and
 * reopens them over the same files, so a test can check what actually reached the disk. Tests
 * drive the manager, then read back through the store, the terminal registry, the tracker,
 * UserNotices and a log capture. Retries run on a hand-advanced timer scheduler, so back-offs take
 * no real time; only the store-watch test spins the GLib main loop in real time.
 */
#include "core/SessionManager.h"
#include "SessionStoreTestSupport.h"
#include "core/PathText.h"
#include "core/SessionStore.h"
#include "core/ShellPath.h"
#include "core/TerminalRegistry.h"
#include "core/TextLimits.h"
#include "core/UserNotices.h"
#include "core/VantorelScoreTracker.h"
#include "core/config/VantorelConfig.h"
#include "platform/SupportPaths.h"
#include "support/FakeTerminal.h"
#include "support/FaultyDisk.h"
#include "support/LogCapture.h"
#include "support/ManualTimerScheduler.h"
#include "support/StoreFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <glib.h>
#include <map>
#include <set>
#include <unistd.h>

using namespace vantorel;

namespace {

// A manager over a real store file in a temporary home, as the window builds it.
struct World {
    // Members are built in declaration order, so the temporary home exists before the store opens
    // under it, and the store and tracker exist before makeManager reads them.
    test::TempHome home;
    TerminalRegistry registry;
    test::ManualTimerScheduler timers;
    // Read through the sessionColorCount lambda at every call, so a test can change it between
    // sessions to stand for another skin.
    int colorCount = 10;
    std::unique_ptr<SessionStore> store = SessionStore::openAtStartup();
    std::unique_ptr<VantorelScoreTracker> tracker = std::make_unique<VantorelScoreTracker>();
    // Must stay declared after store and tracker, because makeManager takes raw pointers to both.
    std::unique_ptr<SessionManager> manager = makeManager();

    std::unique_ptr<SessionManager> makeManager() {
        SessionManager::Dependencies deps;
        // Captures this rather than the value, so a later change to colorCount reaches the
        // manager.
        deps.sessionColorCount = [this] { return colorCount; };
        deps.registry = &registry;
        deps.shellPath = [] { return std::string("/bin/test-shell"); };
        deps.timers = &timers;
        auto m = std::make_unique<SessionManager>(deps);
        // The manager gets a non-owning pointer; World keeps ownership of the store and tracker.
        m->setStore(store.get());
        m->setScoreTracker(tracker.get());
        return m;
    }
    // Quits and starts again over the same files.
    void restart() {
        // The manager goes first because it holds a raw pointer to the store, and the old store
        // closes before the new one opens the same file.
        manager.reset();
        store.reset();
        store = SessionStore::openAtStartup();
        tracker = std::make_unique<VantorelScoreTracker>();
        manager = makeManager();
        // Loads the reopened store at once, so after restart() the manager already shows what was
        // saved.
        manager->restoreSessions();
    }
    // Reads straight from the store, not from the manager, so it shows only what a save has
    // written.
    std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        const auto records = store->fetchAll();
        for (const auto& s : *records)
            names.push_back(s.name);
        return names;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& s : manager->sessions())
            out.push_back(s->name);
        return out;
    }
};

// Restored terminal tabs get a nickname from this list rather than a fixed one, so tests check
// membership instead of an exact name.
bool isTerminalNickname(const std::string& name) {
    const auto& list = SessionTab::nicknames(TabKind::Case::terminal);
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// A first restore over an empty store makes one session, selects it, saves it and credits the
// tracker with one creation, which scores 5.
TEST(SessionManager, EmptyStoreStartsWithOneCreditedSession) {
    World w;
    w.manager->restoreSessions();
    ASSERT_EQ(w.manager->sessions().size(), 1u);
    const auto& s = w.manager->sessions()[0];
    EXPECT_EQ(s->name, "Session 1");
    EXPECT_EQ(s->colorIndex, 0);
    EXPECT_EQ(s->shellPath, "/bin/test-shell");
    // The session keeps the configured ~/development even though the folder is absent; only the
    // tab below falls back to home.
    EXPECT_EQ(s->workingDirectory, w.home.path() + "/development");
    EXPECT_EQ(w.manager->activeSession(), s);
    const auto tabs = w.manager->tabs(*s);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].kind, TabKind::terminal());
    EXPECT_FALSE(tabs[0].isCreatedByVantorel);
    // A new user has no ~/development: the shell starts at home and says so.
    EXPECT_EQ(tabs[0].initialWorkingDirectory, w.home.path());
    EXPECT_TRUE(tabs[0].startDirectoryNotice);
    EXPECT_EQ(w.manager->activeTab(*s)->id, tabs[0].id);
    EXPECT_EQ(w.storedNames(), std::vector<std::string>{"Session 1"});
    EXPECT_EQ(w.tracker->stats().sessionsCreated, 1);
    EXPECT_EQ(w.tracker->score(), 5);
}

// Shows what survives a restart: sessions in creation order with their working directories, but
// each with exactly one new terminal tab.
TEST(SessionManager, RestartRestoresOldestFirstWithOneNewTerminalTabEach) {
    World w;
    w.manager->restoreSessions();
    w.manager->createSession("second");
    const auto third = w.manager->createSession("third", "relative/dir");
    // The Claude Code tab is not restored; after restart this session has a single terminal tab
    // like the others.
    w.manager->addTab(TabKind::claudeCode(), *third);
    // A terminal callback's direct write reaches the disk at the next save.
    w.manager->sessions()[0]->workingDirectory = "/moved/by/cd";
    // Renaming to the same name still saves, which is what carries the direct write above to disk.
    w.manager->renameSession(*third, "third");
    const int64_t created = w.tracker->stats().sessionsCreated;

    w.restart();
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Session 1", "second", "third"}));
    EXPECT_EQ(w.manager->activeSession(), w.manager->sessions()[0]);
    EXPECT_EQ(w.manager->sessions()[0]->workingDirectory, "/moved/by/cd");
    EXPECT_EQ(w.manager->sessions()[2]->workingDirectory, "relative/dir");
    std::set<std::string> tabIds;
    for (const auto& s : w.manager->sessions()) {
        const auto tabs = w.manager->tabs(*s);
        ASSERT_EQ(tabs.size(), 1u);
        EXPECT_TRUE(isTerminalNickname(tabs[0].nickname)) << tabs[0].nickname;
        EXPECT_EQ(w.manager->activeTab(*s)->id, tabs[0].id);
        tabIds.insert(tabs[0].id);
    }
    EXPECT_EQ(w.tracker->stats().sessionsCreated, created) << "restoring credits nothing";

    // Restoring again keeps the records' objects and their tabs.
    const auto first = w.manager->sessions()[0];
    // A second restore over sessions already loaded keeps the same shared objects and their tab
    // ids instead of rebuilding them.
    w.manager->restoreSessions();
    EXPECT_EQ(w.manager->sessions()[0], first);
    for (const auto& s : w.manager->sessions())
        EXPECT_TRUE(tabIds.count(w.manager->tabs(*s)[0].id));
}

// The default name and the colour both come from how many sessions exist when one is created, not
// from a running counter.
TEST(SessionManager, NamesAndColoursFollowTheCount) {
    World w;
    const auto one = w.manager->createSession();
    w.manager->createSession();
    w.manager->destroySession(*one);
    const auto again = w.manager->createSession();
    // Trace: Session 1 and Session 2 are made, Session 1 is destroyed, leaving one session, so the
    // next is named Session 2 again with colour 1 % 10 = 1.
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Session 2", "Session 2"}));
    EXPECT_EQ(again->colorIndex, 1);

    for (int i = 0; i < 8; ++i)
        w.manager->createSession();
    // The eight new sessions are made with 2 to 9 sessions present, so the last gets colour 9.
    EXPECT_EQ(w.manager->sessions().back()->colorIndex, 9);
    EXPECT_EQ(w.manager->createSession()->colorIndex, 0) << "the eleventh wraps";

    w.colorCount = 3; // another skin
    // Eleven sessions exist at this creation, and 11 % 3 = 2.
    EXPECT_EQ(w.manager->createSession()->colorIndex, 11 % 3);
    w.colorCount = 0; // a broken skin never divides by zero
    EXPECT_EQ(w.manager->createSession()->colorIndex, 0);
    // An explicit empty name is kept as given, not replaced by a default.
    EXPECT_EQ(w.manager->createSession("")->name, "");
}

// The configured home directory is read at creation time: World is built before the config is
// saved, yet the new session sees it.
TEST(SessionManager, WorkingDirectoryOfANewSession) {
    struct Case {
        std::string configured;
        std::optional<std::string> argument;
        std::string expected; // "HOME" stands for the home folder
    } cases[] = {
        {"~/development", std::nullopt, "HOME/development"},
        {"/data/~x/~", std::nullopt, "/data/HOMEx/HOME"},
        {"~/development", "relative/dir", "relative/dir"},
        {"~/development", "", ""},
    };
    for (const auto& c : cases) {
        World w;
        VantorelConfig config = VantorelConfig::load();
        config.homeDirectory = c.configured;
        ASSERT_TRUE(config.save().ok());
        std::string expected = c.expected;
        // Puts the temporary home's real path in place of each HOME marker in the expected value.
        for (size_t at; (at = expected.find("HOME")) != std::string::npos;)
            expected.replace(at, 4, w.home.path());
        EXPECT_EQ(w.manager->createSession(std::nullopt, c.argument)->workingDirectory, expected);
    }
}

// Destroying a session also removes every terminal registered under its id and its tabs' ids, its
// tab list and its tabs' working directories.
TEST(SessionManager, DestroyingMovesTheSelectionAndLeavesNoTerminalBehind) {
    World w;
    const auto a = w.manager->createSession("A");
    const auto b = w.manager->createSession("B");
    const auto c = w.manager->createSession("C");
    const auto claude = w.manager->addTab(TabKind::claudeCode(), *b);
    const std::string terminalTab = w.manager->tabs(*b)[0].id;
    for (const std::string& id : {b->id, terminalTab, claude->id})
        w.registry.registerTerminal(id, std::make_shared<test::FakeTerminal>());
    w.manager->setTabWorkingDirectory(terminalTab, "/tmp");

    w.manager->destroySession(*a);
    // C is active because each new session is selected, and destroying A leaves that choice alone.
    EXPECT_EQ(w.manager->activeSession(), c) << "destroying another session keeps the selection";
    w.manager->selectSession(*b);
    w.manager->destroySession(*b);
    EXPECT_EQ(w.names(), std::vector<std::string>{"C"});
    // With B active and destroyed, the selection moves to the remaining session C.
    EXPECT_EQ(w.manager->activeSession(), c);
    for (const std::string& id : {b->id, terminalTab, claude->id})
        EXPECT_EQ(w.registry.terminal(id), nullptr);
    EXPECT_FALSE(w.manager->sessionTabs().count(b->id));
    EXPECT_FALSE(w.manager->tabWorkingDirectories().count(terminalTab));
    EXPECT_EQ(w.storedNames(), std::vector<std::string>{"C"});

    w.manager->destroySession(*c);
    EXPECT_TRUE(w.manager->sessions().empty());
    // Closing the last session leaves the manager empty; no new session is made to take its place.
    EXPECT_EQ(w.manager->activeSession(), nullptr) << "no replacement session";
    EXPECT_TRUE(w.storedNames().empty());
}

// The name limit counts user-perceived characters (grapheme clusters), not bytes or code points.
TEST(SessionManager, RenameCapsUserPerceivedCharactersAndSaves) {
    World w;
    const auto s = w.manager->createSession();
    w.manager->renameSession(*s, std::string(200, 'x'));
    EXPECT_EQ(s->name, std::string(128, 'x'));
    EXPECT_EQ(w.storedNames()[0], s->name);

    const auto before = s->lastActivity;
    w.manager->renameSession(*s, s->name);
    EXPECT_GT(s->lastActivity, before) << "the same name still counts as activity";

    std::string flags, accents;
    for (int i = 0; i < 130; ++i) {
        // Each regional indicator is 4 bytes in UTF-8, so one flag is 8 bytes and 128 flags are
        // 128 * 8 bytes.
        flags += "\U0001F1E9\U0001F1EA"; // one flag: two code points, one character
        // A plain e plus a 2-byte combining accent makes 3 bytes per character.
        accents += "e\u0301";
    }
    w.manager->renameSession(*s, flags);
    EXPECT_EQ(s->name, flags.substr(0, 128 * 8));
    EXPECT_EQ(prefixGraphemes(accents, 128), accents.substr(0, 128 * 3));
    // Shortened in the middle, a name keeps whole characters at both ends.
    EXPECT_EQ(middleShortenedGraphemes(flags, 5),
              flags.substr(0, 2 * 8) + "\u2026" + flags.substr(flags.size() - 2 * 8));
    // With a limit of 4 there are 3 characters to keep; the tail takes the larger half, 2, and the
    // head 1.
    EXPECT_EQ(middleShortenedGraphemes(accents, 4),
              accents.substr(0, 3) + "\u2026" + accents.substr(accents.size() - 2 * 3));
    EXPECT_EQ(middleShortenedGraphemes(accents, 130), accents) << "no longer than allowed";
    w.manager->renameSession(*s, "");
    EXPECT_EQ(s->name, "");
}

// The active-session signal fires only when the selection really moves.
TEST(SessionManager, SelectionSignalsOnlyRealChanges) {
    World w;
    const auto a = w.manager->createSession();
    const auto b = w.manager->createSession();
    int changes = 0;
    w.manager->signalActiveSessionChanged().connect([&](const auto&) { ++changes; });
    // Indices -1 and 2 are out of range for two sessions and are ignored, and B is already active
    // as the last one created, so none of these three calls signal.
    w.manager->selectSessionByIndex(-1);
    w.manager->selectSessionByIndex(2);
    w.manager->selectSession(*b);
    EXPECT_EQ(changes, 0);
    w.manager->selectSessionByIndex(0);
    EXPECT_EQ(w.manager->activeSession(), a);
    w.manager->selectSession(*a);
    EXPECT_EQ(changes, 1);
}

// With no store, restoring makes no first session, unlike an empty store; sessions made later
// still count in the tracker.
TEST(SessionManager, WithoutAStoreSessionsLiveInMemory) {
    World w;
    w.manager->setStore(nullptr);
    w.manager->restoreSessions();
    EXPECT_TRUE(w.manager->sessions().empty());
    w.manager->createSession();
    EXPECT_EQ(w.manager->sessions().size(), 1u);
    EXPECT_EQ(w.tracker->stats().sessionsCreated, 1);
    EXPECT_TRUE(w.storedNames().empty());
}

// Every failed save is logged with the operation that failed, while the user is told once; the
// change stays in memory.
TEST(SessionManager, FailedSavesAreLoggedAndMemoryKeepsTheChange) {
    World w;
    const auto s = w.manager->createSession();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(SupportPaths::storePath().c_str(), &other), SQLITE_OK);
    // A second connection adds a trigger that aborts any insert into the sessions table, so each
    // save below fails with the trigger's message.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON TerminalSession "
                           "BEGIN SELECT RAISE(ABORT, 'disk refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    test::LogCapture logs;
    // Drains older notices so that only the ones raised by these saves are counted.
    UserNotices::shared().take();
    w.manager->renameSession(*s, "kept");
    const auto created = w.manager->createSession();
    w.manager->destroySession(*created);
    EXPECT_EQ(s->name, "kept");
    std::vector<std::string> messages;
    for (const auto& [level, message] : logs.entries())
        if (level == VRLog::Level::Error)
            messages.push_back(message);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].rfind("Failed to save session rename: ", 0), 0u);
    EXPECT_EQ(messages[1].rfind("Failed to save new session: ", 0), 0u);
    EXPECT_EQ(messages[2].rfind("Failed to save after session destroy: ", 0), 0u);
    EXPECT_NE(messages[0].find("disk refused"), std::string::npos);
    // The user hears of it once, not at every save.
    const auto notices = UserNotices::shared().take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("Sessions can't be saved: ", 0), 0u) << notices[0];
    EXPECT_NE(notices[0].find("disk refused"), std::string::npos);
}

// Each case lists which paths count as executable; the answer is the first runnable candidate in
// chooseShellPath's order.
TEST(ShellPath, FirstExecutableCandidateWins) {
    struct Case {
        std::set<std::string> executable;
        std::string login, env, expected;
        // Defaults to empty so the first five cases, which have no setting, can leave it out.
        std::string configured = {};
    } cases[] = {
        {{"/bin/zsh", "/bin/bash"}, "/usr/bin/fish", "/bin/bash", "/bin/zsh"},
        {{"/usr/bin/fish", "/bin/bash"}, "/usr/bin/fish", "/bin/dash", "/usr/bin/fish"},
        {{"/bin/dash", "/bin/bash"}, "", "/bin/dash", "/bin/dash"},
        {{"/bin/bash"}, "/usr/bin/gone", "fish", "/bin/bash"},
        {{}, "", "", "/bin/sh"},
        // The Default Shell setting comes first, zsh or not.
        {{"/bin/zsh", "/bin/bash"}, "/bin/zsh", "", "/bin/bash", "/bin/bash"},
        {{"/bin/zsh", "/usr/bin/fish"}, "", "", "/usr/bin/fish", "/usr/bin/fish"},
        // A setting naming nothing runnable, or no absolute path, is passed over.
        {{"/bin/zsh"}, "", "", "/bin/zsh", "/usr/bin/gone"},
        {{"/bin/bash", "bash"}, "", "", "/bin/bash", "bash"},
    };
    for (const auto& c : cases) {
        // Executability comes from the case's set through the predicate, so the real filesystem
        // plays no part.
        ShellCandidates candidates{c.login, c.env,
                                   [&](const std::string& p) { return c.executable.count(p) > 0; },
                                   c.configured};
        EXPECT_EQ(chooseShellPath(candidates), c.expected)
            << c.login << " " << c.env << " " << c.configured;
    }
}

// New sessions start the shell the settings name.
TEST(ShellPath, NewSessionsStartTheConfiguredShell) {
    test::TempHome home;
    VantorelConfig config = VantorelConfig::load();
    config.defaultShell = "/bin/sh";
    ASSERT_TRUE(config.save());
    TerminalRegistry registry;
    SessionManager::Dependencies deps;
    deps.registry = &registry;
    SessionManager manager(deps);
    EXPECT_EQ(manager.createSession()->shellPath, "/bin/sh");

    config.defaultShell = home.path() + "/no-such-shell";
    ASSERT_TRUE(config.save());
    // A configured shell that does not exist falls back to the same answer as defaultShellPath().
    EXPECT_EQ(manager.createSession()->shellPath, defaultShellPath());
}

// Settings offer what /etc/shells lists and this machine has, each file once.
TEST(ShellPath, InstalledShellsAreTheListedOnesThatExistEachFileOnce) {
    const std::string etcShells = "# /etc/shells: valid login shells\n"
                                  "/bin/sh\n"
                                  "/usr/bin/sh\n"
                                  "/bin/bash\n"
                                  "  /usr/bin/bash  \n"
                                  "/bin/rbash\n"
                                  "/bin/zsh\n"
                                  "\n"
                                  "fish\n"
                                  "/usr/bin/fish\r\n";
    // Maps each listed path to the file it resolves to; a path missing from the map counts as
    // absent, as /bin/zsh does here.
    const std::map<std::string, std::string> files = {
        {"/bin/sh", "/usr/bin/dash"},    {"/usr/bin/sh", "/usr/bin/dash"},
        {"/bin/bash", "/usr/bin/bash"},  {"/usr/bin/bash", "/usr/bin/bash"},
        {"/bin/rbash", "/usr/bin/bash"}, {"/usr/bin/fish", "/usr/bin/fish"},
    };
    const auto resolve = [&](const std::string& path) -> std::optional<std::string> {
        const auto it = files.find(path);
        return it == files.end() ? std::nullopt : std::optional(it->second);
    };
    // /usr/bin/sh repeats /bin/sh's file and is dropped, while /usr/bin/bash and /bin/rbash repeat
    // /bin/bash's.
    EXPECT_EQ(installedShells(etcShells, resolve),
              (std::vector<std::string>{"/bin/sh", "/bin/bash", "/usr/bin/fish"}));
    EXPECT_TRUE(installedShells("", resolve).empty());
    // This machine: never a shell that is not there.
    for (const auto& shell : installedShells())
        EXPECT_EQ(access(shell.c_str(), X_OK), 0) << shell;
}

// Another program removes the store, or renames something else over it, and
// the user changes nothing: the watch of the folder brings a store with every
// open session back at the path at once, and the user hears of it once.
TEST(SessionManager, TheStoreWatchBringsBackAStoreRemovedOrReplacedMeanwhile) {
    // Runs the same scenario twice: once with the store file deleted, once with a non-store file
    // renamed over it.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        World w;
        w.manager->restoreSessions();
        w.manager->createSession();
        // Starts the folder watch that reacts to the store path changing under the manager.
        w.manager->followStorePath();
        UserNotices::shared().take();
        const std::string path = SupportPaths::storePath();
        if (replaced) {
            // 100 KiB of filler is not a valid store, so the watch must put a fresh store in its
            // place and not adopt this file.
            test::writeFile(path + ".new", std::string(100 * 1024, 'G'));
            ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
        } else {
            ASSERT_EQ(::unlink(path.c_str()), 0);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls for up to 30 seconds, since the watch reacts only through the main loop.
        while (!w.store->holdsItsPath() && std::chrono::steady_clock::now() < deadline) {
            // Dispatches every ready event without blocking, then sleeps briefly so the loop does
            // not spin.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            usleep(20000);
        }
        ASSERT_TRUE(w.store->holdsItsPath()) << "the watch did not follow the path";
        EXPECT_EQ(UserNotices::shared().take().size(), 1u);
        w.restart();
        // The restart reads from disk, so both sessions must have been written into the new store
        // by the watch.
        EXPECT_EQ(w.names(), (std::vector<std::string>{"Session 1", "Session 2"}));
    }
}

// A save that meets another program's lock fails at once and is made again
// with a back-off until the lock ends, with no further change to set it
// off. A short lock is never mentioned; one that holds on is told once,
// and so is the save that works after it. A locked store renamed over ours
// is the same lock to the user: told by the same rule, in the same words.
TEST(SessionManager, SavesMetByAnotherProgramsLockAreMadeAgainOnceItEnds) {
    using namespace std::chrono_literals;
    // Expected notices use the ~ form of the store path, not the temporary home's real path.
    const std::string toldBusy =
        "Sessions can't be saved: ~/.local/share/dev.vantorel/vantorel.store is in "
        "use by another program.";
    const std::string toldReplaced =
        "The session store ~/.local/share/dev.vantorel/vantorel.store was replaced while the "
        "app ran. The open sessions were saved into the store now in its place.";
    struct Case {
        const char* name;
        bool renamedOver;
        std::chrono::milliseconds held;
        std::vector<std::string> toldWhileHeld;
        std::vector<std::string> toldOnceSaved;
    };
    // A one-second lock produces no notice; a twenty-second one is reported as busy. A store
    // renamed over the path is always reported once it is saved into, however short the lock.
    const std::vector<Case> cases = {
        {"the store, a moment", false, 1s, {}, {}},
        {"the store, a long while", false, 20s, {toldBusy}, {"Sessions are saved again."}},
        {"renamed over it, a moment", true, 1s, {}, {toldReplaced}},
        {"renamed over it, a long while", true, 20s, {toldBusy}, {toldReplaced}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.manager->restoreSessions();
        UserNotices::shared().take();
        const std::string path = SupportPaths::storePath();
        std::unique_ptr<test::StoreLock> lock;
        if (c.renamedOver) {
            const std::string incoming = path + ".incoming";
            // Creates a valid store beside the real one and locks it, so the rename below puts a
            // locked store in its place.
            ASSERT_TRUE(SessionStore::openFile(incoming, nullptr));
            lock = std::make_unique<test::StoreLock>(incoming, true);
            ASSERT_TRUE(lock->locked());
            ASSERT_EQ(::rename(incoming.c_str(), path.c_str()), 0);
        } else {
            lock = std::make_unique<test::StoreLock>(path);
        }
        const auto first = w.manager->sessions().front();
        // Three changes while locked; each save fails at once and the retries merge.
        w.manager->createSession();
        w.manager->renameSession(*first, "renamed while locked");
        w.manager->createSession();
        EXPECT_TRUE(w.manager->savePending());
        // However many changes came in, a single retry timer is waiting.
        EXPECT_EQ(w.timers.pending(), 1u) << "one retry waits, whatever changed meanwhile";
        // What stops the window from closing names the lock as the notice does.
        const auto saved = w.manager->saveBeforeQuit();
        ASSERT_FALSE(saved);
        EXPECT_EQ(textOnScreen(saved.error()),
                  "~/.local/share/dev.vantorel/vantorel.store is in use by another program");

        // Advances exactly the lock's time, so only the long case reaches the delay after which
        // the busy notice appears.
        w.timers.advance(c.held);
        EXPECT_EQ(UserNotices::shared().take(), c.toldWhileHeld);
        EXPECT_TRUE(w.manager->savePending());
        lock->release();
        // kLongestRetryDelay is enough to reach the next retry however far the back-off has grown.
        w.timers.advance(SessionManager::kLongestRetryDelay);
        EXPECT_FALSE(w.manager->savePending());
        EXPECT_EQ(w.timers.pending(), 0u);
        // One save after the lock holds all three changes: the rename and both new sessions.
        EXPECT_EQ(w.storedNames(),
                  (std::vector<std::string>{"renamed while locked", "Session 2", "Session 3"}));
        EXPECT_EQ(UserNotices::shared().take(), c.toldOnceSaved);
    }
}

// The store cannot take a save (its file is read-only) and the app is asked
// to end: it ends at once when every session stands in the store as the
// window shows it, and otherwise says what would be lost.
TEST(SessionManager, AStoreThatCannotBeWrittenLetsTheAppEndWhenNothingWouldBeLost) {
    using namespace std::chrono_literals;
    using Manager = SessionManager;
    // Expected text of the quit error, with the ~ form of the path.
    const std::string readOnly = "~/.local/share/dev.vantorel/vantorel.store is read-only";
    struct Case {
        const char* name;
        std::function<void(Manager&)> act;
        std::string report;
    };
    // Changing only the last-activity time counts as nothing lost; a rename, a new session or a
    // closed one each count once.
    const std::vector<Case> cases = {
        {"nothing changed", [](Manager&) {}, "ends; 0 opened, 0 changed, 0 closed"},
        {"only the last activity moved",
         [](Manager& m) {
             m.sessions().front()->lastActivity += 1h;
             m.sessionDidChange(*m.sessions().front());
         },
         "ends; 0 opened, 0 changed, 0 closed"},
        {"a session renamed",
         [](Manager& m) { m.renameSession(*m.sessions().front(), "new name"); },
         readOnly + "; 0 opened, 1 changed, 0 closed"},
        {"a session opened", [](Manager& m) { m.createSession(); },
         readOnly + "; 1 opened, 0 changed, 0 closed"},
        {"a session closed", [](Manager& m) { m.destroySession(*m.sessions().front()); },
         readOnly + "; 0 opened, 0 changed, 1 closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.manager->restoreSessions();
        w.manager->createSession();
        ASSERT_EQ(w.storedNames().size(), 2u);
        // The store is saved with two sessions first, then made read-only so the restart opens it
        // without write access.
        chmod(SupportPaths::storePath().c_str(), 0444);
        // restart and the checks run inside withoutPermissionOverride so the permission bits
        // apply; if the store can still be written, the report says so and the case fails.
        const std::string report = test::store::withoutPermissionOverride([&] {
            w.restart();
            if (!w.store->isReadOnly())
                return std::string("the store can be written");
            c.act(*w.manager);
            SessionStore::Unsaved unsaved;
            // Passes Unsaved to receive the counts of opened, changed and closed sessions that the
            // store does not hold.
            const auto saved = w.manager->saveBeforeQuit(&unsaved);
            return (saved ? std::string("ends") : textOnScreen(saved.error())) + "; " +
                   std::to_string(unsaved.opened) + " opened, " + std::to_string(unsaved.changed) +
                   " changed, " + std::to_string(unsaved.closed) + " closed";
        });
        EXPECT_EQ(report, c.report);
    }
}

// With the store unable to take a save and its first notice put away, each
// save the user asks for (Save All, a new session) says on screen why it
// failed, while the retries behind them say nothing more.
TEST(SessionManager, ASaveTheUserAsksForAlwaysAnswersOnScreen) {
    using namespace std::chrono_literals;
    // Two ways the store can refuse every save: there is no store at all because its folder cannot
    // be made, or its file is read-only.
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "sessions in memory for want of a store" : "a read-only store");
        World w;
        w.manager->restoreSessions();
        const std::string folder = SupportPaths::supportFolder();
        if (inMemory) {
            // No folder can be made where a file stands.
            std::filesystem::remove_all(folder);
            // A plain file at the support folder's path keeps the folder from ever being created.
            test::writeFile(folder, "a plain file");
        } else {
            chmod(SupportPaths::storePath().c_str(), 0444);
        }
        const std::string report = test::store::withoutPermissionOverride([&] {
            w.restart();
            // Drops the notice from startup, so the report below shows only what each later action
            // says.
            UserNotices::shared().take();
            std::string out;
            auto notices = [&](const char* after) {
                out += std::string(after) + ":";
                // Of the sessions only: no config.json can be read there either.
                for (const auto& notice : UserNotices::shared().take())
                    if (notice.rfind("Sessions", 0) == 0)
                        out += " " + std::string(notice.rfind("Sessions can't be saved: ", 0) == 0
                                                     ? "told"
                                                     : notice);
                out += "\n";
            };
            (void)w.manager->saveSessions();
            notices("save all");
            (void)w.manager->saveSessions();
            notices("save all again");
            w.manager->createSession();
            notices("new session");
            // Thirty seconds is enough for background retries to fire; they add no notices, so the
            // line stays empty.
            w.timers.advance(30s);
            notices("retries");
            return out;
        });
        EXPECT_EQ(report, std::string("save all: told\nsave all again: told\nnew session: told\n") +
                              "retries:\n");
    }
}

// Sessions kept in memory for want of a store: a save says why and is not
// made again, since nothing in this run can make it work.
TEST(SessionManager, SessionsInMemoryForWantOfAStoreAreNotSavedAgainAndAgain) {
    test::TempHome home;
    // A plain file where the support folder should be forces the store into memory.
    test::writeFile(SupportPaths::supportFolder(), "a plain file");
    auto store = SessionStore::openAtStartup();
    ASSERT_EQ(store->kind(), SessionStore::Kind::Memory);
    TerminalRegistry registry;
    test::ManualTimerScheduler timers;
    SessionManager::Dependencies deps;
    deps.sessionColorCount = [] { return 10; };
    deps.registry = &registry;
    deps.shellPath = [] { return std::string("/bin/test-shell"); };
    deps.timers = &timers;
    SessionManager manager(deps);
    manager.setStore(store.get());
    // With an in-memory store, restoring does make a first session, unlike having no store at all.
    manager.restoreSessions();
    manager.createSession();
    // Nothing in this run can make a save work, so no retry is scheduled and no save is left
    // pending.
    EXPECT_FALSE(manager.canSaveLater());
    EXPECT_FALSE(manager.savePending());
    EXPECT_EQ(timers.pending(), 0u);
    const auto saved = manager.saveBeforeQuit();
    ASSERT_FALSE(saved);
    EXPECT_EQ(textOnScreen(saved.error())
                  .rfind("the folder ~/.local/share/dev.vantorel could not be created (", 0),
              0u)
        << saved.error();
    // The failed quit save leaves both sessions in memory.
    EXPECT_EQ(manager.sessions().size(), 2u);
}

// A write that fails on the disk itself (full, an I/O error) is told at
// once, made again until the disk takes it, and loses nothing.
TEST(SessionManager, AWriteFaultAtTheSaveIsToldAndTheSaveIsMadeAgain) {
    using namespace std::chrono_literals;
    // Makes writes to the store's write-ahead log fail with SQLITE_FULL until cleared.
    test::FaultyDisk disk;
    World w;
    w.manager->restoreSessions();
    UserNotices::shared().take();
    bool pendingChanged = false;
    // Records whether the pending-save state has flipped, in either direction.
    w.manager->signalSavePendingChanged().connect([&] { pendingChanged = true; });
    disk.failWrites("vantorel.store-wal", SQLITE_FULL);
    test::LogCapture logs;
    w.manager->createSession();
    EXPECT_GT(disk.failedWrites(), 0);
    // Reads and resets the flag in one step, so the check after the retries sees only later flips.
    EXPECT_TRUE(std::exchange(pendingChanged, false));
    EXPECT_EQ(UserNotices::shared().take(),
              (std::vector<std::string>{
                  "Sessions can't be saved: ~/.local/share/dev.vantorel/vantorel.store: "
                  "database or disk is full."}));
    // The retries that run during these thirty seconds all fail, yet they change neither the
    // pending state nor the notices.
    w.timers.advance(30s);
    EXPECT_TRUE(w.manager->savePending());
    EXPECT_FALSE(pendingChanged);
    EXPECT_TRUE(UserNotices::shared().take().empty()) << "told once";
    size_t logged = 0;
    for (const auto& [level, message] : logs.entries())
        logged += level == VRLog::Level::Error && message.find("disk is full") != std::string::npos;
    // Two error lines: the first failure itself, and one more for the reason the retries keep
    // failing, however many retries ran.
    EXPECT_EQ(logged, 2u) << "the first failure, then the retries' reason once";

    disk.clear();
    // After the fault is cleared, the next retry saves, the pending state flips back and the user
    // is told the saves work again.
    w.timers.advance(SessionManager::kLongestRetryDelay);
    EXPECT_FALSE(w.manager->savePending());
    EXPECT_TRUE(pendingChanged);
    EXPECT_EQ(UserNotices::shared().take(),
              (std::vector<std::string>{"Sessions are saved again."}));
    w.restart();
    // Nothing was lost: after a restart both sessions come back from disk.
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Session 1", "Session 2"}));
}
