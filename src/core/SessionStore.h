// The session store: SQLite file "vantorel.store" holding TerminalSession
// records, with the start-up rules for a store that cannot be opened.
#pragma once

#include "base/Result.h"
#include "models/TerminalSession.h"

#include <map>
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
    Result<std::vector<TerminalSession>> fetchAll();
    // Brings the store up to date with this process's records, row by row in
    // one transaction: inserts the new ones, updates the ones that changed
    // since this process last read or wrote them, and deletes the ones this
    // process had and no longer has. Rows another instance sharing the home
    // folder added or changed meanwhile are left as they are.
    Result<void> saveAll(const std::vector<TerminalSession>& sessions);

  private:
    // One stored row as its column values.
    struct Row {
        std::string name;
        std::string workingDirectory;
        std::string shellPath;
        double createdAt = 0;
        double lastActivity = 0;
        int colorIndex = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };

    SessionStore(sqlite3* db, Kind kind) : db_(db), kind_(kind) {}
    static std::unique_ptr<SessionStore> prepare(sqlite3* db, Kind kind, OpenError* error);

    sqlite3* db_;
    Kind kind_;
    // The rows by id as this process last read or wrote them.
    std::map<std::string, Row> known_;
};

} // namespace vantorel
