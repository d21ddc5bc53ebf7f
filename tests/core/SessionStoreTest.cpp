#include "core/SessionStore.h"
#include "platform/SupportPaths.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace vantorel;

TEST(SessionStore, RoundTripsRecordsOldestFirst) {
    test::TempHome home;
    auto store = SessionStore::openAtStartup();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->kind(), SessionStore::Kind::File);
    TerminalSession newer("B", "/b", "/bin/sh", 11);
    TerminalSession older("A 'quoted'; DROP TABLE x", "/a", "/bin/bash", 2);
    older.createdAt = newer.createdAt - std::chrono::hours(1);
    ASSERT_TRUE(store->saveAll({newer, older}).ok());
    store.reset();

    auto again = SessionStore::openAtStartup();
    auto records = again->fetchAll();
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].name, older.name);
    EXPECT_EQ((*records)[0].id, older.id);
    EXPECT_EQ((*records)[1].colorIndex, 11);
    EXPECT_NEAR(std::chrono::duration<double>((*records)[1].createdAt - newer.createdAt).count(), 0,
                1e-5);
    ASSERT_TRUE(again->saveAll({newer}).ok());
    EXPECT_EQ(again->fetchAll()->size(), 1u);
}

TEST(SessionStore, JunkStoreIsResetKeepingConfigAndRank) {
    test::TempHome home;
    SupportPaths::ensureSupportFolder();
    const std::string folder = SupportPaths::supportFolder();
    test::writeFile(folder + "/vantorel.store", std::string(4096, '\x5a'));
    test::writeFile(folder + "/vantorel.store-wal", "junk");
    test::writeFile(folder + "/vantorel.store.copy", "old copy");
    test::writeFile(folder + "/config.json", "{\"keep\":1}");
    test::writeFile(folder + "/.rank", "c2NvcmU=");
    test::writeFile(folder + "/xvantorel.store", "unrelated");

    test::LogCapture logs;
    auto store = SessionStore::openAtStartup();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->kind(), SessionStore::Kind::File);
    EXPECT_TRUE(store->fetchAll()->empty());
    EXPECT_EQ(test::readFile(folder + "/config.json"), "{\"keep\":1}");
    EXPECT_EQ(test::readFile(folder + "/.rank"), "c2NvcmU=");
    EXPECT_EQ(test::readFile(folder + "/xvantorel.store"), "unrelated");
    EXPECT_FALSE(std::filesystem::exists(folder + "/vantorel.store.copy"));
    const auto messages = logs.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("ModelContainer init failed, resetting database: ", 0), 0u);
    EXPECT_EQ(messages[1], "Database files cleaned for fresh start");
}

TEST(SessionStore, IncompatibleSchemaIsReset) {
    test::TempHome home;
    SupportPaths::ensureSupportFolder();
    sqlite3* db = nullptr;
    sqlite3_open(SupportPaths::storePath().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE TerminalSession (id TEXT, title TEXT)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    test::LogCapture logs;
    auto store = SessionStore::openAtStartup();
    EXPECT_EQ(store->kind(), SessionStore::Kind::File);
    EXPECT_EQ(logs.messages().size(), 2u);
}

TEST(SessionStore, SupportFolderTakenByAFileFallsBackToMemory) {
    test::TempHome home;
    test::writeFile(SupportPaths::supportFolder(), "a plain file");
    test::LogCapture logs;
    auto store = SessionStore::openAtStartup();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->kind(), SessionStore::Kind::Memory);
    const auto m = logs.messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].rfind("Failed to create app support directory: ", 0), 0u);
    EXPECT_EQ(m[1].rfind("ModelContainer init failed, resetting database: ", 0), 0u);
    EXPECT_EQ(m[2], "Database files cleaned for fresh start");
    EXPECT_EQ(m[3].rfind("Failed to create ModelContainer after reset: ", 0), 0u);
    EXPECT_EQ(test::readFile(SupportPaths::supportFolder()), "a plain file");
    EXPECT_TRUE(store->saveAll({TerminalSession("x", "/", "/bin/sh", 0)}).ok());
}

TEST(SessionStore, BusyStoreIsNotDeleted) {
    test::TempHome home;
    {
        auto store = SessionStore::openAtStartup();
        ASSERT_TRUE(store->saveAll({TerminalSession("kept", "/", "/bin/sh", 0)}).ok());
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Another process holds an exclusive lock for a while.
        sqlite3* db = nullptr;
        sqlite3_open(SupportPaths::storePath().c_str(), &db);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                     nullptr);
        (void)!write(ready[1], "x", 1);
        sleep(5);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    test::LogCapture logs;
    auto store = SessionStore::openAtStartup();
    EXPECT_EQ(store->kind(), SessionStore::Kind::Memory);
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
    ASSERT_TRUE(second->saveAll({shared, theirs}).ok());
    ASSERT_TRUE(first->saveAll({shared, mine}).ok());
    TerminalSession renamed = shared;
    renamed.name = "renamed by second";
    ASSERT_TRUE(second->saveAll({renamed, theirs}).ok());
    mine.name = "first's, renamed";
    ASSERT_TRUE(first->saveAll({shared, mine}).ok()) << "shared is unchanged here";

    auto names = [](const std::vector<TerminalSession>& records) {
        std::vector<std::string> out;
        for (const auto& r : records)
            out.push_back(r.name);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto third = SessionStore::openAtStartup();
    EXPECT_EQ(names(*third->fetchAll()),
              (std::vector<std::string>{"first's, renamed", "renamed by second", "second's"}));

    // A removal deletes only the row this process had.
    ASSERT_TRUE(second->saveAll({renamed}).ok());
    EXPECT_EQ(names(*third->fetchAll()),
              (std::vector<std::string>{"first's, renamed", "renamed by second"}));
}

// Folders named like the store are removed by the reset, without following a
// link out of the support folder.
TEST(SessionStore, FoldersInTheStoresPlaceAreReset) {
    test::TempHome home;
    SupportPaths::ensureSupportFolder();
    const std::string folder = SupportPaths::supportFolder();
    const std::string outside = home.file("outside");
    test::writeFile(outside + "/precious.txt", "keep me");
    test::writeFile(home.file("outside-file"), "keep me too");
    std::filesystem::create_directories(folder + "/vantorel.store/inner");
    test::writeFile(folder + "/vantorel.store/inner/x", "x");
    std::filesystem::create_directories(folder + "/vantorel.store-old");
    std::filesystem::create_directory_symlink(outside, folder + "/vantorel.store-old/link");
    std::filesystem::create_directory_symlink(outside, folder + "/vantorel.store-linked");
    std::filesystem::create_symlink(home.file("outside-file"), folder + "/vantorel.store-wal");

    test::LogCapture logs;
    auto store = SessionStore::openAtStartup();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->kind(), SessionStore::Kind::File);
    ASSERT_TRUE(store->saveAll({TerminalSession("saved", "/", "/bin/sh", 0)}).ok());
    for (const char* gone : {"/vantorel.store-old", "/vantorel.store-linked"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder + gone)))
            << gone;
    EXPECT_EQ(test::readFile(outside + "/precious.txt"), "keep me");
    EXPECT_EQ(test::readFile(home.file("outside-file")), "keep me too");
    auto reopened = SessionStore::openAtStartup();
    EXPECT_EQ(reopened->kind(), SessionStore::Kind::File);
    EXPECT_EQ(reopened->fetchAll()->size(), 1u);
}
