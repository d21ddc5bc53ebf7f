// The store while it is open: another program removes or replaces its
// file, or makes its folder read-only, between saves and during them.
#include "SessionStoreTestSupport.h"
#include "core/SessionStore.h"
#include "core/UserNotices.h"
#include "platform/SupportPaths.h"
#include "support/LogCapture.h"
#include "support/StoreFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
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

// The name what replaced the store was moved aside under; empty when
// nothing was. The old store's log moved aside alone is not such a name.
std::string asideName(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.rfind("vantorel.store.damaged-", 0) == 0 && !name.ends_with("-wal") &&
            !name.ends_with("-shm") && !name.ends_with("-journal"))
            return name;
    }
    return {};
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

namespace {

// A file moved aside and what stands beside it under its own name, copied
// to a folder of their own and opened there as any program would open it:
// its tables and rows, or why it could not be read.
std::string asReadAfterwards(const std::string& folder, const std::string& name) {
    const std::string copy = test::makeTempDir("vantorel-aside-copy");
    for (const std::string suffix : {"", "-wal", "-shm", "-journal"})
        if (fs::exists(folder + "/" + name + suffix))
            fs::copy(folder + "/" + name + suffix, copy + "/" + name + suffix);
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2((copy + "/" + name).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        auto rows = [&](const std::string& sql) {
            std::string text;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                return std::string("error: ") + sqlite3_errmsg(db);
            while (sqlite3_step(st) == SQLITE_ROW)
                text +=
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ";";
            sqlite3_finalize(st);
            return text;
        };
        out = "tables " + rows("SELECT name FROM sqlite_master WHERE type = 'table'");
        if (out.find("keep") != std::string::npos)
            out += " rows " + rows("SELECT body FROM keep");
        out += " check " + rows("PRAGMA integrity_check");
    }
    sqlite3_close(db);
    test::removeTree(copy);
    return out;
}

} // namespace

// Another program puts something in the store's place while our log holds
// writes not yet folded into the store. What is moved aside reads
// afterwards exactly as it stood: our old log goes under a name of its own,
// never beside a file SQLite would pair it with.
TEST(SessionStore, WhatIsMovedAsideReadsAsItStood) {
    struct Case {
        const char* name;
        std::function<void(const std::string& incoming)> make;
        std::string readsAs; // a copy of what was moved aside, opened
    };
    const std::vector<Case> cases = {
        {"another program's database",
         [](const std::string& incoming) {
             sqlite3* db = nullptr;
             sqlite3_open(incoming.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE keep (body TEXT); INSERT INTO keep VALUES ('theirs')",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "tables keep; rows theirs; check ok;"},
        {"a damaged file",
         [](const std::string& incoming) {
             test::writeFile(incoming,
                             std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'));
         },
         "tables error: file is not a database check error: file is not a database"},
        {"a folder", [](const std::string& incoming) { fs::create_directory(incoming); }, ""},
        // Empty, it is a store SQLite can start: used in place, nothing moved.
        {"a 0-byte file", [](const std::string& incoming) { test::writeFile(incoming, ""); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const std::string folder = SupportPaths::supportFolder();
        const std::string path = SupportPaths::storePath();
        auto store = SessionStore::openAtStartup(kStartTime);
        auto sessions = numberedSessions(1);
        for (int i = 1; i < 4; ++i) {
            sessions.emplace_back("open " + std::to_string(i), "/tmp", "/bin/sh", i);
            ASSERT_TRUE(store->saveAll(sessions).ok());
        }
        ASSERT_GT(fs::file_size(path + "-wal"), 0u) << "the log holds writes not yet folded in";

        c.make(path + ".incoming");
        std::map<std::string, std::string> incoming;
        if (fs::is_regular_file(path + ".incoming"))
            incoming[""] = test::readFile(path + ".incoming");
        // Only a file can be renamed over a file.
        if (fs::is_directory(path + ".incoming"))
            fs::remove(path);
        fs::rename(path + ".incoming", path);
        sessions.emplace_back("open 4", "/tmp", "/bin/sh", 4);
        ASSERT_TRUE(store->saveAll(sessions).ok());
        store.reset();

        // Each name things went under, with the suffixes standing there.
        std::map<std::string, std::set<std::string>> asides;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename();
            if (name.rfind("vantorel.store.damaged-", 0) != 0)
                continue;
            std::string suffix;
            for (const std::string s : {"-wal", "-shm", "-journal"})
                if (name.ends_with(s)) {
                    suffix = s;
                    name.resize(name.size() - s.size());
                }
            asides[name].insert(suffix);
        }
        int moved = 0;
        for (const auto& [name, suffixes] : asides) {
            if (!suffixes.count("")) {
                // Our old log and index alone: nothing to be read with.
                EXPECT_TRUE(suffixes.count("-wal")) << name;
                continue;
            }
            ++moved;
            EXPECT_EQ(suffixes, std::set<std::string>{""}) << name << ": a log beside it";
            if (fs::is_directory(folder + "/" + name))
                continue;
            EXPECT_TRUE(test::readFile(folder + "/" + name) == incoming[""]) << name;
            EXPECT_EQ(asReadAfterwards(folder, name), c.readsAs) << name;
        }
        EXPECT_EQ(moved, c.readsAs.empty() && std::string(c.name) != "a folder" ? 0 : 1);
        auto next = SessionStore::openAtStartup(kStartTime + 60);
        EXPECT_EQ(next->fetchAll()->size(), sessions.size());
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

// The store file's mode forbids writing it (the folder allows it) while the
// app runs, then allows it again. Read meanwhile, SQLite left the store's
// log and index beside it with the store's read-only mode; once the store
// can be written again the next save takes every session, whether the
// change comes while the app runs or before its next start.
TEST(SessionStore, AStoreFileMadeWritableAgainTakesTheSessions) {
    struct Case {
        const char* name;
        bool restarted;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"made writable meanwhile", false,
         "once writable: saved\ntold: Sessions are saved again.\n3 stored"},
        {"made writable before the next start", true, "no notice\nonce writable: saved\n3 stored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const std::string path = SupportPaths::storePath();
        SupportPaths::ensureSupportFolder();
        writeStore(path, 2);
        chmod(path.c_str(), 0444);
        const std::string report = withoutPermissionOverride([&] {
            postedNotices();
            auto said = [](const Result<void>& saved) {
                return saved ? "saved" : textOnScreen(saved.error());
            };
            auto store = SessionStore::openAtStartup(kStartTime);
            std::string out = store->isReadOnly() ? "read-only\n" : "writable\n";
            auto sessions = *store->fetchAll();
            sessions.emplace_back("new", "/tmp", "/bin/sh", 0);
            out += "while read-only: " + said(store->saveAll(sessions)) + "\n";
            postedNotices();
            if (c.restarted) {
                store.reset();
                chmod(path.c_str(), 0644);
                store = SessionStore::openAtStartup(kStartTime);
                out += onScreen(store->takeStartupNotice()).value_or("no notice") + "\n";
            } else {
                chmod(path.c_str(), 0644);
            }
            out += "once writable: " + said(store->saveAll(sessions)) + "\n";
            for (const auto& notice : postedNotices())
                out += "told: " + notice + "\n";
            store.reset();
            return out + std::to_string(test::storedSessions(path)) + " stored";
        });
        EXPECT_EQ(report, "read-only\nwhile read-only: " + shown(kShownStore) + " is read-only\n" +
                              c.report);
    }
}

// Two instances sharing the home read the store while its mode forbade
// writing; it is made writable, and both save at that moment, each giving
// the log and index the store's mode again while the other writes through
// them. Neither loses a session, and the store stays sound.
TEST(SessionStore, TwoInstancesTakingAStoreMadeWritableAgainLoseNothing) {
    test::TempHome home;
    const std::string path = SupportPaths::storePath();
    SupportPaths::ensureSupportFolder();
    writeStore(path, 2);
    chmod(path.c_str(), 0444);
    const std::string report = withoutPermissionOverride([&] {
        // Each instance saves until it gets through, as its retries do.
        const auto saveUntilDone = [](SessionStore& store,
                                      const std::vector<TerminalSession>& sessions) {
            for (int i = 0; i < 5000; ++i) {
                if (store.saveAll(sessions, SessionStore::WhenBusy::keepQuiet))
                    return true;
                usleep(1000);
            }
            return false;
        };
        // The other instance is its own process, forked before either
        // opens the store: nothing of SQLite's is shared between them.
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0)
            return std::string("no pipe");
        const pid_t other = fork();
        if (other == 0) {
            auto store = SessionStore::openAtStartup(kStartTime);
            auto sessions = *store->fetchAll();
            sessions.emplace_back("theirs", "/tmp", "/bin/sh", 0);
            sessions.back().id = "their-session";
            const bool refused = !store->saveAll(sessions);
            (void)!write(ready[1], "r", 1);
            char start = 0;
            (void)!read(go[0], &start, 1);
            _exit(refused && saveUntilDone(*store, sessions) ? 0 : 1);
        }
        auto store = SessionStore::openAtStartup(kStartTime);
        auto sessions = *store->fetchAll();
        sessions.emplace_back("ours", "/tmp", "/bin/sh", 0);
        sessions.back().id = "our-session";
        std::string out = store->saveAll(sessions) ? "saved while read-only\n" : "refused\n";
        char readyByte = 0;
        (void)!read(ready[0], &readyByte, 1);
        chmod(path.c_str(), 0644);
        (void)!write(go[1], "g", 1);
        out += saveUntilDone(*store, sessions) ? "ours saved\n" : "ours never saved\n";
        int status = 0;
        waitpid(other, &status, 0);
        out += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "theirs saved\n"
                                                             : "theirs never saved\n";
        store.reset();
        return out;
    });
    EXPECT_EQ(report, "refused\nours saved\ntheirs saved\n");
    EXPECT_EQ(test::storedSessions(path), 4);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string found;
    sqlite3_exec(
        db,
        "SELECT name FROM TerminalSession WHERE id IN ('our-session', 'their-session') "
        "ORDER BY name; PRAGMA integrity_check",
        [](void* text, int, char** values, char**) {
            *static_cast<std::string*>(text) += std::string(values[0] ? values[0] : "") + ";";
            return 0;
        },
        &found, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(found, "ours;theirs;ok;");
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
