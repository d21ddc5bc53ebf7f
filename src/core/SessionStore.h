// The session store: SQLite file "vantorel.store" holding TerminalSession
// records, with the start-up rules for a store that cannot be opened or
// written, and the one line that tells the user about it.
#pragma once

#include "base/Result.h"
#include "models/TerminalSession.h"

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace vantorel {

class SessionStore {
  public:
    enum class Kind { File, Memory };
    struct OpenError {
        enum class Reason {
            unavailable, // could not be read at all: permissions, I/O, no folder
            busy,        // another process holds the store; it is not broken
            readOnly,    // it cannot be written and holds no table of ours yet
            damaged,     // not a database, malformed, or not our layout
        };
        std::string description;
        Reason reason = Reason::unavailable;
    };

    ~SessionStore();
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // Opens (or creates) the store at path, checks the layout of its table
    // and reads every page once.
    static std::unique_ptr<SessionStore> openFile(const std::string& path, OpenError* error);
    static std::unique_ptr<SessionStore> openInMemory();

    // Start-up: the file store. A damaged store, or anything else in its
    // place, is moved aside with its sidecars to
    // "vantorel.store.damaged-<local time>" (never deleted) and a new store
    // is created; when that cannot be done, or the store cannot be read at
    // all, sessions live in memory for this run. Every case the user would
    // otherwise only notice later leaves a startup notice.
    static std::unique_ptr<SessionStore> openAtStartup() {
        return openAtStartup(std::time(nullptr));
    }
    // The same, naming a moved-aside store after the given time.
    static std::unique_ptr<SessionStore> openAtStartup(std::time_t now);

    Kind kind() const { return kind_; }
    // A file store SQLite could open for reading only: every save fails.
    bool isReadOnly() const { return readOnly_; }
    // One line for the user about what start-up did to the store or why
    // sessions will not be saved; handed out once.
    std::optional<std::string> takeStartupNotice() { return std::exchange(notice_, std::nullopt); }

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
    bool readOnly_ = false;
    std::optional<std::string> notice_;
    // The rows by id as this process last read or wrote them.
    std::map<std::string, Row> known_;
};

} // namespace vantorel
