// The session store: SQLite file "vantorel.store" holding TerminalSession
// records, with the start-up rules for a store that cannot be opened.
#pragma once

#include "core/Result.h"
#include "models/TerminalSession.h"

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace vantorel {

class SessionStore {
  public:
    enum class Kind { File, Memory };
    struct OpenError {
        std::string description;
        bool busy = false; // another process holds the store; it is not broken
    };

    ~SessionStore();
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // Opens (or creates) the store at path and checks its schema.
    static std::unique_ptr<SessionStore> openFile(const std::string& path, OpenError* error);
    static std::unique_ptr<SessionStore> openInMemory();

    // Start-up: the file store; on failure delete it and every entry named
    // "vantorel.store…" beside it and retry once; then a store in memory.
    // A store another process keeps busy is left alone (memory for this run).
    static std::unique_ptr<SessionStore> openAtStartup();

    Kind kind() const { return kind_; }

    // All records, oldest createdAt first.
    Result<std::vector<TerminalSession>> fetchAll() const;
    // Makes the stored records exactly these: updates and inserts them and
    // deletes the rest, in one transaction.
    Result<void> saveAll(const std::vector<TerminalSession>& sessions);

  private:
    SessionStore(sqlite3* db, Kind kind) : db_(db), kind_(kind) {}
    static std::unique_ptr<SessionStore> prepare(sqlite3* db, Kind kind, OpenError* error);

    sqlite3* db_;
    Kind kind_;
};

} // namespace vantorel
