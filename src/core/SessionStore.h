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
#include <sys/types.h>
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
            foreign,     // another program's database: tables of its own, none of ours
        };
        std::string description;
        Reason reason = Reason::unavailable;
    };

    ~SessionStore();
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // Opens (or creates) the store at path, checks the layout of its table
    // and reads every page once. Another program's lock is waited for only
    // briefly: this runs on the main thread while the app runs.
    static std::unique_ptr<SessionStore> openFile(const std::string& path, OpenError* error);
    static std::unique_ptr<SessionStore> openInMemory();

    // Start-up: the file store. A damaged store, or anything else in its
    // place, is moved aside with its sidecars to
    // "vantorel.store.damaged-<local time>" (never deleted) and a new store
    // is created; so are sidecars left without their store. When that
    // cannot be done, or the store cannot be read at all, sessions live in
    // memory for this run. Every case the user would otherwise only notice
    // later leaves a startup notice. Only here is a lock waited for a while:
    // no window is up yet, and a store briefly busy should not cost the run's
    // sessions.
    static std::unique_ptr<SessionStore> openAtStartup() {
        return openAtStartup(std::time(nullptr));
    }
    // The same, naming a moved-aside store after the given time.
    static std::unique_ptr<SessionStore> openAtStartup(std::time_t now);

    // What a path names, to tell whether it is still the file that is open.
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };
    // Who a save answers: a failure of a later try is told once until a
    // save works, while a save the user's own action asks for (Save All, a
    // session opened, closed or renamed) tells its failure each time, even
    // after the user put the first notice away.
    enum class Asker { retry, user };
    // The result of following the store's path.
    enum class Follow {
        unchanged, // the path still holds the open store
        restarted, // it did not: the store at the path is open now, still empty of this run's rows
        failed,    // it did not, and no store could be opened there; the user was told
    };

    Kind kind() const { return kind_; }
    // Where a file store lives; empty in memory.
    const std::string& path() const { return path_; }
    // A file store SQLite could open for reading only: every save fails
    // until one finds it can be written again.
    bool isReadOnly() const { return readOnly_; }
    // False when the sessions live in memory because no store could be
    // opened at start: no save can keep them before the next start.
    bool canSaveLater() const { return !memoryOnly_; }
    // One line for the user about what start-up did to the store or why
    // sessions will not be saved; handed out once.
    std::optional<std::string> takeStartupNotice() { return std::exchange(notice_, std::nullopt); }

    // False once the path names another file than the one open (deleted,
    // or replaced by a rename): SQLite writes on into the file it opened,
    // which no later start would find.
    bool holdsItsPath() const;
    // When the path no longer holds the open store, whatever stands there
    // now is taken as start-up takes it (anything that cannot serve as a
    // store is moved aside with its sidecars, never deleted; a store of ours
    // is used), the open store's own sidecars are moved out of its way, and
    // the user is told once. The next save then writes every record.
    Follow followPath(Asker asker = Asker::retry) { return followPath(std::time(nullptr), asker); }
    Follow followPath(std::time_t now, Asker asker = Asker::retry);

    // What closing now would lose of the given sessions, against what the
    // store's file holds as read now: sessions it does not hold, ones it
    // holds otherwise (their names, folders, shells or colours), and ones
    // this process closed that it still holds, which would come back at the
    // next start. Sessions kept in memory are all lost with the run.
    struct Unsaved {
        int opened = 0;
        int changed = 0;
        int closed = 0;
        // The file could not be read: nothing is known to be kept.
        bool unread = false;
        bool any() const { return unread || opened > 0 || changed > 0 || closed > 0; }
    };
    Unsaved unsavedOf(const std::vector<TerminalSession>& sessions);

    // Whether a save that finds the store held by another program tells the
    // user at once, or leaves that to a later try (a lock is often brief).
    enum class WhenBusy { tell, keepQuiet };

    // All records, oldest createdAt first.
    Result<std::vector<TerminalSession>> fetchAll();
    // Brings the store up to date with this process's records, row by row in
    // one transaction: inserts the new ones, updates the ones that changed
    // since this process last read or wrote them, and deletes the ones this
    // process had and no longer has. Rows another instance sharing the home
    // folder added or changed meanwhile are left as they are. The path is
    // followed first, so a store removed or replaced meanwhile gets every
    // record again. Another program's lock is waited for no longer than
    // part of a frame: the save fails and the caller tries again later. A
    // read-only store is opened again first, so a store whose folder can be
    // written again takes the save. A save succeeds only once every record
    // is in a store that can be written: never on a read-only store, nor in
    // memory for want of a file. A failure is told to the user as the asker
    // wants it, and a save that works after one was told says so; the error
    // is the reason as the user reads it.
    Result<void> saveAll(const std::vector<TerminalSession>& sessions,
                         WhenBusy whenBusy = WhenBusy::tell, Asker asker = Asker::retry);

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
    static Row rowOf(const TerminalSession& session);
    // Every stored row by id, oldest createdAt first, as the file holds it now.
    Result<std::vector<std::pair<std::string, Row>>> readRows();
    static std::unique_ptr<SessionStore> openFile(const std::string& path, OpenError* error,
                                                  int busyWaitMs);
    static std::unique_ptr<SessionStore> prepare(sqlite3* db, Kind kind, OpenError* error,
                                                 int busyWaitMs);
    // A store whose folder cannot be written, read as it stands; nothing
    // where it cannot be.
    static std::unique_ptr<SessionStore> openFrozen(const std::string& path);
    // Notes what the path and its sidecars name now, as the open store's.
    void rememberFiles();
    // Takes over the connection and files of a store opened at the path,
    // forgetting the rows known from the old one; the old connection closes
    // without touching anything by name.
    void replaceWith(SessionStore& fresh);
    // The user hears of save failures once until a save works again; a
    // save the user asked for is answered each time.
    void tellFailure(const std::string& text, Asker asker);
    // Another program holds the store: told now or left to a later try.
    Result<void> inUse(WhenBusy whenBusy, Asker asker);
    // Closes the read-only connection and opens the store at the path
    // again; why it still cannot be written (the description as the user
    // reads it), or nothing once it can.
    std::optional<OpenError> reopenWritable();
    // busy: the failure was another program's lock.
    Result<void> writeRows(const std::vector<TerminalSession>& sessions, bool& busy);

    sqlite3* db_;
    Kind kind_;
    bool readOnly_ = false;
    // Read as it stands, without the index SQLite keeps beside it.
    bool frozen_ = false;
    std::optional<std::string> notice_;
    std::string path_;
    std::optional<FileIdentity> file_;
    // The "-wal" and "-shm" files the connection opened, by suffix.
    std::map<std::string, FileIdentity> sidecars_;
    bool failureTold_ = false;
    // Why sessions live in memory for this run, as the user reads it; set
    // only for the memory store start-up falls back to.
    std::optional<std::string> memoryOnly_;
    // The last failure to open a read-only store again, logged once each.
    std::string reopenError_;
    // Why the last follow of the path failed; busy when another program
    // holds what stands there now.
    std::string followFailure_;
    bool followBusy_ = false;
    // The path has not held the open store since a save that could not
    // start a new one.
    bool pathLost_ = false;
    // The rows by id as this process last read or wrote them.
    std::map<std::string, Row> known_;
};

} // namespace vantorel
