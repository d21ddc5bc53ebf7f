// Loading "config.json": the cache by file version, refusal, repair key by
// key, and the notices that tell the user what happened to the file.
#include "core/config/VantorelConfigCache.h"

#include "base/VRLog.h"
#include "core/UserNotices.h"
#include "core/settings/HomeFolderRule.h"
#include "platform/FileIO.h"
#include "platform/GuardedWrite.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantorel {

namespace {

using json = nlohmann::json;

// What tells one version of the file from the next without reading it.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const Stamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The last version read, with what load() made of it.
struct Cached {
    std::string path;
    Stamp stamp;
    std::string text;
    std::chrono::system_clock::time_point readAt;
    VantorelConfig config;
};

// One process-wide, non-recursive lock around load(); save() never takes it.
std::mutex& loadLock() {
    static std::mutex lock;
    return lock;
}

std::optional<Cached>& cached() {
    static std::optional<Cached> last;
    return last;
}

std::chrono::system_clock::time_point timeOf(const timespec& t) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

std::string shown(const std::string& path) {
    return HomeFolderRule::abbreviated(path);
}

// The file is left as it is and the defaults serve until it changes.
VantorelConfig refused(const std::string& path, const std::string& why) {
    UserNotices::shared().post("Settings file " + shown(path) + " " + why +
                               "; Vantorel uses its default settings and leaves the file as it "
                               "is.");
    return VantorelConfig{};
}

// A backup this process made: which file it copies and a hash of its text.
struct Backup {
    std::string of;
    std::string path;
    size_t hash = 0;
};

std::vector<Backup>& backupsMade() {
    static std::vector<Backup> made;
    return made;
}

struct Kept {
    std::string path;
    bool isNew = false;
};

// The same text is kept once: another program writing one damaged text
// again and again gets one backup, named in every notice.
Result<Kept> keepBackup(const std::string& path, const std::string& text) {
    auto& made = backupsMade();
    const size_t hash = std::hash<std::string>{}(text);
    for (const auto& backup : made) {
        if (backup.of != path || backup.hash != hash)
            continue;
        const auto held = FileIO::readRegularFile(backup.path, VantorelConfigCache::kMaxFileBytes);
        if (held && *held == text)
            return Kept{backup.path, false};
    }
    const std::string backup = VantorelConfigCache::backupPathFor(path);
    if (auto created = FileIO::createExclusively(backup, text, 0600); !created)
        return makeError(created.error());
    if (made.size() >= VantorelConfigCache::kBackupsRemembered)
        made.erase(made.begin());
    made.push_back({path, backup, hash});
    return Kept{backup, true};
}

// The text it copies was replaced by another program, not by us: the user
// lost nothing that the backup would hold for them.
void dropBackup(const Kept& kept) {
    if (!kept.isNew)
        return;
    auto& made = backupsMade();
    std::erase_if(made, [&](const Backup& b) { return b.path == kept.path; });
    if (::unlink(kept.path.c_str()) != 0)
        VRLog::error("Failed to remove " + kept.path + ": " + std::strerror(errno));
}

std::string pretty(const json& j) {
    // nlohmann's objects are ordered maps: the keys come out sorted.
    return j.dump(2) + "\n";
}

// Replaces the text we read, unless another writer got there first (then
// the next load reads theirs and the backup made for ours goes).
bool replace(const std::string& path, const GuardedWrite::Seen& seen, const std::string& text,
             const std::optional<Kept>& backup) {
    const auto written =
        GuardedWrite::write(path, seen, text, 0600, VantorelConfigCache::kMaxFileBytes);
    if (written.outcome == GuardedWrite::Outcome::failed) {
        VRLog::error("Failed to save config: " + written.error);
    } else if (written.outcome == GuardedWrite::Outcome::changed) {
        VRLog::info("config.json changed while it was repaired; the newer file stays");
        if (backup)
            dropBackup(*backup);
    }
    return written.outcome == GuardedWrite::Outcome::written;
}

VantorelConfig replaceUnparsable(const std::string& path, const std::string& text) {
    const std::string defaults = pretty(VantorelConfig{}.encode());
    // An empty file holds nothing to keep.
    if (text.empty()) {
        if (replace(path, text, defaults, std::nullopt))
            UserNotices::shared().post("Settings file " + shown(path) +
                                       " was empty; Vantorel uses its default settings.");
        return VantorelConfig{};
    }
    const auto backup = keepBackup(path, text);
    if (!backup)
        return refused(path, "is not valid JSON and no copy of it could be kept (" +
                                 backup.error() + ")");
    if (replace(path, text, defaults, *backup))
        UserNotices::shared().post("Settings file " + shown(path) +
                                   " was not valid JSON; Vantorel uses its default settings. "
                                   "The old file is kept as " +
                                   shown(backup->path) + ".");
    return VantorelConfig{};
}

// Takes the file's text as the configuration; writes back what had to be
// filled in or set back, keeping every other key (unknown ones too).
VantorelConfig interpret(const std::string& path, const std::string& text) {
    if (auto why = VantorelConfigCache::refusal(text))
        return refused(path, *why);
    const json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    auto reading = VantorelConfig::decodeEachKey(parsed);
    if (!reading.isObject)
        return replaceUnparsable(path, text);

    VantorelConfig config = std::move(reading.config);
    std::vector<std::string> rewritten = reading.missing;
    rewritten.insert(rewritten.end(), reading.wrongType.begin(), reading.wrongType.end());
    // A file without a home directory (the status bar's home button writes
    // one) gets the default at once, so the key never stays absent.
    if (!config.homeDirectory) {
        config.homeDirectory = VantorelConfig::kDefaultHomeDirectory;
        rewritten.emplace_back("homeDirectory");
    }
    if (rewritten.empty())
        return config;
    if (!reading.missing.empty())
        VRLog::info("config.json lacked keys; their defaults were added");

    std::string setBack;
    for (const auto& key : reading.wrongType)
        setBack += (setBack.empty() ? "" : ", ") + key + " (was not " +
                   VantorelConfig::expectedKind(key) + ")";
    std::optional<Kept> backup;
    if (!reading.wrongType.empty()) {
        auto kept = keepBackup(path, text);
        if (!kept) {
            // Without a copy the user's values would be gone: the file stays.
            UserNotices::shared().post("Settings file " + shown(path) + ": using the default for " +
                                       setBack + " for now; no copy of the file could be kept (" +
                                       kept.error() + "), so it is left as it is.");
            return config;
        }
        backup = std::move(*kept);
    }

    json fixed = parsed;
    const json values = config.encode();
    for (const auto& key : rewritten) {
        if (const auto it = values.find(key); it != values.end())
            fixed[key] = *it;
        else
            fixed.erase(key);
    }
    if (replace(path, text, pretty(fixed), backup) && backup)
        UserNotices::shared().post(
            "Settings file config.json: set back to the default: " + setBack +
            ". The old file is kept as " + shown(backup->path) + ".");
    return config;
}

} // namespace

std::string VantorelConfigCache::tooLarge() {
    return "is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB";
}

std::optional<std::string> VantorelConfigCache::refusal(std::string_view text) {
    if (text.size() > kMaxFileBytes)
        return tooLarge();
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting)
                return "nests more than " + std::to_string(kMaxNesting) + " levels deep";
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

std::string VantorelConfigCache::backupPathFor(const std::string& configPath) {
    GDateTime* now = g_date_time_new_now_local();
    gchar* stamp = g_date_time_format(now, "%Y%m%d-%H%M%S");
    const std::string base = configPath + ".backup-" + stamp;
    g_free(stamp);
    g_date_time_unref(now);
    std::string candidate = base;
    for (int n = 2; FileIO::exists(candidate); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

namespace {

Stamp stampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// What a read would set back or replace, keeping the old text aside.
bool isDamaged(const std::string& text) {
    if (VantorelConfigCache::refusal(text))
        return false;
    const json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    const auto reading = VantorelConfig::decodeEachKey(parsed);
    return !reading.isObject || !reading.wrongType.empty();
}

// A program writing the file in place shows it empty or cut short for a
// moment, and one cycling through versions shows each in turn: the text is
// judged once the file has not changed for kSettleTime and reads the same
// again. Leaves `text` and `stamp` at the last version read; false when the
// file kept changing until kSettleLimit or can no longer be read.
bool holdsStill(const std::string& path, std::string& text, Stamp& stamp) {
    using namespace std::chrono;
    const auto limit = steady_clock::now() + VantorelConfigCache::kSettleLimit;
    for (;;) {
        const auto quietFrom = timeOf(stamp.modified) + VantorelConfigCache::kSettleTime;
        const auto now = system_clock::now();
        // A time in the future (a clock set back) waits no longer than one settle.
        if (quietFrom > now)
            std::this_thread::sleep_for(std::min<system_clock::duration>(
                quietFrom - now, VantorelConfigCache::kSettleTime));
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        auto bytes = FileIO::readRegularFile(path, VantorelConfigCache::kMaxFileBytes);
        if (!bytes)
            return false;
        const Stamp again = stampOf(st);
        if (again == stamp && *bytes == text)
            return true;
        stamp = again;
        text = std::move(*bytes);
        // The writer finished with a whole file: that is the one to read.
        if (!isDamaged(text))
            return true;
        if (steady_clock::now() >= limit)
            return false;
    }
}

std::optional<VantorelConfig> readLocked() {
    const std::string path = VantorelConfig::configURL();
    auto& last = cached();

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        last.reset();
        if (error != ENOENT)
            return refused(path, std::string("could not be read (") + std::strerror(error) + ")");
        // Only where there is still no file: a program that removes the file
        // and writes it anew may have written it since.
        if (!replace(path, std::nullopt, pretty(VantorelConfig{}.encode()), std::nullopt))
            return std::nullopt;
        return VantorelConfig{};
    }
    Stamp stamp = stampOf(st);
    const auto now = std::chrono::system_clock::now();
    const bool sameVersion = last && last->path == path && last->stamp == stamp;
    if (sameVersion && timeOf(stamp.modified) + VantorelConfigCache::kRecentChange < last->readAt)
        return last->config;

    const bool regular = S_ISREG(st.st_mode);
    const bool tooBig = static_cast<size_t>(st.st_size) > VantorelConfigCache::kMaxFileBytes;
    // Refused by its look alone: told once per version, never read.
    if (sameVersion && (!regular || tooBig))
        return last->config;
    std::string text;
    VantorelConfig config;
    if (!regular) {
        config = refused(path, "is not a regular file");
    } else if (tooBig) {
        config = refused(path, VantorelConfigCache::tooLarge());
    } else if (auto bytes = FileIO::readRegularFile(path, VantorelConfigCache::kMaxFileBytes);
               !bytes) {
        // Grown past the bound since the look, or no permission.
        last.reset();
        return refused(path, "could not be read (" + bytes.error() + ")");
    } else if (last && last->path == path && last->text == *bytes) {
        config = last->config;
        text = std::move(*bytes);
    } else {
        text = std::move(*bytes);
        if (isDamaged(text) && !holdsStill(path, text, stamp))
            return std::nullopt;
        if (last && last->path == path && last->text == text)
            config = last->config;
        else
            config = interpret(path, text);
    }
    last = Cached{path, stamp, std::move(text), now, config};
    return config;
}

} // namespace

std::optional<VantorelConfig> VantorelConfigCache::read() {
    std::lock_guard lock(loadLock());
    return readLocked();
}

VantorelConfig VantorelConfigCache::load() {
    std::lock_guard lock(loadLock());
    if (auto config = readLocked())
        return *config;
    // Still being written: what the file held before serves until it holds still.
    const auto& last = cached();
    return last ? last->config : VantorelConfig{};
}

} // namespace vantorel
