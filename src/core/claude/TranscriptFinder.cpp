// Transcript search that is cheap enough for every poll.
#include "core/claude/TranscriptFinder.h"

#include "core/claude/ClaudeProjectLocator.h"

#include <dirent.h>
#include <sys/stat.h>

namespace vantorel {

namespace {

// The seconds and nanoseconds are summed, then cut to system_clock's own duration.
TranscriptFinder::TimePoint timeOf(const struct timespec& t) {
    return TranscriptFinder::TimePoint(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

std::optional<TranscriptFinder::TimePoint> modifiedAt(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return timeOf(st.st_mtim);
}

} // namespace

// The stat comes first so the folder's current stamp can be compared with the last one. A folder
// that cannot be stat'ed resets listed_, so its later appearance counts as a change.
bool TranscriptFinder::folderChanged(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
        // Nothing to list; a folder created later is new.
        listed_ = false;
        folder_ = folder;
        return false;
    }
    // Only a listed, unchanged folder with the very same stamp counts as unchanged; the first call
    // or a switch of folder always relists.
    const bool sameStamp = listed_ && folder == folder_ && st.st_mtim.tv_sec == stamp_.tv_sec &&
                           st.st_mtim.tv_nsec == stamp_.tv_nsec;
    const auto stampAge = std::chrono::system_clock::now() - timeOf(st.st_mtim);
    folder_ = folder;
    stamp_ = st.st_mtim;
    listed_ = true;
    // A stamp younger than kStampTrust relists even when equal: a stamp set 1.5 s ago relists on
    // every look until it is 2 s old.
    return !sameStamp || stampAge < kStampTrust;
}

void TranscriptFinder::listTranscripts(const std::string& folder) {
    // Cleared first, so a folder that cannot be opened leaves an empty list.
    transcripts_.clear();
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (!name.ends_with(".jsonl"))
            continue;
        std::string path = folder + "/" + std::string(name);
        if (auto modified = modifiedAt(path))
            transcripts_.push_back({std::move(path), *modified});
    }
    ::closedir(d);
}

// The followed transcript takes the time its reader reported (knownModified_) instead of a stat. A
// transcript that has vanished counts as written but keeps its old time.
bool TranscriptFinder::restatTranscripts() {
    bool written = false;
    for (auto& t : transcripts_) {
        const auto modified =
            knownPath_ && *knownPath_ == t.path ? knownModified_ : modifiedAt(t.path);
        if (!modified || *modified != t.modified)
            written = true;
        if (modified)
            t.modified = *modified;
    }
    return written;
}

std::optional<std::string> TranscriptFinder::find() {
    look();
    return lastFound_;
}

bool TranscriptFinder::look() {
    // A folder named after the whole working directory stays the same from
    // look to look; only a cut, hashed name is looked for again.
    if (plainFolder_.empty() &&
        ClaudeProjectLocator::claudeProjectDirName(workingDirectory_).size() <=
            ClaudeProjectLocator::kMaxDirNameLength)
        plainFolder_ = ClaudeProjectLocator::projectFolder(workingDirectory_);
    std::string hashed;
    if (plainFolder_.empty())
        hashed = ClaudeProjectLocator::projectFolder(workingDirectory_);
    const std::string& folder = plainFolder_.empty() ? hashed : plainFolder_;
    bool relist = folderChanged(folder);
    // Another tab took the one found since: look again.
    if (lastFound_ && skip_ && skip_(*lastFound_))
        relist = true;
    timesFresh_ = false;
    if (!listed_) {
        transcripts_.clear();
    } else if (!relist && ++looksSinceWriteCheck_ >= kLooksPerWriteCheck) {
        // A transcript carried on may now belong to the tab ("written since").
        relist = restatTranscripts();
        timesFresh_ = true;
    }
    bool changed = false;
    if (relist) {
        // The newest eligible transcript decides `changed`. The listing is refreshed in the same
        // step, so writtenAfter compares against current times.
        auto latest = ClaudeProjectLocator::findLatestJSONL(folder, tabCreatedAt_, skip_);
        changed = latest != lastFound_;
        lastFound_ = std::move(latest);
        listTranscripts(folder);
        looksSinceWriteCheck_ = 0;
        timesFresh_ = true;
    }
    return changed;
}

// The followed transcript's time comes from the listing when it is there, else from a stat.
// Without either time, nothing is offered.
std::optional<std::string> TranscriptFinder::writtenAfter(const std::string& current) const {
    std::optional<TimePoint> currentModified;
    for (const auto& t : transcripts_)
        if (t.path == current)
            currentModified = t.modified;
    if (!currentModified)
        currentModified = modifiedAt(current);
    if (!currentModified)
        return std::nullopt;
    const Transcript* latest = nullptr;
    for (const auto& t : transcripts_) {
        // A candidate must be written at least kQuietBeforeTakeOver after `current`: if `current`
        // was last written at t, one written at t+3 s is passed over and one at t+6 s qualifies.
        if (t.path == current || t.modified - *currentModified < kQuietBeforeTakeOver)
            continue;
        // Written before the tab started, so not this tab's.
        if (tabCreatedAt_ && t.modified < *tabCreatedAt_)
            continue;
        if (skip_ && skip_(t.path))
            continue;
        if (!latest || t.modified > latest->modified)
            latest = &t;
    }
    if (!latest)
        return std::nullopt;
    return latest->path;
}

std::optional<std::string> TranscriptFinder::newerThan(const std::string& current,
                                                       std::optional<TimePoint> written) {
    // Seeding lastFound_ with `current` keeps look from reporting the followed transcript itself
    // as a change.
    if (!lastFound_)
        lastFound_ = current;
    // knownPath_ points at the caller's string only during this look and is reset right after, so
    // it never outlives `current`.
    knownPath_ = written ? &current : nullptr;
    knownModified_ = written.value_or(TimePoint{});
    const bool changed = look();
    knownPath_ = nullptr;
    // A transcript begun since the last look.
    if (lastFound_ && *lastFound_ != current && changed)
        return lastFound_;
    // Without a relist or stat round in this look, the listed times may be stale, so no takeover
    // is judged.
    if (!timesFresh_)
        return std::nullopt;
    return writtenAfter(current);
}

} // namespace vantorel
