// Project folders and transcript discovery.
#include "core/claude/ClaudeProjectLocator.h"

#include "platform/SupportPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

namespace vantorel {

namespace {

struct FileTimes {
    ClaudeProjectLocator::TimePoint created;
    ClaudeProjectLocator::TimePoint modified;
};

ClaudeProjectLocator::TimePoint toTimePoint(const struct statx_timestamp& t) {
    return ClaudeProjectLocator::TimePoint(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

// Birth time where the file system keeps one, the status-change time
// otherwise; and the modification time.
std::optional<FileTimes> fileTimes(const std::string& path) {
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME | STATX_MTIME | STATX_TYPE,
                &sx) != 0)
        return std::nullopt;
    if (!S_ISREG(sx.stx_mode))
        return std::nullopt;
    const struct statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    return FileTimes{toTimePoint(born), toTimePoint(sx.stx_mtime)};
}

// The first "cwd" among the transcript's first records. Only the head is
// read: records carrying it come before the first answer.
std::optional<std::string> cwdOfTranscript(const std::string& path) {
    // Only the first 256 KiB are read, so a long transcript costs one bounded read; a transcript
    // whose first "cwd" lies past that point yields nothing.
    constexpr size_t kHeadBytes = 256 * 1024;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string head(kHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // The buffer shrinks to the bytes actually read, so a file shorter than the head leaves no
    // trailing NUL bytes to search.
    head.resize(static_cast<size_t>(in.gcount()));
    // The pattern matches only compact JSON, with no space around the colon.
    static constexpr std::string_view kKey = "\"cwd\":\"";
    for (size_t at = head.find(kKey); at != std::string::npos; at = head.find(kKey, at + 1)) {
        // `open` is the value's opening quote, the last character of the key pattern.
        const size_t open = at + kKey.size() - 1;
        size_t close = open + 1;
        // Scans to the first unescaped quote by stepping two bytes over each backslash; for
        // `"cwd":"a\"b"` the escaped quote is skipped and `close` lands on the quote after `b`.
        while (close < head.size() && head[close] != '"')
            close += head[close] == '\\' ? 2 : 1;
        // A value cut off by the end of the head ends the search instead of being parsed partly.
        if (close >= head.size())
            break;
        // Parsing the quoted slice as JSON decodes its escapes; the non-throwing parse gives a
        // discarded value on bad input, and the loop then tries the next match.
        auto value = nlohmann::json::parse(head.substr(open, close - open + 1), nullptr, false);
        if (value.is_string())
            return value.get<std::string>();
    }
    return std::nullopt;
}

// Function-local statics are built on first use, so the cache and its lock exist before any caller
// touches them; all threads share them.
std::mutex& cwdCacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::string>& cwdCache() {
    static std::map<std::string, std::string> cache;
    return cache;
}

} // namespace

std::string ClaudeProjectLocator::claudeProjectsBase() {
    return SupportPaths::homeDirectory() + "/.claude/projects";
}

std::string ClaudeProjectLocator::claudeProjectDirName(std::string_view dir) {
    std::string out;
    out.reserve(dir.size());
    for (size_t i = 0; i < dir.size();) {
        // Works on UTF-8 bytes: a lead byte gives the length of its character, and the whole
        // character becomes one or two dashes.
        unsigned char c = static_cast<unsigned char>(dir[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Claude Code replaces each UTF-16 unit: one "-" for a character of
        // the Basic Multilingual Plane, two for one beyond it.
        size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A four-byte character is two UTF-16 units, hence two dashes; "/home/é" becomes
        // "-home--", since each "/" and the two-byte "é" give one dash apiece.
        out.append(len == 4 ? 2 : 1, '-');
        // The step is clamped, so a sequence truncated at the end of the string cannot move `i`
        // past the end. A stray continuation byte counts as one character.
        i += std::min(len, dir.size() - i);
    }
    return out;
}

std::string ClaudeProjectLocator::projectFolder(std::string_view workingDirectory) {
    const std::string base = claudeProjectsBase();
    std::string name = claudeProjectDirName(workingDirectory);
    if (name.size() <= kMaxDirNameLength)
        return base + "/" + name;
    // Folders that differ only past the cut share the cut name; the hash
    // Claude Code appends tells them apart, but only the "cwd" its
    // transcripts record says which one is this folder's.
    const std::string prefix = name.substr(0, kMaxDirNameLength);
    std::string found;
    // Each long-named candidate is checked through recordedWorkingDirectory, whose cache spares
    // rereading its transcripts. If the base cannot be opened, the cut name is returned.
    if (DIR* d = ::opendir(base.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string_view entry = e->d_name;
            // Requiring a name longer than the limit leaves out a folder named exactly the cut
            // name.
            if (entry.size() > kMaxDirNameLength && entry.starts_with(prefix) &&
                recordedWorkingDirectory(base + "/" + std::string(entry)) == workingDirectory) {
                found = std::string(entry);
                break;
            }
        }
        ::closedir(d);
    }
    return base + "/" + (found.empty() ? prefix : found);
}

std::optional<std::string> ClaudeProjectLocator::transcriptPath(std::string_view workingDirectory,
                                                                const std::string& sessionId) {
    const std::string file = "/" + sessionId + ".jsonl";
    const std::string base = claudeProjectsBase();
    std::string name = claudeProjectDirName(workingDirectory);
    if (name.size() <= kMaxDirNameLength) {
        const std::string path = base + "/" + name + file;
        // fileTimes doubles as an existence check: it succeeds only for a regular file.
        if (fileTimes(path))
            return path;
        return std::nullopt;
    }
    const std::string prefix = name.substr(0, kMaxDirNameLength);
    std::optional<std::string> found;
    if (DIR* d = ::opendir(base.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string_view entry = e->d_name;
            // Unlike projectFolder, no "cwd" is compared here: the first folder in listing order
            // that holds a regular file with this session id wins.
            if (entry.size() <= kMaxDirNameLength || !entry.starts_with(prefix))
                continue;
            std::string path = base + "/" + std::string(entry) + file;
            if (fileTimes(path)) {
                found = std::move(path);
                break;
            }
        }
        ::closedir(d);
    }
    return found;
}

std::optional<std::string> ClaudeProjectLocator::recordedWorkingDirectory(const std::string& folder) {
    {
        std::lock_guard lock(cwdCacheMutex());
        // A cached answer is returned without touching the disk.
        if (auto it = cwdCache().find(folder); it != cwdCache().end())
            return it->second;
    }
    // The lock is not held while listing, so two callers may scan the same folder at once; each
    // then stores what it found.
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return std::nullopt;
    std::optional<std::string> cwd;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        // The first transcript in listing order that yields a "cwd" decides.
        if (name.ends_with(".jsonl") && (cwd = cwdOfTranscript(folder + "/" + std::string(name))))
            break;
    }
    ::closedir(d);
    // A project folder belongs to one working directory for good.
    if (cwd) {
        // Only a found value is cached, so a folder without one is listed again on every call.
        std::lock_guard lock(cwdCacheMutex());
        cwdCache()[folder] = *cwd;
    }
    return cwd;
}

std::optional<std::string>
ClaudeProjectLocator::findLatestJSONL(const std::string& folder,
                                      std::optional<TimePoint> tabCreatedAt,
                                      const std::function<bool(const std::string&)>& skip) {
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return std::nullopt;
    std::vector<std::pair<std::string, TimePoint>> candidates;
    std::optional<TimePoint> cutoff;
    // Without a tab time there is no cutoff, and every regular ".jsonl" file qualifies.
    if (tabCreatedAt)
        cutoff = *tabCreatedAt - kCreationSlack;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (!name.ends_with(".jsonl"))
            continue;
        std::string path = folder + "/" + std::string(name);
        if (skip && skip(path))
            continue;
        auto times = fileTimes(path);
        if (!times)
            continue;
        // Begun around the tab's start, or an older one carried on since
        // (Claude Code's "--continue" extends the transcript it resumes).
        const bool begunWithTab = !cutoff || times->created >= *cutoff;
        // With the tab opened at 12:00:00 the cutoff is 11:59:55. A file created at 11:59:57
        // qualifies; one created at 10:00 but modified at 12:01 qualifies; one created at 10:00
        // and last written at 11:59 does not.
        const bool writtenSince = tabCreatedAt && times->modified >= *tabCreatedAt;
        if (!begunWithTab && !writtenSince)
            continue;
        candidates.emplace_back(std::move(path), times->created);
    }
    ::closedir(d);
    // The stable sort puts the newest creation first; files with equal times stay in directory
    // listing order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (candidates.empty())
        return std::nullopt;
    return candidates.front().first;
}

} // namespace vantorel
