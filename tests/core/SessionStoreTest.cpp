/*
 * Exercises the session store end to end: opening at startup, reading and saving sessions, and
 * what start does when the store file is damaged, foreign, read-only, locked or missing. Each case
 * builds a fresh test::TempHome, so the support folder and store path resolve inside a throwaway
 * home, then opens through SessionStore::openAtStartup and checks its kind, its one-time startup
 * notice and the results of fetchAll and saveAll. Folder snapshots taken before and after each
 * open show which names were moved and that every other file kept its bytes. Forked children stand
 * in for a killed writer or a second process holding a lock.
 */
#include "core/SessionStore.h"
#include "SessionStoreTestSupport.h"
#include "platform/SupportPaths.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sqlite3.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantorel;
using namespace vantorel::test::store;

// Sessions must come back ordered by creation time, not by the order they were saved in, and a
// name full of quotes and SQL text must come back exactly as written.
TEST(SessionStore, RoundTripsRecordsOldestFirst) {
    test::TempHome home;
    auto store = SessionStore::openAtStartup();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->kind(), SessionStore::Kind::File);
    TerminalSession newer("B", "/b", "/bin/sh", 11);
    TerminalSession older("A 'quoted'; DROP TABLE x", "/a", "/bin/bash", 2);
    // Making older an hour earlier means the expected fetch order [older, newer] is the reverse of
    // the save order [newer, older].
    older.createdAt = newer.createdAt - std::chrono::hours(1);
    ASSERT_TRUE(store->saveAll({newer, older}).ok());
    // Closing the store first makes the second open read what reached the file, not state held by
    // a live connection.
    store.reset();

    auto again = SessionStore::openAtStartup();
    auto records = again->fetchAll();
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].name, older.name);
    EXPECT_EQ((*records)[0].id, older.id);
    EXPECT_EQ((*records)[1].colorIndex, 11);
    // The creation time may round slightly on its way through the file, so a difference of up to
    // 1e-5 seconds (10 microseconds) is accepted.
    EXPECT_NEAR(std::chrono::duration<double>((*records)[1].createdAt - newer.createdAt).count(), 0,
                1e-5);
    // Saving only newer must leave one record: saveAll writes the whole set, so older is removed.
    ASSERT_TRUE(again->saveAll({newer}).ok());
    EXPECT_EQ(again->fetchAll()->size(), 1u);
}

// Whatever stands where the store belongs and cannot serve as one is moved
// aside whole, with its sidecars, under a dated name; a new store takes its
// place and the user is told once where the old one went. Nothing is
// deleted: not the store, not what a folder holds, not the neighbours.
TEST(SessionStore, AStoreThatCannotBeReadIsMovedAsideWithItsSidecars) {
    // Expected notices are built with the same shown() helper used to display paths, so they match
    // the text that onScreen() returns.
    const std::string movedNotice = "The session store could not be read. It was moved to " +
                                    shown(kShownFolder + "/" + kAsideName) +
                                    ", and a new store was started.";
    const std::string folderNotice =
        shown(kShownStore) + " is a folder, not a session store. It was moved to " +
        shown(kShownFolder + "/" + kAsideName) + ", and a new store was started.";
    struct Case {
        const char* name;
        std::function<void(const std::string& store)> damage;
        std::string notice;
    };
    // Each case damages whatever stands at the store path in its own way before start runs.
    const std::vector<Case> cases = {
        {"cut short",
         [](const std::string& store) {
             // Sixty records are written, then the file is truncated to half its size.
             writeStore(store, 60);
             fs::resize_file(store, fs::file_size(store) / 2);
         },
         movedNotice},
        {"cut inside its records",
         [](const std::string& store) {
             // Here writeStore gets false, the same flag the rollback-mode case further down
             // passes, and then exactly 4096 bytes are cut from the end of the file.
             writeStore(store, 60, false);
             // The header still says how long the file was; the last pages are gone.
             std::string bytes = test::readFile(store);
             bytes.resize(bytes.size() - 4096);
             test::writeFile(store, bytes);
         },
         movedNotice},
        {"garbage",
         [](const std::string& store) { test::writeFile(store, std::string(4096, 'Z')); },
         movedNotice},
        // (SQLite itself replays or drops a "-journal" beside a file it can
        // open, as in any start.)
        {"garbage with its log and index",
         [](const std::string& store) {
             // A store filled with garbage plus a log and an index beside it: all three names must
             // end up under the aside name, with their suffixes kept.
             test::writeFile(store, std::string(4096, 'Z'));
             test::writeFile(store + "-wal", "old log");
             test::writeFile(store + "-shm", "old index");
         },
         movedNotice},
        {"a page overwritten, its last changes in the log",
         [](const std::string& store) {
             writeStore(store, 60);
             // The child opens the store, adds one session and saves, then leaves through _exit so
             // no destructor closes the store; the change is left in the log.
             const pid_t child = fork();
             if (child == 0) {
                 // Killed with changes in the log only.
                 auto open = SessionStore::openFile(store, nullptr);
                 std::vector<TerminalSession> more = *open->fetchAll();
                 more.emplace_back("only in the log", "/", "/bin/sh", 0);
                 open->saveAll(more);
                 _exit(0);
             }
             // Once the child is gone, the parent fills the 4096 bytes starting at offset 4096
             // with 0xff, so the damage sits in the main file while the log still holds the newer
             // change.
             waitpid(child, nullptr, 0);
             std::string bytes = test::readFile(store);
             std::fill_n(bytes.begin() + 4096, 4096, '\xff');
             test::writeFile(store, bytes);
         },
         movedNotice},
        {"another program's layout",
         [](const std::string& store) {
             // The table name matches ours but its columns do not, so the schema check has to
             // reject it even though the name looks right.
             sqlite3* db = nullptr;
             sqlite3_open(store.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE TerminalSession (id TEXT, title TEXT)", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         },
         movedNotice},
        // Tables of its own and none of ours: not a store to write into.
        {"another program's database",
         [](const std::string& store) {
             // A database with a table and a row of its own gets a notice that calls it another
             // program's, but it is still moved aside and never written into.
             sqlite3* db = nullptr;
             sqlite3_open(store.c_str(), &db);
             sqlite3_exec(db,
                          "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                          "INSERT INTO notes (body) VALUES ('keep me');",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         shown(kShownStore) +
             " is another program's database, not a session store. It was "
             "moved to " +
             shown(kShownFolder + "/" + kAsideName) + ", and a new store was started."},
        {"a folder in its place, sidecars beside it",
         [](const std::string& store) {
             // A folder stands at the store path. It holds a nested file and a symlink to a path
             // that does not exist, and it has a journal and a log beside it. All of it must move
             // as one, with the link left as it is.
             test::writeFile(store + "/inner/notes.txt", "keep me");
             fs::create_directory_symlink("/nonexistent", store + "/link");
             test::writeFile(store + "-journal", "old journal");
             test::writeFile(store + "-wal", "old log");
         },
         folderNotice},
        // Opening a pipe for reading would wait for a writer forever.
        {"a pipe in its place",
         [](const std::string& store) { ASSERT_EQ(mkfifo(store.c_str(), 0600), 0); },
         shown(kShownStore) + " is a special file, not a session store. It was moved to " +
             shown(kShownFolder + "/" + kAsideName) + ", and a new store was started."},
    };
    // Every case runs in its own home, so what one case moves aside cannot affect the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        SupportPaths::ensureSupportFolder();
        const std::string folder = SupportPaths::supportFolder();
        const std::string storePath = SupportPaths::storePath();
        c.damage(storePath);
        // A file in the home but outside the support folder checks that the move never reaches
        // beyond that folder.
        const std::string outside = home.file("outside.txt");
        test::writeFile(outside, "not ours");
        // These neighbours must survive: a config file, a dot file, a copy whose name begins with
        // the store's name, and a name that only contains it.
        test::writeFile(folder + "/config.json", "{\"keep\":1}");
        test::writeFile(folder + "/.rank", "c2NvcmU=");
        test::writeFile(folder + "/vantorel.store.copy", "a copy the user made");
        test::writeFile(folder + "/xvantorel.store", "unrelated");
        // The expected aside names are built from the snapshot: each name beginning with
        // "vantorel.store", other than the copy, swaps that prefix for kAsideName and keeps its
        // suffix, so "vantorel.store-wal" must reappear as kAsideName + "-wal" with the same
        // bytes.
        std::map<std::string, std::string> damaged;
        for (const auto& [name, bytes] : snapshot(folder))
            if (name.rfind("vantorel.store", 0) == 0 && name != "vantorel.store.copy")
                damaged[kAsideName + name.substr(std::strlen("vantorel.store"))] = bytes;
        const auto before = snapshot(folder);

        test::LogCapture logs;
        // A fixed start time makes the aside name predictable, so the notices and file names can
        // be compared exactly.
        auto store = SessionStore::openAtStartup(kStartTime);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->kind(), SessionStore::Kind::File);
        EXPECT_FALSE(store->isReadOnly());
        EXPECT_EQ(onScreen(store->takeStartupNotice()), c.notice);
        // Taking the notice clears it; a second take must be empty.
        EXPECT_EQ(store->takeStartupNotice(), std::nullopt) << "told once";
        ASSERT_TRUE(store->fetchAll().ok());
        EXPECT_TRUE(store->fetchAll()->empty());
        // The replacement store must be empty yet writable, not a fallback to memory.
        EXPECT_TRUE(store->saveAll({TerminalSession("new", "/", "/bin/sh", 0)}).ok());

        const auto after = snapshot(folder);
        // Each damaged file must be present under its aside name with its bytes unchanged. The
        // only exception is a "-shm" index, which may be rewritten.
        for (const auto& [name, bytes] : damaged) {
            ASSERT_TRUE(after.count(name)) << name << " was not moved aside";
            // The index beside a log is SQLite's to rebuild whenever it reads.
            if (!name.ends_with("-shm")) {
                EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
            }
        }
        // Every name outside the store's own family, the user's copy included, must still exist
        // with identical bytes.
        for (const auto& [name, bytes] : before) {
            if (name.rfind("vantorel.store", 0) != 0 || name == "vantorel.store.copy") {
                EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " changed";
            }
        }
        EXPECT_EQ(test::readFile(outside), "not ours");

        const auto messages = logs.messages();
        // Exactly two log lines are expected, in this order: the init failure with its reason,
        // then the full path where the files were put.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].rfind("ModelContainer init failed, resetting database: ", 0), 0u);
        EXPECT_EQ(messages[1],
                  "Database files moved aside for fresh start: " + folder + "/" + kAsideName);

        // The next start finds the new store, and says nothing.
        store.reset();
        // A later start time shows the fresh store persisted the one session saved above and that
        // the move is not reported again.
        auto next = SessionStore::openAtStartup(kStartTime + 60);
        EXPECT_EQ(next->fetchAll()->size(), 1u);
        EXPECT_EQ(next->takeStartupNotice(), std::nullopt);
    }
}

// A healthy store that a killed run left with its log beside it keeps
// every session; nothing is moved.
TEST(SessionStore, AStoreWithItsLogLeftBesideItOpensAsItIs) {
    // The fetch expects four sessions from a helper given three, so what the killed run added must
    // survive the open untouched.
    test::TempHome home;
    storeLeftByAKilledWriter(3);
    const std::string path = SupportPaths::storePath();
    ASSERT_TRUE(fs::exists(path + "-wal"));
    auto store = SessionStore::openAtStartup(kStartTime);
    EXPECT_EQ(store->kind(), SessionStore::Kind::File);
    EXPECT_EQ(store->fetchAll()->size(), 4u);
    EXPECT_EQ(store->takeStartupNotice(), std::nullopt);
    // A store that opens cleanly must leave no file under the aside name.
    EXPECT_FALSE(fs::exists(SupportPaths::supportFolder() + "/" + kAsideName));
}

// A killed writer's log and index without their store (the store removed
// while no app ran): a new store must not be started beside them, since
// SQLite would read them as its own. They are moved aside, the user is told
// where, and the next start has nothing to say.
TEST(SessionStore, SidecarsLeftWithoutTheirStoreAreMovedAsideAtStart) {
    test::TempHome home;
    storeLeftByAKilledWriter(2);
    const std::string folder = SupportPaths::supportFolder();
    const std::string path = SupportPaths::storePath();
    // Only the main file is removed, leaving the log and index without their store.
    fs::remove(path);
    const auto before = snapshot(folder);
    ASSERT_TRUE(before.count("vantorel.store-wal") && before.count("vantorel.store-shm"));

    auto store = SessionStore::openAtStartup(kStartTime);
    ASSERT_EQ(store->kind(), SessionStore::Kind::File);
    // The notice names each moved file in turn, log before index.
    EXPECT_EQ(onScreen(store->takeStartupNotice()),
              "The session store " + shown(kShownStore) +
                  " was missing, and the files it left beside it were moved to " +
                  shown(kShownFolder + "/" + kAsideName + "-wal") + ", " +
                  shown(kShownFolder + "/" + kAsideName + "-shm") + ". A new store was started.");
    const auto after = snapshot(folder);
    // Both sidecars keep their bytes, the index included, since no store was opened through them.
    EXPECT_EQ(after.at(kAsideName + "-wal"), before.at("vantorel.store-wal"));
    EXPECT_EQ(after.at(kAsideName + "-shm"), before.at("vantorel.store-shm"));
    EXPECT_TRUE(store->fetchAll()->empty());
    // Here the save result is checked through its boolean conversion rather than ok().
    ASSERT_TRUE(store->saveAll({TerminalSession("new", "/", "/bin/sh", 0)}));
    store.reset();
    // The same start time is used again; with nothing left to move, the second start has no
    // notice.
    auto next = SessionStore::openAtStartup(kStartTime);
    EXPECT_EQ(next->fetchAll()->size(), 1u);
    EXPECT_EQ(next->takeStartupNotice(), std::nullopt);
}

// Two damaged stores in one second: the second never replaces the first.
TEST(SessionStore, AMovedAsideStoreIsNeverReplaced) {
    // The aside name is already taken, and so is the "-2" family through its log, so the next
    // damaged store must skip past both. "-2" counts as taken even though only "-2-wal" exists,
    // which leaves "-3" as the first free name.
    test::TempHome home;
    SupportPaths::ensureSupportFolder();
    const std::string folder = SupportPaths::supportFolder();
    test::writeFile(folder + "/" + kAsideName, "first damaged store");
    test::writeFile(folder + "/" + kAsideName + "-2-wal", "an older log");
    test::writeFile(SupportPaths::storePath(), "second damaged store");
    auto store = SessionStore::openAtStartup(kStartTime);
    ASSERT_EQ(store->kind(), SessionStore::Kind::File);
    EXPECT_EQ(test::readFile(folder + "/" + kAsideName), "first damaged store");
    EXPECT_EQ(test::readFile(folder + "/" + kAsideName + "-2-wal"), "an older log");
    // No bare "-2" file may be made beside the older "-2-wal", or that log would look as if it
    // belonged to the new file.
    EXPECT_FALSE(fs::exists(folder + "/" + kAsideName + "-2"));
    EXPECT_EQ(test::readFile(folder + "/" + kAsideName + "-3"), "second damaged store");
    EXPECT_NE(store->takeStartupNotice()->find(shown(kShownFolder + "/" + kAsideName + "-3")),
              std::string::npos);
}

// A store that cannot be written is read as it is and never moved or
// changed; the user learns that sessions will not be saved. Where it cannot
// be read or moved either, sessions live in memory and the user learns that.
TEST(SessionStore, AStoreThatCannotBeWrittenIsKeptAndSaidSo) {
    // Shared notice for the cases where the store can still be read but not written.
    const std::string readOnly =
        "Sessions can't be saved: " + shown(kShownStore) + " is read-only.";
    struct Case {
        const char* name;
        std::function<void(const std::string& folder, const std::string& store)> prepare;
        SessionStore::Kind kind;
        // The number of sessions the fetch must return for this case.
        size_t sessions;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {"read-only store",
         [](const std::string&, const std::string& store) {
             writeStore(store, 2);
             // Mode 0444 lets the store be read but never written.
             chmod(store.c_str(), 0444);
         },
         SessionStore::Kind::File, 2, readOnly},
        {"read-only store in rollback mode",
         [](const std::string&, const std::string& store) {
             writeStore(store, 2, false);
             chmod(store.c_str(), 0444);
         },
         SessionStore::Kind::File, 2, readOnly},
        {"read-only empty file",
         [](const std::string&, const std::string& store) {
             // An empty read-only file holds no sessions to read, so this run falls back to
             // memory, yet the notice still names the file as read-only.
             test::writeFile(store, "");
             chmod(store.c_str(), 0444);
         },
         SessionStore::Kind::Memory, 0, readOnly},
        {"unreadable store",
         [](const std::string&, const std::string& store) {
             writeStore(store, 2);
             // Mode 0000 keeps even reading out, so sessions live in memory and the notice carries
             // SQLite's own open message.
             chmod(store.c_str(), 0000);
         },
         SessionStore::Kind::Memory, 0,
         "Sessions can't be saved: " + shown(kShownStore) +
             " could not be opened (unable to open database file)."},
        {"no store yet in a read-only folder",
         [](const std::string& folder, const std::string&) { chmod(folder.c_str(), 0555); },
         SessionStore::Kind::Memory, 0,
         "Sessions can't be saved: the folder " + shown(kShownFolder) + " is read-only."},
        {"a store and its log without their index in a read-only folder",
         [](const std::string& folder, const std::string& store) {
             // After a logged change whose index file is then removed, the read-only folder keeps
             // the index from being made again, so the store cannot be read as it is.
             writeStore(store, 2);
             killWriterAfterALoggedChange(store);
             fs::remove(store + "-shm");
             chmod(folder.c_str(), 0555);
         },
         SessionStore::Kind::Memory, 0,
         "Sessions can't be saved: the store's index file " + shown(kShownStore + "-shm") +
             " is missing and cannot be made there, since the folder " + shown(kShownFolder) +
             " is read-only. The sessions stored in it are kept and come back at the next start "
             "once the folder can be written."},
        {"damaged store in a read-only folder",
         [](const std::string& folder, const std::string& store) {
             // The store cannot be read, and the read-only folder keeps it from being moved aside,
             // so neither recovery path is open.
             test::writeFile(store, std::string(4096, 'Z'));
             chmod(folder.c_str(), 0555);
         },
         SessionStore::Kind::Memory, 0,
         "Sessions can't be saved: the session store " + shown(kShownStore) +
             " could not be read and could not be moved aside (Permission denied)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        SupportPaths::ensureSupportFolder();
        const std::string folder = SupportPaths::supportFolder();
        c.prepare(folder, SupportPaths::storePath());
        const auto before = snapshot(folder);
        // Open, fetch, save and notice are folded into one string so a single comparison reports
        // every mismatch; a failed fetch shows as 99.
        const std::string report = withoutPermissionOverride([] {
            auto store = SessionStore::openAtStartup(kStartTime);
            auto fetched = store->fetchAll();
            const bool saved = store->saveAll({TerminalSession("new", "/", "/bin/sh", 0)}).ok();
            return std::to_string(static_cast<int>(store->kind())) + "\n" +
                   std::to_string(fetched ? fetched->size() : 99) + "\n" +
                   (saved ? "saved" : "not saved") + "\n" +
                   onScreen(store->takeStartupNotice()).value_or("no notice");
        });
        // The folder is made writable again before taking the second snapshot and before the home
        // is removed.
        chmod(folder.c_str(), 0700);
        // Neither a read-only store nor memory ever says a save was made.
        EXPECT_EQ(report, std::to_string(static_cast<int>(c.kind)) + "\n" +
                              std::to_string(c.sessions) + "\nnot saved\n" + c.notice);
        // Reading a store in WAL mode may leave its index and log beside it.
        auto after = snapshot(folder);
        // Log and index are dropped from both snapshots, so only real changes to other files
        // count.
        after.erase("vantorel.store-shm");
        after.erase("vantorel.store-wal");
        auto expected = before;
        expected.erase("vantorel.store-shm");
        expected.erase("vantorel.store-wal");
        EXPECT_EQ(after, expected);
    }
}

// A plain file at the support folder's path keeps the folder from being made at all.
TEST(SessionStore, SupportFolderTakenByAFileFallsBackToMemory) {
    test::TempHome home;
    test::writeFile(SupportPaths::supportFolder(), "a plain file");
    test::LogCapture logs;
    auto store = SessionStore::openAtStartup();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->kind(), SessionStore::Kind::Memory);
    const auto m = logs.messages();
    // Two log lines are expected: the folder creation failure, then the switch to memory for this
    // run.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].rfind("Failed to create app support directory: ", 0), 0u);
    EXPECT_EQ(m[1].rfind("ModelContainer init failed, using memory for this run: ", 0), 0u);
    EXPECT_EQ(onScreen(store->takeStartupNotice())
                  ->rfind("Sessions can't be saved: the folder " + shown(kShownFolder) +
                              " could not be created (",
                          0),
              0u);
    // The file in the folder's place is left with its bytes intact.
    EXPECT_EQ(test::readFile(SupportPaths::supportFolder()), "a plain file");
    // This run's sessions are kept, but a save never claims to have kept
    // them past it, and says why.
    const auto saved = store->saveAll({TerminalSession("x", "/", "/bin/sh", 0)});
    // The save fails, and its error carries the same reason as the startup notice.
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(textOnScreen(saved.error())
                  .rfind("the folder " + shown(kShownFolder) + " could not be created (", 0),
              0u);
    EXPECT_FALSE(store->canSaveLater());
    // The failed save still keeps this run's session in memory for later fetches.
    EXPECT_EQ(store->fetchAll()->size(), 1u);
}

TEST(SessionStore, BusyStoreIsNotDeleted) {
    test::TempHome home;
    {
        auto store = SessionStore::openAtStartup();
        ASSERT_TRUE(store->saveAll({TerminalSession("kept", "/", "/bin/sh", 0)}).ok());
    }
    // The pipe lets the child signal that its lock is held, so the parent opens only once the
    // store is busy.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Another process holds an exclusive lock for a while.
        sqlite3* db = nullptr;
        sqlite3_open(SupportPaths::storePath().c_str(), &db);
        // An exclusive locking mode and an exclusive transaction keep other connections from
        // reading the file.
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                     nullptr);
        (void)!write(ready[1], "x", 1);
        // The child holds its lock for five seconds at most; the parent kills it as soon as its
        // checks are done.
        sleep(5);
        _exit(0);
    }
    char c;
    // Blocks until the child has written its byte.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    test::LogCapture logs;
    auto store = SessionStore::openAtStartup();
    // A locked store is used from memory for this run and is not treated as damaged: nothing is
    // moved, and the next open finds the saved session.
    EXPECT_EQ(store->kind(), SessionStore::Kind::Memory);
    EXPECT_EQ(onScreen(store->takeStartupNotice()),
              "Sessions can't be saved: " + shown(kShownStore) + " is in use by another program.");
    // Killing the child ends its process and so releases the lock.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    auto reopened = SessionStore::openAtStartup();
    ASSERT_EQ(reopened->kind(), SessionStore::Kind::File);
    ASSERT_EQ(reopened->fetchAll()->size(), 1u);
    EXPECT_EQ(reopened->fetchAll()->front().name, "kept");
}

// Two instances on one home (two logins): each saves only its own changes,
// so neither wipes the sessions the other created, renamed or kept.
TEST(SessionStore, TwoInstancesKeepEachOthersSessions) {
    // Both instances open the same file while the other is still open, and both must get a file
    // store.
    test::TempHome home;
    auto first = SessionStore::openAtStartup();
    auto second = SessionStore::openAtStartup();
    ASSERT_EQ(second->kind(), SessionStore::Kind::File);
    TerminalSession shared("shared", "/s", "/bin/sh", 0);
    ASSERT_TRUE(first->saveAll({shared}).ok());
    ASSERT_EQ(second->fetchAll()->size(), 1u);
    ASSERT_EQ(first->fetchAll()->size(), 1u);

    TerminalSession mine("first's", "/a", "/bin/sh", 1);
    TerminalSession theirs("second's", "/b", "/bin/sh", 2);
    // Each saves its own new session next to shared; if a save replaced the whole table, first's
    // save would delete second's session.
    ASSERT_TRUE(second->saveAll({shared, theirs}).ok());
    ASSERT_TRUE(first->saveAll({shared, mine}).ok());
    TerminalSession renamed = shared;
    renamed.name = "renamed by second";
    ASSERT_TRUE(second->saveAll({renamed, theirs}).ok());
    mine.name = "first's, renamed";
    // first still holds shared under its old name; saving it unchanged must not undo second's
    // rename.
    ASSERT_TRUE(first->saveAll({shared, mine}).ok()) << "shared is unchanged here";

    auto names = [](const std::vector<TerminalSession>& records) {
        std::vector<std::string> out;
        for (const auto& r : records)
            out.push_back(r.name);
        std::sort(out.begin(), out.end());
        return out;
    };
    // A third instance reads the file, showing what both saved.
    auto third = SessionStore::openAtStartup();
    EXPECT_EQ(names(*third->fetchAll()),
              (std::vector<std::string>{"first's, renamed", "renamed by second", "second's"}));

    // A removal deletes only the row this process had.
    ASSERT_TRUE(second->saveAll({renamed}).ok());
    EXPECT_EQ(names(*third->fetchAll()),
              (std::vector<std::string>{"first's, renamed", "renamed by second"}));
}

// An empty database is ours to fill; one that holds only another program's
// tables is refused without a byte written, whoever opens it.
TEST(SessionStore, OpensAnEmptyDatabaseButNeverWritesIntoAnotherProgramsOne) {
    // Each case writes a fresh database at the store path with raw SQLite, then opens it through
    // openFile.
    test::TempHome home;
    SupportPaths::ensureSupportFolder();
    const std::string path = SupportPaths::storePath();
    struct Case {
        const char* name;
        const char* sql;
        bool ours;
    };
    const std::vector<Case> cases = {
        {"empty, with a version number", "PRAGMA user_version = 7", true},
        {"ours beside another table",
         "CREATE TABLE TerminalSession (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, "
         "workingDirectory TEXT NOT NULL, shellPath TEXT NOT NULL, createdAt REAL NOT NULL, "
         "lastActivity REAL NOT NULL, colorIndex INTEGER NOT NULL); CREATE TABLE extra (x)",
         true},
        {"another program's table", "CREATE TABLE notes (body TEXT)", false},
        {"another program's view only", "CREATE VIEW answer AS SELECT 42", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first makes each case start from a new database.
        fs::remove(path);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // The bytes are taken before openFile so any write it makes, even to the header, shows up.
        const std::string bytes = test::readFile(path);
        SessionStore::OpenError error;
        // openFile returns nullptr when it refuses a database and fills error with the reason.
        auto store = SessionStore::openFile(path, &error);
        EXPECT_EQ(store != nullptr, c.ours);
        if (c.ours) {
            EXPECT_TRUE(store->saveAll({TerminalSession("mine", "/", "/bin/sh", 0)}).ok());
            // Foreign-database checks are skipped for databases that are ours.
            continue;
        }
        EXPECT_EQ(error.reason, SessionStore::OpenError::Reason::foreign);
        EXPECT_TRUE(test::readFile(path) == bytes) << "written into";
        // No log may appear either: a refused database must not be switched into WAL mode.
        EXPECT_FALSE(fs::exists(path + "-wal"));
    }
}
