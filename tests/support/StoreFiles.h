// The session store file as other programs meet it: a lock one of them
// holds on it, and the sessions it holds, read as they read it.
#pragma once

#include <sqlite3.h>

#include <string>

namespace vantorel::test {

// Another program's lock on a store file: the write lock on a store in use
// (readers go on, as beside a database browser's write), or, with
// keepReadersOut, a lock that keeps readers out too (a store in rollback
// mode held exclusively).
class StoreLock {
  public:
    explicit StoreLock(const std::string& path, bool keepReadersOut = false) {
        sqlite3_open(path.c_str(), &db_);
        if (keepReadersOut)
            sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA locking_mode=EXCLUSIVE", nullptr,
                         nullptr, nullptr);
        locked_ = sqlite3_exec(db_,
                               keepReadersOut ? "BEGIN EXCLUSIVE; SELECT * FROM TerminalSession"
                                              : "BEGIN EXCLUSIVE",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreLock() { release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool locked() const { return locked_; }
    void release() {
        if (db_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

  private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

// The sessions a store file holds; -1 when it holds no store of ours or
// cannot be read now.
inline int storedSessions(const std::string& path) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM TerminalSession", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

} // namespace vantorel::test
