// SQLite session store, its start-up and its path while it runs: a store
// that cannot be read is moved aside, never deleted, a store removed or
// replaced meanwhile is started again at its path, and the user is told.
#include "core/SessionStore.h"

#include "base/VRLog.h"
#include "core/PathText.h"
#include "core/UserNotices.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <glib.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantorel {

namespace {

using OpenError = SessionStore::OpenError;

// While the app runs, every store operation is on the main thread: another
// program's lock is waited for no longer than part of a frame, and the save
// is made again later. At start-up no window waits yet, and a lock held for
// a moment must not leave the run's sessions in memory.
constexpr int kBusyWaitWhileRunningMs = 10;
constexpr int kBusyWaitAtStartupMs = 2000;
// Openings of a store that another program keeps replacing meanwhile.
constexpr int kOpenAttempts = 5;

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

OpenError::Reason reasonOf(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenError::Reason::busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return OpenError::Reason::damaged;
    case SQLITE_READONLY:
        return OpenError::Reason::readOnly;
    default:
        return OpenError::Reason::unavailable;
    }
}

// An empty database is ours to fill; one that holds tables or views of
// another program and no table of ours is not, and nothing is written
// into it.
std::optional<OpenError> foreignContents(sqlite3* db) {
    Statement st(db, "SELECT coalesce(sum(lower(name) = 'terminalsession' AND type = 'table'), 0), "
                     "coalesce(sum(lower(name) <> 'terminalsession'), 0) FROM sqlite_master "
                     "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    if (!st || sqlite3_step(st.st) != SQLITE_ROW)
        return OpenError{sqlite3_errmsg(db), reasonOf(sqlite3_extended_errcode(db))};
    if (sqlite3_column_int(st.st, 0) == 0 && sqlite3_column_int(st.st, 1) > 0)
        return OpenError{"The store holds another program's tables and none of TerminalSession.",
                         OpenError::Reason::foreign};
    return std::nullopt;
}

// Reads the store once through: whose it is, the layout of our table
// (none yet is fine), then every page, since a store cut short can open and
// still fail at its first read of the records. The store is small.
std::optional<OpenError> problemInContents(sqlite3* db) {
    auto failure = [&](std::string description) {
        return OpenError{std::move(description), reasonOf(sqlite3_extended_errcode(db))};
    };
    if (auto foreign = foreignContents(db))
        return foreign;
    Statement info(db, "PRAGMA table_info(TerminalSession)");
    if (!info)
        return failure(sqlite3_errmsg(db));
    size_t index = 0;
    bool compatible = true;
    int rc;
    while ((rc = sqlite3_step(info.st)) == SQLITE_ROW) {
        if (index >= std::size(kColumns) || text(info.st, 1) != kColumns[index])
            compatible = false;
        ++index;
    }
    if (rc != SQLITE_DONE)
        return failure(sqlite3_errmsg(db));
    // A table of an incompatible layout cannot hold our records.
    if (index > 0 && (!compatible || index != std::size(kColumns)))
        return OpenError{"The store's schema is not compatible with TerminalSession.",
                         OpenError::Reason::damaged};
    Statement check(db, "PRAGMA quick_check");
    if (!check || sqlite3_step(check.st) != SQLITE_ROW)
        return failure(sqlite3_errmsg(db));
    if (const std::string verdict = text(check.st, 0); verdict != "ok")
        return OpenError{"database disk image is malformed: " + verdict,
                         OpenError::Reason::damaged};
    return std::nullopt;
}

// Looks for damage through a connection that cannot write: one that can
// would fold the sidecars into a damaged store, or drop them, as it closes.
// A store kept busy is reported too, so start-up waits for it only once.
std::optional<OpenError> damageOrLockFound(const std::string& path, int busyWaitMs) {
    sqlite3* db = nullptr;
    std::optional<OpenError> problem;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, busyWaitMs);
        sqlite3_extended_result_codes(db, 1);
        problem = problemInContents(db);
    }
    sqlite3_close_v2(db);
    // Anything else (a journal to replay) is for the real opening.
    if (problem && problem->reason != OpenError::Reason::damaged &&
        problem->reason != OpenError::Reason::foreign && problem->reason != OpenError::Reason::busy)
        problem.reset();
    return problem;
}

// The store's file, then the sidecars where SQLite keeps its unfinished
// work under the same name: a store moved without them loses what they hold.
constexpr const char* kStoreSuffixes[] = {"", "-wal", "-shm", "-journal"};
// Enough for several damaged stores within one second.
constexpr int kMaxAsideAttempts = 100;

bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Something other than a file (a folder, a socket) where the store belongs.
bool isOccupiedByNonFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "vantorel.store.damaged-20250131-142502" in local time, with "-2", "-3"...
// when that name (or one of its sidecars) is taken.
std::string freeAsideName(const std::string& storePath, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = storePath + ".damaged-" + stamp;
    for (int attempt = 1; attempt < kMaxAsideAttempts; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        bool taken = false;
        for (const char* suffix : kStoreSuffixes)
            taken = taken || entryExists(name + suffix);
        if (!taken)
            return name;
    }
    return {};
}

// Moves what stands at the store's path under the given suffixes to the
// aside name, so SQLite still reads a store and its sidecars together
// there. Nothing is deleted and nothing replaced. When one cannot follow,
// what moved goes back: a new store must not start beside an old one's log.
Result<void> moveAside(const std::string& storePath, const std::string& aside,
                       const std::vector<std::string>& suffixes) {
    std::vector<std::string> moved;
    for (const std::string& suffix : suffixes) {
        if (!entryExists(storePath + suffix))
            continue;
        if (auto done = FileIO::moveWithoutReplacing(storePath + suffix, aside + suffix); !done) {
            for (auto back = moved.rbegin(); back != moved.rend(); ++back)
                (void)FileIO::moveWithoutReplacing(aside + *back, storePath + *back);
            return makeError(suffix.empty() ? done.error()
                                            : "its " + suffix.substr(1) + " file: " + done.error());
        }
        moved.push_back(suffix);
    }
    return {};
}

const std::vector<std::string> kAllSuffixes(std::begin(kStoreSuffixes), std::end(kStoreSuffixes));

// Moves the store and its sidecars aside under one new name; on success
// the new name.
Result<std::string> moveStoreAside(const std::string& storePath, std::time_t now) {
    const std::string aside = freeAsideName(storePath, now);
    if (aside.empty())
        return makeError("no free name beside it");
    if (auto moved = moveAside(storePath, aside, kAllSuffixes); !moved)
        return makeError(moved.error());
    return aside;
}

// The sidecars standing at the store's path while the store itself is gone.
std::vector<std::string> strayFilesOf(const std::string& storePath) {
    std::vector<std::string> strays;
    if (entryExists(storePath))
        return strays;
    for (const std::string& suffix : kAllSuffixes)
        if (!suffix.empty() && entryExists(storePath + suffix))
            strays.push_back(suffix);
    return strays;
}

std::optional<SessionStore::FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return SessionStore::FileIdentity{st.st_dev, st.st_ino};
}

// SQLite makes a store's log and index with the store's own mode, so a
// store read while its mode forbade writing leaves them read-only too, and
// once the store can be written again every write would still fail on
// them. Ours are given the store's mode again; nothing is changed in them.
void letSidecarsFollowTheStore(const std::string& path) {
    struct stat store {};
    if (::stat(path.c_str(), &store) != 0 || !S_ISREG(store.st_mode) ||
        ::access(path.c_str(), W_OK) != 0)
        return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string sidecar = path + suffix;
        struct stat st {};
        if (::lstat(sidecar.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || ::access(sidecar.c_str(), W_OK) == 0)
            continue;
        if (::chmod(sidecar.c_str(), store.st_mode & 0777) == 0)
            VRLog::info("Session store's " + std::string(suffix + 1) +
                        " file can be written again, as the store can: " + sidecar);
    }
}

std::string cannotSave(const std::string& why) {
    return "Sessions can't be saved: " + why + ".";
}

} // namespace

SessionStore::~SessionStore() {
    sqlite3_close_v2(db_);
}

std::unique_ptr<SessionStore> SessionStore::prepare(sqlite3* db, Kind kind, OpenError* error,
                                                    int busyWaitMs) {
    auto fail = [&](OpenError::Reason reason,
                    const std::string& description) -> std::unique_ptr<SessionStore> {
        if (error) {
            error->description = description;
            error->reason = reason;
        }
        sqlite3_close_v2(db);
        return nullptr;
    };
    auto failWithCode = [&](const std::string& description) {
        return fail(reasonOf(sqlite3_extended_errcode(db)), description);
    };
    sqlite3_busy_timeout(db, busyWaitMs);
    sqlite3_extended_result_codes(db, 1);
    // SQLite opens a file it may not write for reading only, without a word.
    const bool readOnly = kind == Kind::File && sqlite3_db_readonly(db, "main") == 1;
    // Even the change of journal below is a write: another program's
    // database is left as it was found.
    if (auto foreign = kind == Kind::File ? foreignContents(db) : std::nullopt) {
        if (error)
            *error = *foreign;
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (kind == Kind::File && !readOnly) {
        // WAL gives the store its "-wal" and "-shm" sidecars and lets readers
        // run beside the writer.
        if (auto r = exec(db, "PRAGMA journal_mode=WAL"); !r)
            return failWithCode(r.error());
    }
    if (auto r = exec(db, kCreateTable); !r)
        return failWithCode(r.error());
    if (auto problem = problemInContents(db)) {
        if (error)
            *error = *problem;
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::unique_ptr<SessionStore> store(new SessionStore(db, kind));
    store->readOnly_ = readOnly;
    return store;
}

std::unique_ptr<SessionStore> SessionStore::openFile(const std::string& path, OpenError* error) {
    return openFile(path, error, kBusyWaitWhileRunningMs);
}

std::unique_ptr<SessionStore> SessionStore::openFile(const std::string& path, OpenError* error,
                                                     int busyWaitMs) {
    auto openOnce = [&]() -> std::unique_ptr<SessionStore> {
        letSidecarsFollowTheStore(path);
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(
            path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            if (error) {
                error->description = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
                error->reason = reasonOf(rc);
            }
            sqlite3_close_v2(db);
            return nullptr;
        }
        return prepare(db, Kind::File, error, busyWaitMs);
    };
    // SQLite does not say which file it opened; it is the one the path
    // named both before and after, unless another program renamed a file
    // over it meanwhile. A store it had to create is opened again to know.
    for (int attempt = 1;; ++attempt) {
        const auto before = identityOf(path);
        auto store = openOnce();
        if (!store) {
            if (error && error->reason == OpenError::Reason::unavailable)
                if (auto frozen = openFrozen(path))
                    return frozen;
            return nullptr;
        }
        store->path_ = path;
        store->rememberFiles();
        if (before && store->file_ == before)
            return store;
        sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (attempt == kOpenAttempts) {
            if (error)
                *error = {"it was replaced each time it was opened", OpenError::Reason::busy};
            return nullptr;
        }
    }
}

// SQLite reads a store in WAL mode through an index it keeps beside it, and
// cannot open one whose folder it may not write when that index is not
// there. Where no log of unfolded writes lies beside it either, the file
// alone holds every session and nothing can change it while the folder
// stays so: it is read as it stands, for reading only, and opened as usual
// once the folder can be written.
std::unique_ptr<SessionStore> SessionStore::openFrozen(const std::string& path) {
    struct stat st {};
    if (::access(FileIO::folderOf(path).c_str(), W_OK) == 0 || ::stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || entryExists(path + "-wal"))
        return nullptr;
    // SQLite reads "?", "#" and "%" in a "file:" address as its own.
    gchar* escaped = g_uri_escape_string(path.c_str(), "/", FALSE);
    const std::string address = std::string("file:") + escaped + "?immutable=1";
    g_free(escaped);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(address.c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    auto store = prepare(db, Kind::File, nullptr, kBusyWaitWhileRunningMs);
    if (!store)
        return nullptr;
    store->path_ = path;
    store->rememberFiles();
    store->frozen_ = true;
    return store;
}

std::unique_ptr<SessionStore> SessionStore::openInMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return prepare(db, Kind::Memory, nullptr, kBusyWaitWhileRunningMs);
}

std::unique_ptr<SessionStore> SessionStore::openAtStartup(std::time_t now) {
    const std::string folderError = SupportPaths::ensureSupportFolder();
    if (!folderError.empty())
        VRLog::error("Failed to create app support directory: " + folderError);
    const std::string path = SupportPaths::storePath();

    // why: the reason no save can work in this run.
    auto inMemoryWith = [](std::string notice, std::string why) {
        auto memory = openInMemory();
        if (!memory) {
            VRLog::error("Failed to create an in-memory ModelContainer");
            std::abort();
        }
        memory->notice_ = std::move(notice);
        memory->memoryOnly_ = std::move(why);
        return memory;
    };
    OpenError error;
    std::string notice;
    // A log without its store (the store removed after a writer was killed)
    // must not meet a new store: SQLite would replay it into the new file.
    // Moved aside as while the app runs, and said once.
    const auto strays = strayFilesOf(path);
    if (!strays.empty()) {
        VRLog::error("Session store missing, its sidecars left beside it: " + path);
        const auto aside = moveStoreAside(path, now);
        if (!aside) {
            VRLog::error("Failed to move the session store's sidecars aside, using memory for "
                         "this run: " +
                         path + ": " + aside.error());
            std::string why = "the session store " + pathInSentence(path) +
                              " was missing, and the files it left beside it could not be moved "
                              "aside (" +
                              aside.error() + ")";
            return inMemoryWith(cannotSave(why), why);
        }
        VRLog::info("Database files moved aside for fresh start: " + *aside);
        std::string moved;
        for (const std::string& suffix : strays)
            moved += (moved.empty() ? "" : ", ") + pathInSentence(*aside + suffix);
        notice = "The session store " + pathInSentence(path) +
                 " was missing, and the files it left beside it were moved to " + moved + ".";
    }
    // Checked before SQLite opens it: opening a pipe for reading waits for
    // a writer that never comes.
    const bool notAFile = isOccupiedByNonFile(path);
    if (notAFile) {
        error = {"not a regular file", OpenError::Reason::unavailable};
    } else if (auto problem = damageOrLockFound(path, kBusyWaitAtStartupMs)) {
        error = *problem;
    } else if (auto store = openFile(path, &error, kBusyWaitAtStartupMs)) {
        sqlite3_busy_timeout(store->db_, kBusyWaitWhileRunningMs);
        if (store->readOnly_) {
            VRLog::error("Session store is read-only, sessions will not be saved: " + path);
            store->notice_ = cannotSave(pathInSentence(path) + " is read-only");
            store->failureTold_ = true;
        } else if (!notice.empty()) {
            store->notice_ = notice + " A new store was started.";
        }
        return store;
    }
    if (!notice.empty())
        notice += " ";

    std::string why;
    const bool foreign = error.reason == OpenError::Reason::foreign;
    if (notAFile || foreign || error.reason == OpenError::Reason::damaged) {
        VRLog::error("ModelContainer init failed, resetting database: " + error.description);
        // Never deleted: the old store holds the user's sessions, and
        // whatever else sits in its place is not ours to remove.
        auto aside = moveStoreAside(path, now);
        if (!aside) {
            VRLog::error("Failed to move the session store aside, using memory for this run: " +
                         path + ": " + aside.error());
            why = "the session store " + pathInSentence(path) +
                  " could not be read and could not be moved aside (" + aside.error() + ")";
            notice += cannotSave(why);
        } else {
            VRLog::info("Database files moved aside for fresh start: " + *aside);
            const std::string what =
                notAFile ? pathInSentence(path) +
                               (isFolder(*aside) ? " is a folder" : " is a special file") +
                               ", not a session store"
                : foreign
                    ? pathInSentence(path) + " is another program's database, not a session store"
                    : "The session store could not be read";
            notice += what + ". It was moved to " + pathInSentence(*aside);
            if (auto store = openFile(path, &error, kBusyWaitAtStartupMs)) {
                sqlite3_busy_timeout(store->db_, kBusyWaitWhileRunningMs);
                store->notice_ = notice + ", and a new store was started.";
                return store;
            }
            VRLog::error("Failed to create ModelContainer after reset: " + error.description +
                         " (" + path + ")");
            why = "a new store could not be created (" + error.description + ")";
            notice += ". " + cannotSave(why);
        }
    } else if (error.reason == OpenError::Reason::busy) {
        // Moving a store another instance is using would take it from under it.
        VRLog::error("ModelContainer init failed, store is busy, using memory for this run: " +
                     error.description);
        why = pathInSentence(path) + " is in use by another program";
        notice += cannotSave(why);
    } else {
        VRLog::error("ModelContainer init failed, using memory for this run: " + error.description +
                     " (" + path + ")");
        const std::string folder = SupportPaths::supportFolder();
        const bool folderReadOnly = folderError.empty() && ::access(folder.c_str(), W_OK) != 0 &&
                                    (errno == EROFS || errno == EACCES);
        // SQLite says only that it could not open the file; what it could
        // not make is told by name. A store in WAL mode is read through its
        // index, made beside it when missing.
        const bool indexMissing = folderReadOnly && entryExists(path) &&
                                  entryExists(path + "-wal") && !entryExists(path + "-shm");
        if (error.reason == OpenError::Reason::readOnly)
            why = pathInSentence(path) + " is read-only";
        else if (!folderError.empty())
            why = "the folder " + pathInSentence(folder) + " could not be created (" + folderError +
                  ")";
        else if (indexMissing)
            why = "the store's index file " + pathInSentence(path + "-shm") +
                  " is missing and cannot be made there, since the folder " +
                  pathInSentence(folder) + " is read-only";
        else if (folderReadOnly && !entryExists(path))
            why = "the folder " + pathInSentence(folder) + " is read-only";
        else
            why = pathInSentence(path) + " could not be opened (" + error.description + ")";
        notice += cannotSave(why);
        if (indexMissing)
            notice += " The sessions stored in it are kept and come back at the next start once "
                      "the folder can be written.";
    }
    return inMemoryWith(notice, why);
}

void SessionStore::rememberFiles() {
    file_ = identityOf(path_);
    sidecars_.clear();
    for (const char* suffix : {"-wal", "-shm"})
        if (auto sidecar = identityOf(path_ + suffix))
            sidecars_[suffix] = *sidecar;
}

bool SessionStore::holdsItsPath() const {
    if (kind_ != Kind::File || !file_)
        return true;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0)
        // A folder that cannot be searched says nothing about the store.
        return errno != ENOENT && errno != ENOTDIR;
    return S_ISREG(st.st_mode) && FileIdentity{st.st_dev, st.st_ino} == *file_;
}

void SessionStore::tellFailure(const std::string& text, Asker asker) {
    if (std::exchange(failureTold_, true) && asker != Asker::user)
        return;
    UserNotices::shared().post(text);
}

void SessionStore::replaceWith(SessionStore& fresh) {
    // Closing the last connection folds the log into the store and deletes
    // the sidecars by name: names that now belong to the store at the path.
    if (db_)
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::swap(db_, fresh.db_);
    readOnly_ = fresh.readOnly_;
    frozen_ = fresh.frozen_;
    file_ = fresh.file_;
    sidecars_ = fresh.sidecars_;
    known_.clear();
}

SessionStore::Follow SessionStore::followPath(std::time_t now, Asker asker) {
    if (holdsItsPath())
        return Follow::unchanged;
    const bool removed = !entryExists(path_);
    // Each save retries until a store can be started; the log hears of it
    // once, as the user does.
    const bool firstTry = !std::exchange(pathLost_, true);
    if (firstTry)
        VRLog::error(std::string("Session store ") + (removed ? "removed" : "replaced") +
                     " while running: " + path_);
    followBusy_ = false;
    auto fail = [&](const std::string& why) {
        if (firstTry)
            VRLog::error("Failed to start a new session store: " + path_ + ": " + why);
        followFailure_ = "the session store " + pathInSentence(path_) + " was " +
                         (removed ? "removed" : "replaced") +
                         " while the app ran, and a new one could not be started (" + why + ")";
        // Told as a lock on the store itself is: a lock is often brief.
        if (!followBusy_)
            tellFailure(cannotSave(followFailure_), asker);
        return Follow::failed;
    };
    // The open store's log and index belong to the store that is gone:
    // beside another store SQLite would read them as that store's. They go
    // under a name of their own, never the one what replaced it goes under:
    // there SQLite would read them as its log and fold our pages into it.
    std::vector<std::string> ours;
    for (const auto& [suffix, identity] : sidecars_)
        if (identityOf(path_ + suffix) == identity)
            ours.push_back(suffix);
    if (!ours.empty()) {
        const std::string oursAside = freeAsideName(path_, now);
        if (oursAside.empty())
            return fail("no free name beside it");
        if (auto moved = moveAside(path_, oursAside, ours); !moved)
            return fail(moved.error());
        VRLog::info("The log of the session store that is gone moved aside: " + oursAside);
    }

    // What stands there now is taken as start-up takes it.
    bool moveWhatStands = false;
    if (removed) {
        // Sidecars without their store cannot be read with a new one.
        moveWhatStands = std::any_of(kAllSuffixes.begin(), kAllSuffixes.end(),
                                     [&](const auto& s) { return entryExists(path_ + s); });
    } else if (isOccupiedByNonFile(path_)) {
        moveWhatStands = true;
    } else if (auto found = damageOrLockFound(path_, kBusyWaitWhileRunningMs)) {
        if (found->reason == OpenError::Reason::busy) {
            followBusy_ = true;
            return fail("what stands there now is in use by another program");
        }
        moveWhatStands = true;
    }
    std::string movedAside;
    OpenError problem;
    if (moveWhatStands) {
        // A name none of whose sidecars stands yet: our old log took one.
        movedAside = freeAsideName(path_, now);
        if (movedAside.empty())
            return fail("no free name beside it");
        if (auto moved = moveAside(path_, movedAside, kAllSuffixes); !moved)
            return fail(moved.error());
        VRLog::info("Database files moved aside for fresh start: " + movedAside);
    }

    auto fresh = openFile(path_, &problem);
    if (!fresh)
        return fail(problem.description);
    replaceWith(*fresh);
    pathLost_ = false;
    std::string notice = "The session store " + pathInSentence(path_) + " was " +
                         (removed ? "removed" : "replaced") + " while the app ran. ";
    if (!removed && movedAside.empty())
        notice += "The open sessions were saved into the store now in its place.";
    else if (!removed)
        notice += "What replaced it was moved to " + pathInSentence(movedAside) +
                  ", and the open sessions were saved into a new store.";
    else
        notice += "The open sessions were saved into a new store.";
    UserNotices::shared().post(notice);
    return Follow::restarted;
}

SessionStore::Row SessionStore::rowOf(const TerminalSession& s) {
    return Row{s.name,
               s.workingDirectory,
               s.shellPath,
               toSeconds(s.createdAt),
               toSeconds(s.lastActivity),
               s.colorIndex};
}

Result<std::vector<std::pair<std::string, SessionStore::Row>>> SessionStore::readRows() {
    if (!db_)
        return makeError("the session store is not open");
    Statement st(db_, "SELECT id, name, workingDirectory, shellPath, createdAt, lastActivity, "
                      "colorIndex FROM TerminalSession ORDER BY createdAt ASC");
    if (!st)
        return makeError(sqlite3_errmsg(db_));
    std::vector<std::pair<std::string, Row>> rows;
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW)
        rows.emplace_back(text(st.st, 0),
                          Row{text(st.st, 1), text(st.st, 2), text(st.st, 3),
                              sqlite3_column_double(st.st, 4), sqlite3_column_double(st.st, 5),
                              sqlite3_column_int(st.st, 6)});
    if (rc != SQLITE_DONE)
        return makeError(sqlite3_errmsg(db_));
    return rows;
}

Result<std::vector<TerminalSession>> SessionStore::fetchAll() {
    auto rows = readRows();
    if (!rows)
        return makeError(rows.error());
    std::vector<TerminalSession> out;
    known_.clear();
    for (auto& [id, row] : *rows) {
        TerminalSession s;
        s.id = id;
        s.name = row.name;
        s.workingDirectory = row.workingDirectory;
        s.shellPath = row.shellPath;
        s.createdAt = fromSeconds(row.createdAt);
        s.lastActivity = fromSeconds(row.lastActivity);
        s.colorIndex = row.colorIndex;
        out.push_back(std::move(s));
        known_[id] = std::move(row);
    }
    return out;
}

SessionStore::Unsaved SessionStore::unsavedOf(const std::vector<TerminalSession>& sessions) {
    Unsaved unsaved;
    // Sessions kept in memory for want of a store end with the run.
    std::map<std::string, Row> stored;
    if (kind_ == Kind::File) {
        auto rows = readRows();
        if (!rows) {
            unsaved.unread = true;
            return unsaved;
        }
        stored.insert(rows->begin(), rows->end());
    }
    for (const auto& session : sessions) {
        const auto row = stored.find(session.id);
        if (row == stored.end()) {
            ++unsaved.opened;
            continue;
        }
        // The time of the last activity moves with every prompt of a
        // shell; losing it loses no session, name or folder.
        Row shown = rowOf(session);
        shown.lastActivity = row->second.lastActivity;
        if (!(shown == row->second))
            ++unsaved.changed;
        stored.erase(row);
    }
    // Rows another instance added are its own, not sessions this run closed.
    for (const auto& [id, row] : stored)
        unsaved.closed += known_.count(id) > 0;
    return unsaved;
}

Result<void> SessionStore::saveAll(const std::vector<TerminalSession>& sessions, WhenBusy whenBusy,
                                   Asker asker) {
    bool busy = false;
    if (kind_ != Kind::File) {
        auto written = writeRows(sessions, busy);
        // Kept for this run's reads, which is not saved: the user was told
        // at start why, and again whenever a save of theirs fails.
        if (written && memoryOnly_) {
            if (asker == Asker::user)
                UserNotices::shared().post(cannotSave(*memoryOnly_));
            return makeError(*memoryOnly_);
        }
        return written;
    }
    const Follow follow = followPath(asker);
    if (follow == Follow::failed)
        return followBusy_ ? inUse(whenBusy, asker) : makeError(followFailure_);
    if (readOnly_ || !db_) {
        if (const auto still = reopenWritable()) {
            if (still->reason == OpenError::Reason::busy)
                return inUse(whenBusy, asker);
            tellFailure(cannotSave(still->description), asker);
            return makeError(still->description);
        }
    }
    auto written = writeRows(sessions, busy);
    if (!written && !busy) {
        const std::string why = pathInSentence(path_) + ": " + written.error();
        tellFailure(cannotSave(why), asker);
        return makeError(why);
    }
    if (!written)
        return inUse(whenBusy, asker);
    // A restarted store said so itself.
    if (std::exchange(failureTold_, false) && follow != Follow::restarted)
        UserNotices::shared().post("Sessions are saved again.");
    return written;
}

Result<void> SessionStore::inUse(WhenBusy whenBusy, Asker asker) {
    const std::string why = pathInSentence(path_) + " is in use by another program";
    if (whenBusy == WhenBusy::tell)
        tellFailure(cannotSave(why), asker);
    return makeError(why);
}

std::optional<SessionStore::OpenError> SessionStore::reopenWritable() {
    const OpenError readOnly{pathInSentence(path_) + " is read-only", OpenError::Reason::readOnly};
    // Opening the store reads every page: not at each retry while the
    // system still refuses to write the file (a read-only mount, its mode),
    // or, for a store read as it stands, the folder its index needs.
    if (db_ && (::access(path_.c_str(), W_OK) != 0 ||
                (frozen_ && ::access(FileIO::folderOf(path_).c_str(), W_OK) != 0)))
        return readOnly;
    // SQLite shares the index of a store opened read-only with every later
    // connection to it in this process, so a new one could not write either:
    // the old one is closed first. Read-only, it has nothing to fold into
    // the store, and must not try through a descriptor opened for reading.
    if (db_)
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(std::exchange(db_, nullptr));
    OpenError error;
    auto fresh = openFile(path_, &error);
    if (!fresh) {
        if (error.description != std::exchange(reopenError_, error.description))
            VRLog::error("Failed to open the session store again: " + path_ + ": " +
                         error.description);
        if (error.reason != OpenError::Reason::busy)
            error.description =
                pathInSentence(path_) + " could not be opened (" + error.description + ")";
        return error;
    }
    reopenError_.clear();
    // The rows read from this same file still say what it holds; those of
    // another file nothing.
    auto known = fresh->file_ == file_ ? std::move(known_) : decltype(known_){};
    replaceWith(*fresh);
    known_ = std::move(known);
    if (readOnly_)
        return readOnly;
    VRLog::info("Session store can be written again: " + path_);
    return std::nullopt;
}

Result<void> SessionStore::writeRows(const std::vector<TerminalSession>& sessions, bool& busy) {
    std::map<std::string, Row> rows;
    for (const auto& s : sessions)
        rows[s.id] = rowOf(s);

    auto failed = [&](const std::string& message) -> Result<void> {
        const int code = sqlite3_extended_errcode(db_) & 0xff;
        busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        return makeError(message);
    };
    if (auto r = exec(db_, "BEGIN IMMEDIATE"); !r)
        return failed(r.error());
    auto rollback = [&](const std::string& message) -> Result<void> {
        auto failure = failed(message);
        exec(db_, "ROLLBACK");
        return failure;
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
