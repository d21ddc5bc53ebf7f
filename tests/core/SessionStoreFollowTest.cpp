// The store while it is open: another program removes or replaces its
// file, or makes its folder read-only, between saves and during them.
#include "SessionStoreTestSupport.h"
#include "core/SessionStore.h"
#include "core/UserNotices.h"
#include "platform/SupportPaths.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantorel;
using namespace vantorel::test::store;

namespace {

std::vector<TerminalSession> numberedSessions(int count) {
    std::vector<TerminalSession> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back("open " + std::to_string(i), "/tmp", "/bin/sh", i);
    return out;
}

// The notices posted since the last call.
std::vector<std::string> postedNotices() {
    return UserNotices::shared().take();
}

// Puts a file in the store's place the way other programs do: written
// beside it, then renamed over it.
void renameOver(const std::string& path, const std::string& bytes) {
    test::writeFile(path + ".incoming", bytes);
    fs::rename(path + ".incoming", path);
}

// The name the first thing moved aside in the folder went under, without
// a sidecar's suffix; empty when nothing was.
std::string asideName(const std::string& folder) {
    std::string found;
    for (const auto& [name, bytes] : snapshot(folder)) {
        if (name.rfind("vantorel.store.damaged-", 0) != 0)
            continue;
        std::string base = name;
        for (const std::string suffix : {"-wal", "-shm", "-journal"})
            if (base.ends_with(suffix))
                base = name.substr(0, name.size() - suffix.size());
        if (found.empty() || base.size() < found.size())
            found = base;
    }
    return found;
}

void writeForeignDatabase(const std::string& path) {
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('theirs')", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

// SQLite writes on into the file it opened whatever the path names now, so
// a store deleted or replaced while open would take every later save with
// it. The store notices before it saves, takes what stands at the path as
// start-up would, and writes every session into the store there; the user
// is told once, and the next start finds them all.
TEST(SessionStore, AStoreRemovedOrReplacedWhileOpenGetsEverySessionAgain) {
    const std::string garbage = std::string(100 * 1024, 'G');
    // Stands for the name the replacement went under.
    const std::string aside = "ASIDE";
    struct Case {
        const char* name;
        std::function<void(const std::string& store)> act;
        std::string notice;
        size_t sessionsAfter; // of the six this run has open
    };
    const std::vector<Case> cases = {
        {"removed", [](const std::string& store) { fs::remove(store); },
         "The session store " + shown(kShownStore) +
             " was removed while the app ran. The open sessions were saved into a new store.",
         6},
        {"removed with its sidecars",
         [](const std::string& store) {
             for (const char* suffix : {"", "-wal", "-shm"})
                 fs::remove(store + suffix);
         },
         "The session store " + shown(kShownStore) +
             " was removed while the app ran. The open sessions were saved into a new store.",
         6},
        {"replaced by garbage", [&](const std::string& store) { renameOver(store, garbage); },
         "The session store " + shown(kShownStore) +
             " was replaced while the app ran. What replaced it was moved to " + shown(aside) +
             ", and the open sessions were saved into a new store.",
         6},
        {"replaced by another program's database",
         [](const std::string& store) {
             writeForeignDatabase(store + ".incoming");
             fs::rename(store + ".incoming", store);
         },
         "The session store " + shown(kShownStore) +
             " was replaced while the app ran. What replaced it was moved to " + shown(aside) +
             ", and the open sessions were saved into a new store.",
         6},
        // A copy of the store put back (or one another instance started):
        // it is a store of ours, so the open sessions join its own.
        {"replaced by a store of ours",
         [](const std::string& store) {
             writeStore(store + ".incoming", 3);
             fs::rename(store + ".incoming", store);
         },
         "The session store " + shown(kShownStore) +
             " was replaced while the app ran. The open sessions were saved into the store now "
             "in its place.",
         6 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const std::string folder = SupportPaths::supportFolder();
        const std::string path = SupportPaths::storePath();
        auto store = SessionStore::openAtStartup(kStartTime);
        ASSERT_EQ(store->kind(), SessionStore::Kind::File);
        auto sessions = numberedSessions(2);
        ASSERT_TRUE(store->saveAll(sessions).ok());
        ASSERT_TRUE(fs::exists(path + "-wal"));
        postedNotices();

        c.act(path);
        std::string replacedBy;
        if (fs::is_regular_file(path))
            replacedBy = test::readFile(path);
        EXPECT_FALSE(store->holdsItsPath());
        // Four more sessions, each saved as it comes.
        test::LogCapture logs;
        for (int i = 2; i < 6; ++i) {
            sessions.emplace_back("open " + std::to_string(i), "/tmp", "/bin/sh", i);
            ASSERT_TRUE(store->saveAll(sessions).ok());
        }
        EXPECT_TRUE(store->holdsItsPath());
        const std::string movedTo = asideName(folder);
        std::string notice = c.notice;
        if (auto at = notice.find(shown(aside)); at != std::string::npos)
            notice.replace(at, shown(aside).size(), shown(kShownFolder + "/" + movedTo));
        EXPECT_EQ(postedNotices(), std::vector<std::string>{notice}) << "told once";
        if (c.sessionsAfter == 6 && !replacedBy.empty()) {
            EXPECT_TRUE(test::readFile(folder + "/" + movedTo) == replacedBy)
                << "moved aside unchanged";
        }

        store.reset();
        auto next = SessionStore::openAtStartup(kStartTime + 60);
        ASSERT_EQ(next->kind(), SessionStore::Kind::File);
        EXPECT_EQ(next->fetchAll()->size(), c.sessionsAfter);
        EXPECT_EQ(next->takeStartupNotice(), std::nullopt);
        // Nothing that stood at the path was deleted.
        for (const auto& [name, bytes] : snapshot(folder))
            EXPECT_TRUE(name.rfind("vantorel.store", 0) == 0) << name;
    }
}

// The folder made read-only between saves. With the store still at its
// path, SQLite writes on through the files it holds open: every save lands
// and nothing needs telling (the next start says the store file is
// read-only). With the store removed, no new one can be started: that is
// told once, however many saves fail, and once the folder can be written
// again the next save starts one with every session.
TEST(SessionStore, AFolderMadeReadOnlyBetweenSavesIsToldOnceAndLosesNothing) {
    struct Case {
        const char* name;
        bool removeStore;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"store file made read-only too", false,
         "0 failed, 0 logged\nsaved, 0 told\n5\nSessions can't be saved: " + shown(kShownStore) +
             " is read-only."},
        {"store removed", true,
         "3 failed, 2 logged\nSessions can't be saved: the session store " + shown(kShownStore) +
             " was removed while the app ran, and a new one could not be started (its shm file: "
             "Permission denied).\nsaved, 1 told\n5\nno notice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const std::string folder = SupportPaths::supportFolder();
        const std::string path = SupportPaths::storePath();
        const std::string report = withoutPermissionOverride([&] {
            auto store = SessionStore::openAtStartup(kStartTime);
            auto sessions = numberedSessions(2);
            int failed = store->saveAll(sessions).ok() ? 0 : 1;
            postedNotices();
            if (c.removeStore)
                fs::remove(path);
            else
                chmod(path.c_str(), 0444);
            chmod(folder.c_str(), 0555);
            test::LogCapture logs;
            for (int i = 2; i < 5; ++i) {
                sessions.emplace_back("open " + std::to_string(i), "/tmp", "/bin/sh", i);
                failed += store->saveAll(sessions).ok() ? 0 : 1;
            }
            int logged = 0;
            for (const auto& message : logs.messages())
                logged += message.rfind("Session store removed while running: ", 0) == 0 ||
                          message.rfind("Failed to start a new session store: ", 0) == 0;
            std::string out =
                std::to_string(failed) + " failed, " + std::to_string(logged) + " logged\n";
            for (const auto& notice : postedNotices())
                out += notice + "\n";
            chmod(folder.c_str(), 0700);
            out += store->saveAll(sessions).ok() ? "saved" : "not saved";
            out += ", " + std::to_string(postedNotices().size()) + " told\n";
            store.reset();
            auto next = SessionStore::openAtStartup(kStartTime);
            return out + std::to_string(next->fetchAll()->size()) + "\n" +
                   onScreen(next->takeStartupNotice()).value_or("no notice");
        });
        chmod(folder.c_str(), 0700);
        EXPECT_EQ(report, c.report);
    }
}

// Another program's write lock on the store named by its argument, held
// until its input ends; it prints "y" once it holds it.
constexpr const char* kHoldTheStoresLock =
    "import sqlite3, sys\n"
    "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
    "db.execute('BEGIN EXCLUSIVE')\n"
    "print('y', flush=True)\n"
    "sys.stdin.read()\n";

// The store's folder is a read-only mount at start, with the log of a
// writer that was killed beside the store, or with the store alone as a
// clean close leaves it (SQLite cannot open that one as usual: it would
// create its index beside it); later the mount is lifted. The sessions in
// the store are read either way. While
// it holds, no save claims to be made, with or without a changed session.
// A save just after the lift that meets another program's lock is told as
// that lock; the first save that finds the store free opens it again for
// writing, leaves in it exactly the open sessions (one closed meanwhile is
// gone) and says so once.
TEST(SessionStore, AStoreOnAReadOnlyMountClaimsNoSaveAndTakesThemOnceItCanBeWritten) {
    for (const bool killedWriter : {true, false}) {
        SCOPED_TRACE(killedWriter ? "left by a killed writer" : "closed cleanly");
        test::TempHome home;
        const std::string folder = SupportPaths::supportFolder();
        const std::string path = SupportPaths::storePath();
        if (killedWriter) {
            storeLeftByAKilledWriter(2);
            ASSERT_TRUE(fs::exists(path + "-wal") && fs::exists(path + "-shm"));
        } else {
            SupportPaths::ensureSupportFolder();
            writeStore(path, 3);
            ASSERT_FALSE(fs::exists(path + "-wal") || fs::exists(path + "-shm"));
        }
        if (!test::readOnlyFoldersAvailable(folder))
            GTEST_SKIP() << "this machine offers no mount namespace to make a folder read-only in";

        const std::string report = inReadOnlyFolder(folder, [&] {
            postedNotices();
            test::LogCapture logs;
            auto store = SessionStore::openAtStartup(kStartTime);
            auto said = [](const Result<void>& saved) {
                return saved ? "saved" : textOnScreen(saved.error());
            };
            std::string out = store->isReadOnly() ? "read-only\n" : "writable\n";
            out += onScreen(store->takeStartupNotice()).value_or("no notice") + "\n";
            auto sessions = *store->fetchAll();
            out += std::to_string(sessions.size()) + " read\n";
            out += "nothing changed: " + said(store->saveAll(sessions)) + "\n";
            sessions.erase(sessions.begin());
            sessions.emplace_back("new", "/tmp", "/bin/sh", 0);
            // Forked alike, this process and the killed writer draw the same ids.
            sessions.back().id = "a-session-of-this-run";
            out += "one closed, one new: " + said(store->saveAll(sessions)) + "\n";
            for (const auto& notice : postedNotices())
                out += "told: " + notice + "\n";
            out += test::liftReadOnlyFolder(folder) ? "lifted\n" : "still read-only\n";
            {
                // Another program writing at that moment: a lock, not a failure.
                // A program of its own: SQLite in a forked copy of this process
                // would share this connection's read-only index.
                int locked[2], release[2];
                if (pipe2(locked, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0)
                    return std::string("no pipe");
                const pid_t other = fork();
                if (other == 0) {
                    dup2(release[0], 0);
                    dup2(locked[1], 1);
                    execlp("python3", "python3", "-c", kHoldTheStoresLock, path.c_str(), nullptr);
                    _exit(127);
                }
                close(release[0]);
                close(locked[1]);
                char held = 'n';
                (void)!read(locked[0], &held, 1);
                out += held == 'y' ? "locked: " : "not locked: ";
                out += said(store->saveAll(sessions, SessionStore::WhenBusy::keepQuiet)) + "\n";
                // Its pipe closed, the other program lets go.
                close(release[1]);
                close(locked[0]);
                waitpid(other, nullptr, 0);
            }
            out += "next save: " + said(store->saveAll(sessions)) + "\n";
            out += "the one after: " + said(store->saveAll(sessions)) + "\n";
            for (const auto& notice : postedNotices())
                out += "told: " + notice + "\n";
            for (const auto& message : logs.messages())
                if (message.rfind("Session store can be written again: ", 0) == 0)
                    out += "logged: can be written again\n";
            return out;
        });
        EXPECT_EQ(report, "read-only\n"
                          "Sessions can't be saved: " +
                              shown(kShownStore) +
                              " is read-only.\n"
                              "3 read\n"
                              "nothing changed: " +
                              shown(kShownStore) +
                              " is read-only\n"
                              "one closed, one new: " +
                              shown(kShownStore) +
                              " is read-only\n"
                              "lifted\n"
                              "locked: " +
                              shown(kShownStore) +
                              " is in use by another program\n"
                              "next save: saved\n"
                              "the one after: saved\n"
                              "told: Sessions are saved again.\n"
                              "logged: can be written again\n");
        auto next = SessionStore::openAtStartup(kStartTime);
        const auto stored = next->fetchAll();
        ASSERT_TRUE(stored);
        std::vector<std::string> names;
        for (const auto& session : *stored)
            names.push_back(session.name.substr(0, 9));
        EXPECT_EQ(names, killedWriter
                             ? (std::vector<std::string>{"session 1", "only in t", "new"})
                             : (std::vector<std::string>{"session 1", "session 2", "new"}));
    }
}

// Another program replaces and removes the store while sessions are saved
// in the same moments: whatever it leaves, the last save puts every session
// at the path, and nothing it put there is deleted.
TEST(SessionStore, SessionsSurviveAnotherProgramReplacingTheStoreMeanwhile) {
    test::TempHome home;
    const std::string folder = SupportPaths::supportFolder();
    const std::string path = SupportPaths::storePath();
    auto store = SessionStore::openAtStartup();
    std::vector<TerminalSession> sessions;
    ASSERT_TRUE(store->saveAll(sessions).ok());
    const pid_t child = fork();
    if (child == 0) {
        for (int i = 0; i < 40; ++i) {
            if (i % 3 == 2) {
                ::unlink(path.c_str());
            } else if (i % 3 == 1) {
                writeForeignDatabase(path + ".incoming");
                ::rename((path + ".incoming").c_str(), path.c_str());
            } else {
                renameOver(path, "garbage " + std::to_string(i));
            }
            usleep(3000);
        }
        _exit(0);
    }
    for (int i = 0; i < 120; ++i) {
        sessions.emplace_back("open " + std::to_string(i), "/tmp", "/bin/sh", i % 7);
        (void)store->saveAll(sessions);
        usleep(1000);
    }
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(store->saveAll(sessions).ok());
    postedNotices();
    store.reset();
    // The store at the path holds them by itself: no log left from a store
    // that is gone is read over whatever the other program put there.
    EXPECT_EQ(test::readFile(path).rfind(std::string("SQLite format 3\0", 16), 0), 0u);
    EXPECT_FALSE(fs::exists(path + "-wal"));
    auto next = SessionStore::openAtStartup();
    ASSERT_EQ(next->kind(), SessionStore::Kind::File);
    EXPECT_EQ(next->fetchAll()->size(), sessions.size());
    // Whatever moved aside holds what the other program wrote.
    for (const auto& [name, bytes] : snapshot(folder)) {
        if (name.find(".damaged-") == std::string::npos || name.ends_with("-wal") ||
            name.ends_with("-shm"))
            continue;
        EXPECT_TRUE(bytes.rfind("garbage ", 0) == 0 || bytes.rfind("SQLite format 3", 0) == 0)
            << name;
    }
}
