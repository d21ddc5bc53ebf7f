// SQLite session store and its reset-and-retry start-up.
#include "core/SessionStore.h"

#include "base/VRLog.h"
#include "platform/SupportPaths.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vantorel {

namespace {

constexpr int kBusyTimeoutMs = 2000;

const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS TerminalSession ("
                                 "id TEXT PRIMARY KEY NOT NULL, "
                                 "name TEXT NOT NULL, "
                                 "workingDirectory TEXT NOT NULL, "
                                 "shellPath TEXT NOT NULL, "
                                 "createdAt REAL NOT NULL, "
                                 "lastActivity REAL NOT NULL, "
                                 "colorIndex INTEGER NOT NULL)";

const char* const kColumns[] = {"id",        "name",         "workingDirectory", "shellPath",
                                "createdAt", "lastActivity", "colorIndex"};

double toSeconds(TimePoint t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

TimePoint fromSeconds(double s) {
    if (!std::isfinite(s))
        s = 0;
    return TimePoint(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)));
}

std::string text(sqlite3_stmt* st, int column) {
    const auto* p = sqlite3_column_text(st, column);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(st, column)))
             : std::string();
}

bool isBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Statement() { sqlite3_finalize(st); }
    explicit operator bool() const { return st != nullptr; }
};

Result<void> exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string err = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return makeError(err);
    }
    return {};
}

// The reset removes the store and its sidecars: every entry of the support
// folder whose name begins with the store's name, folders included (a folder
// in the store's place would otherwise disable saving for good). Links are
// removed themselves, never followed. Failures are ignored.
void deleteStoreFiles(const std::string& storePath) {
    const auto slash = storePath.rfind('/');
    const std::string folder = storePath.substr(0, slash);
    const std::string prefix = storePath.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> doomed;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) == 0)
            doomed.push_back(folder + "/" + name);
    }
    closedir(dir);
    for (const auto& path : doomed) {
        std::error_code ignored;
        // remove_all deletes a symbolic link, not what it points to, at
        // every level of the tree.
        std::filesystem::remove_all(path, ignored);
    }
}

} // namespace

SessionStore::~SessionStore() {
    sqlite3_close_v2(db_);
}

std::unique_ptr<SessionStore> SessionStore::prepare(sqlite3* db, Kind kind, OpenError* error) {
    auto fail = [&](int code, const std::string& description) -> std::unique_ptr<SessionStore> {
        if (error) {
            error->description = description;
            error->busy = isBusy(code);
        }
        sqlite3_close_v2(db);
        return nullptr;
    };
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    if (kind == Kind::File) {
        // WAL gives the store its "-wal" and "-shm" sidecars and lets readers
        // run beside the writer.
        if (auto r = exec(db, "PRAGMA journal_mode=WAL"); !r)
            return fail(sqlite3_extended_errcode(db), r.error());
    }
    if (auto r = exec(db, kCreateTable); !r)
        return fail(sqlite3_extended_errcode(db), r.error());
    // A table of an incompatible layout cannot hold our records.
    Statement info(db, "PRAGMA table_info(TerminalSession)");
    if (!info)
        return fail(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    size_t index = 0;
    bool compatible = true;
    while (sqlite3_step(info.st) == SQLITE_ROW) {
        if (index >= std::size(kColumns) || text(info.st, 1) != kColumns[index])
            compatible = false;
        ++index;
    }
    if (!compatible || index != std::size(kColumns))
        return fail(SQLITE_ERROR, "The store's schema is not compatible with TerminalSession.");
    return std::unique_ptr<SessionStore>(new SessionStore(db, kind));
}

std::unique_ptr<SessionStore> SessionStore::openFile(const std::string& path, OpenError* error) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) {
            error->description = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            error->busy = isBusy(rc);
        }
        sqlite3_close_v2(db);
        return nullptr;
    }
    return prepare(db, Kind::File, error);
}

std::unique_ptr<SessionStore> SessionStore::openInMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return prepare(db, Kind::Memory, nullptr);
}

std::unique_ptr<SessionStore> SessionStore::openAtStartup() {
    if (const auto folderError = SupportPaths::ensureSupportFolder(); !folderError.empty())
        VRLog::error("Failed to create app support directory: " + folderError);
    const std::string path = SupportPaths::storePath();

    OpenError error;
    if (auto store = openFile(path, &error))
        return store;
    if (error.busy) {
        // Deleting a store another instance is using would destroy its data.
        VRLog::error("ModelContainer init failed, store is busy, using memory for this run: " +
                     error.description);
    } else {
        VRLog::error("ModelContainer init failed, resetting database: " + error.description);
        deleteStoreFiles(path);
        VRLog::info("Database files cleaned for fresh start");
        if (auto store = openFile(path, &error))
            return store;
        VRLog::error("Failed to create ModelContainer after reset: " + error.description + " (" +
                     path + ")");
    }
    auto memory = openInMemory();
    if (!memory) {
        VRLog::error("Failed to create an in-memory ModelContainer");
        std::abort();
    }
    return memory;
}

Result<std::vector<TerminalSession>> SessionStore::fetchAll() {
    Statement st(db_, "SELECT id, name, workingDirectory, shellPath, createdAt, lastActivity, "
                      "colorIndex FROM TerminalSession ORDER BY createdAt ASC");
    if (!st)
        return makeError(sqlite3_errmsg(db_));
    std::vector<TerminalSession> out;
    std::map<std::string, Row> rows;
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
        Row row{text(st.st, 1),
                text(st.st, 2),
                text(st.st, 3),
                sqlite3_column_double(st.st, 4),
                sqlite3_column_double(st.st, 5),
                sqlite3_column_int(st.st, 6)};
        TerminalSession s;
        s.id = text(st.st, 0);
        s.name = row.name;
        s.workingDirectory = row.workingDirectory;
        s.shellPath = row.shellPath;
        s.createdAt = fromSeconds(row.createdAt);
        s.lastActivity = fromSeconds(row.lastActivity);
        s.colorIndex = row.colorIndex;
        rows[s.id] = std::move(row);
        out.push_back(std::move(s));
    }
    if (rc != SQLITE_DONE)
        return makeError(sqlite3_errmsg(db_));
    known_ = std::move(rows);
    return out;
}

Result<void> SessionStore::saveAll(const std::vector<TerminalSession>& sessions) {
    std::map<std::string, Row> rows;
    for (const auto& s : sessions)
        rows[s.id] = Row{s.name,
                         s.workingDirectory,
                         s.shellPath,
                         toSeconds(s.createdAt),
                         toSeconds(s.lastActivity),
                         s.colorIndex};

    if (auto r = exec(db_, "BEGIN IMMEDIATE"); !r)
        return r;
    auto rollback = [&](const std::string& message) -> Result<void> {
        exec(db_, "ROLLBACK");
        return makeError(message);
    };
    Statement remove(db_, "DELETE FROM TerminalSession WHERE id = ?");
    Statement upsert(db_, "INSERT OR REPLACE INTO TerminalSession (id, name, workingDirectory, "
                          "shellPath, createdAt, lastActivity, colorIndex) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
    if (!remove || !upsert)
        return rollback(sqlite3_errmsg(db_));
    for (const auto& [id, old] : known_) {
        if (rows.count(id))
            continue;
        sqlite3_reset(remove.st);
        sqlite3_bind_text(remove.st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(remove.st) != SQLITE_DONE)
            return rollback(sqlite3_errmsg(db_));
    }
    for (const auto& [id, row] : rows) {
        if (auto known = known_.find(id); known != known_.end() && known->second == row)
            continue;
        sqlite3_reset(upsert.st);
        sqlite3_bind_text(upsert.st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert.st, 2, row.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert.st, 3, row.workingDirectory.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert.st, 4, row.shellPath.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(upsert.st, 5, row.createdAt);
        sqlite3_bind_double(upsert.st, 6, row.lastActivity);
        sqlite3_bind_int(upsert.st, 7, row.colorIndex);
        if (sqlite3_step(upsert.st) != SQLITE_DONE)
            return rollback(sqlite3_errmsg(db_));
    }
    if (auto r = exec(db_, "COMMIT"); !r)
        return rollback(r.error());
    known_ = std::move(rows);
    return {};
}

} // namespace vantorel
