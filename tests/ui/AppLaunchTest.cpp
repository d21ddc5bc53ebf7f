#include "core/SessionStore.h"
#include "support/AppProcess.h"
#include "support/DesktopDriver.h"
#include "support/ReadOnlyMount.h"
#include "support/StoreFiles.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "support/WindowPixels.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace vantorel;
namespace fs = std::filesystem;

TEST(AppLaunch, FirstStartCreatesItsFilesAndASecondStartReadsThem) {
    const std::string home = test::makeTempDir("vantorel-ui-home");
    const std::string support = home + "/.local/share/dev.vantorel";
    {
        test::AppProcess app(VANTOREL_EXECUTABLE, home);
        ASSERT_TRUE(test::waitFor([] { return !test::windowsTitled("Vantorel").empty(); }))
            << "no window titled Vantorel appeared";
        EXPECT_TRUE(app.running());
        ASSERT_TRUE(fs::is_regular_file(support + "/config.json"));
        EXPECT_TRUE(fs::is_regular_file(support + "/vantorel.store"));
        const auto config = nlohmann::json::parse(test::readFile(support + "/config.json"));
        EXPECT_EQ(config["homeDirectory"], "~/development");
        EXPECT_EQ(config["terminalFontSize"], 13.0);
        EXPECT_FALSE(config.contains("activeSkinID"));
    }
    const auto before = test::readFile(support + "/config.json");
    {
        test::AppProcess app(VANTOREL_EXECUTABLE, home);
        ASSERT_TRUE(test::waitFor([] { return !test::windowsTitled("Vantorel").empty(); }));
        EXPECT_EQ(test::readFile(support + "/config.json"), before);
    }
    test::removeTree(home);
}

namespace {

// The folders the application's child processes run in.
std::vector<std::string> childFolders(pid_t parent) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = test::readFile(entry.path().string() + "/stat");
        // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        std::error_code ec;
        if (ppid == parent)
            if (auto cwd = fs::read_symlink(entry.path() / "cwd", ec); !ec)
                out.push_back(cwd.string());
    }
    return out;
}

} // namespace

// A new user has no ~/development: the first shell starts at home instead of
// failing a typed "cd"; once the folder exists, the shell starts in it.
TEST(AppLaunch, FirstShellStartsInTheConfiguredFolderElseAtHome) {
    const auto shellIn = [](const std::string& home, const std::string& folder) {
        test::AppProcess app(VANTOREL_EXECUTABLE, home);
        return test::waitFor([&] {
            const auto folders = childFolders(app.pid());
            return std::find(folders.begin(), folders.end(), folder) != folders.end();
        });
    };
    const std::string fresh = test::makeTempDir("vantorel-ui-home");
    EXPECT_TRUE(shellIn(fresh, fresh));
    test::removeTree(fresh);

    const std::string prepared = test::makeTempDir("vantorel-ui-home");
    fs::create_directories(prepared + "/development");
    EXPECT_TRUE(shellIn(prepared, prepared + "/development"));
    test::removeTree(prepared);
}

namespace {

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// Another program removes the session store, or renames 100 KB of garbage
// or a database of its own over it, while the app runs with three sessions
// (the last one's writes still in the store's log). The app starts a store
// at the path with all three at once, the three sessions made next go into
// it, the user is told once, and after the quit a new start finds all six;
// what replaced the store is kept aside, never deleted, and reads as it
// stood.
TEST(AppLaunch, SessionsSurviveTheStoreRemovedOrReplacedWhileTheAppRuns) {
    const std::string garbage(100 * 1024, 'G');
    enum class Other { removes, renamesGarbageOver, renamesItsDatabaseOver };
    for (const Other other :
         {Other::removes, Other::renamesGarbageOver, Other::renamesItsDatabaseOver}) {
        const bool replaced = other != Other::removes;
        SCOPED_TRACE(other == Other::removes              ? "removed"
                     : other == Other::renamesGarbageOver ? "replaced by garbage"
                                                          : "replaced by another database");
        const std::string home = test::makeTempDir("vantorel-ui-home");
        const std::string support = home + "/.local/share/dev.vantorel";
        const std::string store = support + "/vantorel.store";
        fs::create_directories(support);
        {
            auto seeded = SessionStore::openFile(store, nullptr);
            ASSERT_TRUE(seeded);
            TerminalSession first("first", home, "/bin/sh", 0);
            TerminalSession second("second", home, "/bin/sh", 1);
            second.createdAt = first.createdAt + std::chrono::seconds(1);
            ASSERT_TRUE(seeded->saveAll({first, second}));
        }
        test::writeFile(support + "/user-defaults.ini",
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        const std::string log = home + "/app.log";
        test::AppProcess app(VANTOREL_EXECUTABLE, home, {}, log);
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); }));
        ASSERT_TRUE(test::waitFor([&] { return fs::exists(store + "-wal"); }));
        const ino_t before = inodeOf(store);

        // A session added first: our log holds writes not yet folded into
        // the store.
        ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+t"));
        ASSERT_TRUE(test::waitFor([&] { return test::storedSessions(store) == 3; }));
        ASSERT_GT(fs::file_size(store + "-wal"), 0u);
        if (other == Other::renamesItsDatabaseOver) {
            sqlite3* db = nullptr;
            sqlite3_open((home + "/incoming").c_str(), &db);
            sqlite3_exec(db, "CREATE TABLE keep (body TEXT); INSERT INTO keep VALUES ('theirs')",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
            fs::rename(home + "/incoming", store);
        } else if (replaced) {
            test::writeFile(home + "/incoming", garbage);
            fs::rename(home + "/incoming", store);
        } else {
            fs::remove(store);
        }
        // The watch of the folder: no save is needed to bring the store back.
        ASSERT_TRUE(test::waitFor([&] {
            return inodeOf(store) != before && test::storedSessions(store) == 3;
        })) << "no store with the open sessions came back at the path";

        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+t"));
            ASSERT_TRUE(test::waitFor([&] { return test::storedSessions(store) == 4 + i; }))
                << "session " << 4 + i << " was not saved";
        }
        ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
        EXPECT_TRUE(test::waitFor([&] { return !app.running(); })) << "the app did not quit";
        app.stop();

        EXPECT_EQ(test::storedSessions(store), 6);
        const std::string said = test::readFile(log);
        EXPECT_EQ(occurrences(said, replaced ? "was replaced while the app ran"
                                             : "was removed while the app ran"),
                  1u)
            << said;
        if (other == Other::renamesGarbageOver) {
            bool kept = false;
            for (const auto& entry : fs::directory_iterator(support))
                kept =
                    kept ||
                    (entry.path().filename().string().find(".damaged-") != std::string::npos &&
                     entry.is_regular_file() && test::readFile(entry.path().string()) == garbage);
            EXPECT_TRUE(kept) << "the garbage was not kept aside";
        }
        if (other == Other::renamesItsDatabaseOver) {
            // A copy of what was moved aside, with whatever stands beside it
            // under its name, opens as the other program left it.
            std::string aside;
            for (const auto& entry : fs::directory_iterator(support)) {
                const std::string name = entry.path().filename();
                if (name.find(".damaged-") != std::string::npos && !name.ends_with("-wal") &&
                    !name.ends_with("-shm"))
                    aside = name;
            }
            ASSERT_FALSE(aside.empty()) << "nothing was moved aside";
            const std::string copy = home + "/copy";
            fs::create_directories(copy);
            for (const std::string suffix : {"", "-wal", "-shm"})
                if (fs::exists(support + "/" + aside + suffix))
                    fs::copy(support + "/" + aside + suffix, copy + "/db" + suffix);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((copy + "/db").c_str(), &db), SQLITE_OK);
            std::string rows;
            sqlite3_exec(
                db, "SELECT name FROM sqlite_master UNION ALL SELECT body FROM keep",
                [](void* out, int, char** values, char**) {
                    *static_cast<std::string*>(out) += std::string(values[0]) + ";";
                    return 0;
                },
                &rows, nullptr);
            sqlite3_close(db);
            EXPECT_EQ(rows, "keep;theirs;");
        }

        // The next start restores all six and has nothing to say.
        const std::string again = home + "/again.log";
        {
            test::AppProcess next(VANTOREL_EXECUTABLE, home, {}, again);
            ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); }));
            EXPECT_EQ(test::storedSessions(store), 6);
        }
        EXPECT_EQ(test::readFile(again).find("session store"), std::string::npos)
            << test::readFile(again);
        test::removeTree(home);
    }
}

namespace {

// The app started in a home whose store holds one session, the
// acknowledgement accepted, its log kept; the home goes with it.
struct AppWithOneSession {
    std::string home = test::makeTempDir("vantorel-ui-home");
    std::string store = home + "/.local/share/dev.vantorel/vantorel.store";
    std::string log = home + "/app.log";
    std::unique_ptr<test::AppProcess> app;

    AppWithOneSession() {
        fs::create_directories(fs::path(store).parent_path());
        auto seeded = SessionStore::openFile(store, nullptr);
        EXPECT_TRUE(seeded && seeded->saveAll({TerminalSession("first", home, "/bin/sh", 0)}));
        seeded.reset();
        test::writeFile(fs::path(store).parent_path().string() + "/user-defaults.ini",
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        app = std::make_unique<test::AppProcess>(VANTOREL_EXECUTABLE, home,
                                                 std::vector<std::string>{}, log);
    }
    ~AppWithOneSession() {
        app.reset();
        test::removeTree(home);
    }
    // The window is up and its store open.
    bool started() const {
        return test::waitFor([] { return test::hasWindow("Vantorel"); }) &&
               test::waitFor([&] { return fs::exists(store + "-wal"); });
    }
    bool logged(const std::string& text) const {
        return test::waitFor([&] { return test::readFile(log).find(text) != std::string::npos; });
    }
    // Another program's lock on the store, or on a store of its own it
    // renamed over ours, locked against readers too.
    std::unique_ptr<test::StoreLock> holdStore(bool renamedOver) const {
        if (!renamedOver)
            return std::make_unique<test::StoreLock>(store);
        const std::string incoming = home + "/incoming.store";
        SessionStore::openFile(incoming, nullptr);
        fs::remove(incoming + "-wal");
        fs::remove(incoming + "-shm");
        auto lock = std::make_unique<test::StoreLock>(incoming, true);
        fs::rename(incoming, store);
        return lock;
    }
};

} // namespace

// Another program holds the store while the user adds sessions: on the
// store in use, or on a locked store renamed over it. The saves wait for
// nothing, and once the lock ends the store holds every session without
// the user doing anything more.
TEST(AppLaunch, SessionsAddedWhileAnotherProgramHoldsTheStoreAreSavedOnceItLetsGo) {
    for (const bool renamedOver : {false, true}) {
        SCOPED_TRACE(renamedOver ? "a locked store renamed over it" : "the store itself");
        AppWithOneSession started;
        ASSERT_TRUE(started.started());
        const std::string& store = started.store;
        const std::string& log = started.log;
        test::AppProcess& app = *started.app;

        const auto lock = started.holdStore(renamedOver);
        ASSERT_TRUE(lock->locked());
        if (renamedOver) {
            ASSERT_TRUE(started.logged("Failed to start a new session store"))
                << test::readFile(log);
        }
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+t"));
        ASSERT_TRUE(started.logged("Failed to save new session")) << test::readFile(log);
        EXPECT_EQ(test::storedSessions(store), renamedOver ? -1 : 1);
        lock->release();
        EXPECT_TRUE(test::waitFor([&] { return test::storedSessions(store) == 3; }))
            << "the sessions never reached the store; it holds " << test::storedSessions(store);
        EXPECT_TRUE(app.running());
    }
}

// The app ends while a save waits for another program's lock. Closed by
// the user, the window says why and stays until the save works, then goes
// by itself, or goes at once when the user chooses to; Cancel keeps it.
// Ended by SIGTERM, it saves as at every close; the same question shows
// while the store is held, and a second SIGTERM ends it without the
// sessions, which the log says. A locked store renamed over ours is told
// as the lock it is, naming the store as the notices do.
TEST(AppLaunch, TheAppEndsOnlyOnceItsSessionsAreSavedOrTheUserLetsThemGo) {
    enum class End { quitThenLockEnds, quitCancelThenCloseAnyway, signalThenLockEnds, twoSignals };
    struct Case {
        const char* name;
        End end;
        int stored;
        bool renamedOver = false;
    };
    const std::vector<Case> cases = {
        {"Quit, then the lock ends", End::quitThenLockEnds, 2},
        {"Quit, Cancel, then Close Anyway", End::quitCancelThenCloseAnyway, 1},
        {"SIGTERM, then the lock ends", End::signalThenLockEnds, 2},
        {"SIGTERM twice", End::twoSignals, 1},
        {"a locked store renamed over it, Quit, then the lock ends", End::quitThenLockEnds, 2,
         true},
    };
    const char* title = "Sessions Not Saved";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppWithOneSession started;
        ASSERT_TRUE(started.started());
        const std::string& store = started.store;
        const std::string& log = started.log;
        test::AppProcess& app = *started.app;
        const auto held = started.holdStore(c.renamedOver);
        ASSERT_TRUE(held->locked());
        test::StoreLock& lock = *held;
        ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+t"));
        ASSERT_TRUE(started.logged("Failed to save new session")) << test::readFile(log);
        const bool bySignal = c.end == End::signalThenLockEnds || c.end == End::twoSignals;
        if (bySignal)
            kill(app.pid(), SIGTERM);
        else
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
        ASSERT_TRUE(test::waitFor([&] { return test::hasWindow(title); }))
            << "nothing said the sessions could not be saved\n"
            << test::readFile(log);
        EXPECT_TRUE(app.running());
        EXPECT_NE(test::readFile(log).find(
                      "before the window closes, trying again: "
                      "~/.local/share/dev.vantorel/vantorel.store is in use by another program"),
                  std::string::npos)
            << test::readFile(log);
        switch (c.end) {
        case End::quitThenLockEnds:
        case End::signalThenLockEnds:
            lock.release();
            break;
        case End::quitCancelThenCloseAnyway: {
            ASSERT_TRUE(test::pressKeys(title, "Escape"));
            ASSERT_TRUE(test::waitFor([&] { return !test::hasWindow(title); }));
            EXPECT_TRUE(app.running()) << "Cancel keeps the window";
            EXPECT_TRUE(test::hasWindow("Vantorel"));
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
            ASSERT_TRUE(test::waitFor([&] { return test::hasWindow(title); }));
            // Cancel holds the keyboard: Tab moves to the button beside it.
            ASSERT_TRUE(test::pressKeys(title, "Tab space"));
            break;
        }
        case End::twoSignals:
            kill(app.pid(), SIGTERM);
            break;
        }
        EXPECT_TRUE(test::waitFor([&] { return !app.running(); })) << "the app did not end";
        lock.release();
        EXPECT_EQ(test::storedSessions(store), c.stored);
        const std::string said = test::readFile(log);
        if (c.stored == 1) {
            EXPECT_NE(said.find("Window closed without the sessions saved"), std::string::npos)
                << said;
        }
    }
}

// `vantorel` with paths that cannot be documents beside one that can: the
// window is told once which paths could not open, and why,
// each named as the window shows it (a control character as its code, never
// the byte). A second launch naming /dev/zero hands it to the running window,
// which tells that too.
TEST(AppLaunch, PathsRefusedOnTheCommandLineAreToldByName) {
    const std::string home = test::makeTempDir("vantorel-ui-home");
    test::writeFile(home + "/.local/share/dev.vantorel/user-defaults.ini",
                    "[Defaults]\nalphaDisclaimerAccepted=true\n");
    test::writeFile(home + "/notes.md", "# notes\n");
    fs::create_directories(home + "/project");
    ASSERT_EQ(::mkfifo((home + "/pipe").c_str(), 0600), 0);
    test::writeFile(home + "/esc\x1b]0;owned\x07.md", "# not opened\n");
    const std::string log = home + "/app.log";
    {
        test::AppProcess app(VANTOREL_EXECUTABLE, home,
                             {home + "/notes.md", home + "/project", "/dev/zero", home + "/pipe",
                              home + "/missing.md", home + "/esc\x1b]0;owned\x07.md"},
                             log);
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); }));
        const std::string told =
            "Could not open 5 paths: ~/project is a folder; /dev/zero is not a file; ~/pipe is "
            "not a file; ~/missing.md does not exist; ~/esc<U+001B>]0;owned<U+0007>.md has "
            "control characters in its name.";
        ASSERT_TRUE(test::waitFor([&] {
            return test::readFile(log).find(told) != std::string::npos;
        })) << test::readFile(log);

        test::AppProcess second(VANTOREL_EXECUTABLE, home, {"/dev/zero"}, home + "/second.log");
        EXPECT_TRUE(test::waitFor([&] { return !second.running(); }))
            << "the second launch did not hand over";
        EXPECT_TRUE(test::waitFor([&] {
            return test::readFile(log).find("Could not open /dev/zero: it is not a file.") !=
                   std::string::npos;
        })) << test::readFile(log);
        EXPECT_TRUE(app.running());
        const std::string said = test::readFile(log);
        EXPECT_EQ(occurrences(said, told), 1u) << said;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << "a raw escape reached the log";
    }
    test::removeTree(home);
}

namespace {

// The notice strip's warning sign in a shot of the window: the one shape of
// an icon's size in the warning colour near the window's top (the strip's
// border, in the same colour, is far larger).
std::optional<test::Box> noticeSign(const test::Pixels& shot) {
    const auto warning = [](const test::Pixels& p, int x, int y) {
        return std::abs(p.red(x, y) - 0xe8) < 40 && std::abs(p.green(x, y) - 0xa2) < 40 &&
               std::abs(p.blue(x, y) - 0x4a) < 50;
    };
    for (const auto& box : test::shapes(shot, {0, 0, -1, shot.height / 3}, warning))
        if (box.width() >= 8 && box.width() <= 32 && box.height() >= 8 && box.height() <= 32)
            return box;
    return std::nullopt;
}

// What the X server's primary selection holds, read as another program
// pastes it with the middle button.
std::string primarySelection() {
    test::initGtk();
    std::optional<std::string> got;
    gdk_clipboard_read_text_async(
        gdk_display_get_primary_clipboard(gdk_display_get_default()), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            *static_cast<std::optional<std::string>*>(data) = text ? text : "";
            g_free(text);
        },
        &got);
    test::runLoopUntil([&] { return got.has_value(); });
    return got.value_or("");
}

} // namespace

// `vantorel` with thirty missing paths, then eight handed to the running
// window, the last with a name of 300 characters: every path is named with
// why, in the window's notice and the log alike. The window shortens the
// long name in its middle, its start, its end and its reason kept, as the
// line a person selects there and pastes elsewhere reads; the log holds it
// whole, as it is searched for.
TEST(AppLaunch, EveryRefusedPathIsNamedHoweverManyOrLong) {
    const std::string home = test::makeTempDir("vantorel-ui-home");
    test::writeFile(home + "/.local/share/dev.vantorel/user-defaults.ini",
                    "[Defaults]\nalphaDisclaimerAccepted=true\n");
    auto missing = [&](int i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        return "/missing-folder-number-" + n + "/some-document-" + n + ".md";
    };
    std::vector<std::string> thirty;
    std::string told = "Could not open 30 paths: ";
    for (int i = 1; i <= 30; ++i) {
        thirty.push_back(home + missing(i));
        told += "~" + missing(i) + " does not exist" + (i < 30 ? "; " : ".");
    }
    const std::string log = home + "/app.log";
    {
        test::AppProcess app(VANTOREL_EXECUTABLE, home, thirty, log);
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); }));
        EXPECT_TRUE(test::waitFor([&] {
            return test::readFile(log).find(told) != std::string::npos;
        })) << test::readFile(log);

        const std::string longName =
            "/" + std::string(140, 'a') + "/" + std::string(140, 'z') + "-the-end-of-the-name.md";
        std::vector<std::string> eight(thirty.begin(), thirty.begin() + 7);
        eight.push_back(home + longName);
        test::AppProcess second(VANTOREL_EXECUTABLE, home, eight, home + "/second.log");
        EXPECT_TRUE(test::waitFor([&] { return !second.running(); }))
            << "the second launch did not hand over";
        const std::string told8 = "Could not open 8 paths: ";
        const std::string whole =
            "~" + missing(7) + " does not exist; ~" + longName + " does not exist.";
        EXPECT_TRUE(test::waitFor([&] {
            const std::string said = test::readFile(log);
            const auto at = said.find(told8);
            return at != std::string::npos && said.find(whole, at) != std::string::npos;
        })) << test::readFile(log);
        EXPECT_TRUE(app.running());

        const std::string start = "~" + missing(7) + " does not exist; ~/" + std::string(97, 'a');
        const std::string end =
            "\u2026" + std::string(77, 'z') + "-the-end-of-the-name.md does not exist.";
        const std::string window = test::windowTitled("Vantorel");
        ASSERT_TRUE(test::focusWindow(window));
        std::optional<test::Box> sign;
        ASSERT_TRUE(test::waitFor([&] {
            return (sign = noticeSign(test::grab(window, home + "/shot.png"))).has_value();
        })) << "no notice strip drawn";
        // The newest line stands first, level with the sign; three clicks
        // select all of it.
        test::capture("xdotool mousemove --window " + window + " " +
                      std::to_string(sign->right + 40) + " " + std::to_string(sign->middleY()) +
                      " click --repeat 3 --delay 80 1");
        std::string selected;
        EXPECT_TRUE(test::waitFor([&] {
            selected = primarySelection();
            return selected.rfind(told8, 0) == 0;
        })) << "the newest line was not selected: "
            << selected;
        EXPECT_NE(selected.find(start + "\u2026"), std::string::npos) << selected;
        EXPECT_TRUE(selected.ends_with(end)) << selected;
        EXPECT_EQ(selected.find(std::string(98, 'a')), std::string::npos) << selected;
    }
    test::removeTree(home);
}

// The data folder is a read-only mount when the app starts, with the log
// of a writer that was killed beside the store, or with the store alone as
// Quit leaves it; the stored sessions show either way. Save All Sessions and two
// new sessions are told as not saved, never as saved; once the mount is
// lifted the next try stores every session and says so once, and Quit
// ends the app at once.
TEST(AppLaunch, AStoreOnAReadOnlyMountTakesTheSessionsOnceItCanBeWritten) {
    for (const bool killedWriter : {true, false}) {
        SCOPED_TRACE(killedWriter ? "left by a killed writer" : "closed by Quit");
        const std::string home = test::makeTempDir("vantorel-ui-home");
        const std::string support = home + "/.local/share/dev.vantorel";
        const std::string store = support + "/vantorel.store";
        test::writeFile(support + "/user-defaults.ini",
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        if (!test::readOnlyFoldersAvailable(support))
            GTEST_SKIP() << "this machine offers no mount namespace to make a folder read-only in";
        // A user who ran it before: its files are there.
        {
            test::AppProcess first(VANTOREL_EXECUTABLE, home);
            ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); }));
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
            ASSERT_TRUE(test::waitFor([&] { return !first.running(); }));
        }
        ASSERT_EQ(test::storedSessions(store), 1);
        if (killedWriter) {
            const pid_t writer = fork();
            if (writer == 0) {
                auto open = SessionStore::openFile(store, nullptr);
                auto sessions = *open->fetchAll();
                sessions.emplace_back("only in the log", home, "/bin/sh", 1);
                sessions.back().id = "written-by-a-killed-writer";
                _exit(open->saveAll(sessions) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            ASSERT_TRUE(fs::exists(store + "-wal"));
        } else {
            // The count above read it as others do, leaving SQLite's files
            // beside it; a writer's last close takes them away, as Quit did.
            sqlite3* db = nullptr;
            sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(db, "SELECT count(*) FROM TerminalSession", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ASSERT_FALSE(fs::exists(store + "-wal") || fs::exists(store + "-shm"));
        }
        const int stored = killedWriter ? 2 : 1;

        const std::string log = home + "/app.log";
        test::AppProcess app(VANTOREL_EXECUTABLE, home, {}, log, support);
        const auto logged = [&](const std::string& text) {
            return test::waitFor(
                [&] { return test::readFile(log).find(text) != std::string::npos; });
        };
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); }))
            << test::readFile(log);
        const std::string readOnly = "~/.local/share/dev.vantorel/vantorel.store is read-only";
        ASSERT_TRUE(logged("Session store is read-only")) << test::readFile(log);
        ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+alt+s"));
        EXPECT_TRUE(logged("Failed to save sessions: " + readOnly)) << test::readFile(log);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+t"));
        EXPECT_TRUE(logged("Failed to save new session: " + readOnly)) << test::readFile(log);
        EXPECT_EQ(test::storedSessions(store), stored);
        std::string said = test::readFile(log);
        EXPECT_EQ(said.find("All sessions saved"), std::string::npos) << said;
        EXPECT_EQ(said.find("saved again"), std::string::npos) << said;

        ASSERT_TRUE(test::liftReadOnlyFolderOf(app.pid(), support));
        EXPECT_TRUE(test::waitFor([&] { return test::storedSessions(store) == stored + 2; }))
            << "the sessions never reached the store; it holds " << test::storedSessions(store);
        EXPECT_TRUE(logged("Sessions are saved again.")) << test::readFile(log);
        ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
        EXPECT_TRUE(test::waitFor([&] { return !app.running(); })) << "Quit did not end the app";
        EXPECT_FALSE(test::hasWindow("Sessions Not Saved"));
        said = test::readFile(log);
        EXPECT_EQ(occurrences(said, "Sessions are saved again."), 1u) << said;
        EXPECT_EQ(test::storedSessions(store), stored + 2);
        test::removeTree(home);
    }
}

namespace {

// The store of a user who ran the app before: its files are there, its one
// session works in ~/development.
void runOnceAndQuit(const std::string& home) {
    fs::create_directories(home + "/development");
    test::writeFile(home + "/.local/share/dev.vantorel/user-defaults.ini",
                    "[Defaults]\nalphaDisclaimerAccepted=true\n");
    test::AppProcess first(VANTOREL_EXECUTABLE, home);
    ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); }));
    ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
    ASSERT_TRUE(test::waitFor([&] { return !first.running(); }));
}

// The window's own close button, at its top right corner, clicked with the
// pointer.
bool clickCloseButton() {
    const std::string window = test::windowTitled("Vantorel");
    if (window.empty() || !test::focusWindow(window))
        return false;
    std::istringstream geometry(
        test::capture("xdotool getwindowgeometry --shell " + window + " | grep -E 'WIDTH|HEIGHT'"));
    int width = 0, height = 0;
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("WIDTH=", 0) == 0)
            width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0)
            height = std::stoi(line.substr(7));
    }
    return width > 100 && height > 100 &&
           test::clickWindowAt(window, (width - 26.0) / width, 18.0 / height);
}

// Programs in folder come first for every process started meanwhile.
class ProgramsFirst {
  public:
    explicit ProgramsFirst(const std::string& folder) {
        const char* path = std::getenv("PATH");
        saved_ = path ? path : "";
        setenv("PATH", (folder + ":" + saved_).c_str(), 1);
    }
    ~ProgramsFirst() { setenv("PATH", saved_.c_str(), 1); }
    ProgramsFirst(const ProgramsFirst&) = delete;
    ProgramsFirst& operator=(const ProgramsFirst&) = delete;

  private:
    std::string saved_;
};

} // namespace

// As a normal user, whom file permissions bind: the store file's mode
// forbids writing it while the app runs, so the session added then cannot
// be saved; once the mode allows it again the store takes the session with
// no input, the window says so, and Quit ends the app at once.
TEST(AppLaunch, AStoreFileMadeWritableAgainTakesTheSessions) {
    const std::string home = test::makeTempDir("vantorel-ui-home");
    const std::string store = home + "/.local/share/dev.vantorel/vantorel.store";
    runOnceAndQuit(home);
    ASSERT_EQ(test::storedSessions(store), 1);
    ASSERT_EQ(chmod(store.c_str(), 0444), 0);
    const std::string log = home + "/app.log";
    test::AppProcess app(VANTOREL_EXECUTABLE, home, {}, log, {}, true);
    const auto logged = [&](const std::string& text) {
        return test::waitFor([&] { return test::readFile(log).find(text) != std::string::npos; });
    };
    ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); })) << test::readFile(log);
    ASSERT_TRUE(logged("Session store is read-only")) << test::readFile(log);
    ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+t"));
    ASSERT_TRUE(logged("Failed to save new session: ~/.local/share/dev.vantorel/vantorel.store "
                       "is read-only"))
        << test::readFile(log);

    ASSERT_EQ(chmod(store.c_str(), 0644), 0);
    EXPECT_TRUE(test::waitFor([&] { return test::storedSessions(store) == 2; }))
        << "the session never reached the store: " << test::readFile(log);
    EXPECT_TRUE(logged("Sessions are saved again.")) << test::readFile(log);
    ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
    EXPECT_TRUE(test::waitFor([&] { return !app.running(); })) << "Quit did not end the app";
    EXPECT_FALSE(test::hasWindow("Sessions Not Saved"));
    EXPECT_EQ(test::readFile(log).find("readonly database"), std::string::npos)
        << test::readFile(log);
    test::removeTree(home);
}

// The data folder is a read-only mount and the user changes nothing: the
// system's end signal, Quit and the window's close button each end the app
// at once, since every session stands in the store as the window shows it.
// Each lands while the clear typed into the first tab still runs (made slow
// here): that is no command of the user's to ask about. A session added
// first would be lost: then Quit asks, and names only that.
TEST(AppLaunch, AStoreThatCannotBeWrittenAsksOnlyWhenSomethingWouldBeLost) {
    const std::string home = test::makeTempDir("vantorel-ui-home");
    const std::string support = home + "/.local/share/dev.vantorel";
    runOnceAndQuit(home);
    if (!test::readOnlyFoldersAvailable(support))
        GTEST_SKIP() << "this machine offers no mount namespace to make a folder read-only in";
    const std::string clearRan = home + "/clear-ran";
    const std::string slowClear = home + "/bin/clear";
    test::writeFile(slowClear, "#!/bin/sh\n: > \"$HOME/clear-ran\"\nsleep 15\n");
    ASSERT_EQ(chmod(slowClear.c_str(), 0755), 0);
    const ProgramsFirst programs(home + "/bin");
    enum class End { signal, quit, closeButton, quitAfterANewSession };
    for (const End end : {End::signal, End::quit, End::closeButton, End::quitAfterANewSession}) {
        SCOPED_TRACE(static_cast<int>(end));
        const std::string log = home + "/app.log";
        fs::remove(clearRan);
        test::AppProcess app(VANTOREL_EXECUTABLE, home, {}, log, support);
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); }))
            << test::readFile(log);
        ASSERT_TRUE(test::waitFor([&] {
            return test::readFile(log).find("Session store is read-only") != std::string::npos;
        })) << test::readFile(log);
        ASSERT_TRUE(test::waitFor([&] { return fs::exists(clearRan); }));
        switch (end) {
        case End::signal:
            kill(app.pid(), SIGTERM);
            break;
        case End::quit:
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
            break;
        case End::closeButton:
            // Just after the window maps, GTK may not take a click yet; a
            // person whose click did nothing clicks again. A question would
            // stop the retries.
            for (int click = 0;
                 click < 5 && app.running() && !test::hasWindow("Sessions Not Saved"); ++click) {
                ASSERT_TRUE(clickCloseButton());
                test::waitFor([&] { return !app.running(); }, std::chrono::seconds(3));
            }
            break;
        case End::quitAfterANewSession:
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+t"));
            ASSERT_TRUE(test::waitFor([&] {
                return test::readFile(log).find("Failed to save new session") != std::string::npos;
            }));
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
            break;
        }
        if (end != End::quitAfterANewSession) {
            EXPECT_TRUE(test::waitFor([&] { return !app.running(); }, std::chrono::seconds(20)))
                << "the app asked although nothing would be lost: " << test::readFile(log);
            EXPECT_EQ(test::readFile(log).find("Asked \""), std::string::npos)
                << test::readFile(log);
            continue;
        }
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Sessions Not Saved"); }))
            << test::readFile(log);
        EXPECT_TRUE(app.running());
        const std::string said = test::readFile(log);
        EXPECT_NE(said.find("Closing it now loses 1 session opened since the last save."),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("Close Window?"), std::string::npos) << said;
        EXPECT_EQ(said.find("still running"), std::string::npos) << said;
        // Asked by the system, then asked again, the app ends without them.
        kill(app.pid(), SIGTERM);
        ASSERT_TRUE(test::waitFor([&] {
            return test::readFile(log).find("Asked to end by SIGTERM") != std::string::npos;
        }));
        kill(app.pid(), SIGTERM);
        EXPECT_TRUE(test::waitFor([&] { return !app.running(); })) << test::readFile(log);
    }
    EXPECT_EQ(test::storedSessions(support + "/vantorel.store"), 1);
    test::removeTree(home);
}
