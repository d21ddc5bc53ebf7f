// What the session store tests share: a store with sessions written,
// a folder read back whole, a child process the file permissions bind.
#pragma once

#include "core/PathText.h"
#include "core/SessionStore.h"
#include "platform/SupportPaths.h"
#include "support/ReadOnlyMount.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel::test::store {

namespace fs = std::filesystem;

// 2025-01-31 14:25:02 in the tests' time zone (UTC).
inline constexpr std::time_t kStartTime = 1738333502;
inline const std::string kAsideName = "vantorel.store.damaged-20250131-142502";

// Paths in notices as the user reads them: a plain path needs no marks
// to keep its direction.
inline std::string shown(const std::string& path) {
    return path;
}
inline const std::string kShownFolder = "~/.local/share/dev.vantorel";
inline const std::string kShownStore = kShownFolder + "/vantorel.store";
// A start-up notice or an error text of the store as the window shows it:
// the store names its paths marked for each place they go (pathInSentence).
inline std::optional<std::string> onScreen(const std::optional<std::string>& text) {
    return text ? std::optional(textOnScreen(*text)) : std::nullopt;
}

// A store of ours holding sessions over several pages, then closed; in
// rollback-journal mode (as older SQLite files are) unless wal.
inline void writeStore(const std::string& path, int sessions, bool wal = true) {
    {
        auto store = SessionStore::openFile(path, nullptr);
        ASSERT_TRUE(store);
        std::vector<TerminalSession> records;
        for (int i = 0; i < sessions; ++i)
            records.emplace_back("session " + std::to_string(i) + std::string(300, 'x'), "/tmp",
                                 "/bin/sh", i);
        ASSERT_TRUE(store->saveAll(records));
    }
    if (!wal) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
}

// A writer killed with a session saved into the store's log only: the
// log and its index stay beside the store.
inline void killWriterAfterALoggedChange(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        auto store = SessionStore::openFile(path, nullptr);
        std::vector<TerminalSession> records = *store->fetchAll();
        records.emplace_back("only in the log", "/", "/bin/sh", 0);
        store->saveAll(records);
        _exit(0);
    }
    waitpid(child, nullptr, 0);
}

// The support folder holding a store of `sessions` sessions beside the log
// and index of a writer killed after it saved one more.
inline void storeLeftByAKilledWriter(int sessions) {
    SupportPaths::ensureSupportFolder();
    writeStore(SupportPaths::storePath(), sessions);
    killWriterAfterALoggedChange(SupportPaths::storePath());
}

// Every entry of a folder tree with its contents (links by their target).
inline std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (it->is_symlink(ec))
            out[relative] = "-> " + fs::read_symlink(it->path(), ec).string();
        else if (it->is_directory(ec))
            out[relative] = "/";
        else if (!it->is_regular_file(ec))
            out[relative] = "special";
        else
            out[relative] = test::readFile(it->path().string());
    }
    return out;
}

// Runs body in a child process, after setUp there, and returns what it
// printed; what setUp says instead when it fails.
inline std::string inChild(const std::function<const char*()>& setUp,
                           const std::function<std::string()>& body) {
    int out[2];
    if (pipe(out) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const char* failure = setUp();
        const std::string result = failure ? std::string(failure) : body();
        (void)!write(out[1], result.data(), result.size());
        _exit(0);
    }
    close(out[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    waitpid(child, nullptr, 0);
    return result;
}

// Runs body in a child process that the file permissions bind even when
// the tests run as root, and returns what it printed.
inline std::string withoutPermissionOverride(const std::function<std::string()>& body) {
    return inChild(
        [] {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[2]{};
            if (syscall(SYS_capget, &header, caps) != 0)
                return "capabilities not dropped";
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
                caps[cap / 32].effective &= ~(1u << (cap % 32));
                caps[cap / 32].permitted &= ~(1u << (cap % 32));
            }
            return syscall(SYS_capset, &header, caps) == 0 ? nullptr : "capabilities not dropped";
        },
        body);
}

// Runs body in a child process where folder is a read-only mount, which
// binds root too; body may lift it. Returns what body printed.
inline std::string inReadOnlyFolder(const std::string& folder,
                                    const std::function<std::string()>& body) {
    return inChild(
        [&] { return test::enterReadOnlyFolder(folder) ? nullptr : "no read-only mount"; }, body);
}

} // namespace vantorel::test::store
