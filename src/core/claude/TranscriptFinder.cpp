// Transcript search that is cheap enough for every poll.
#include "core/claude/TranscriptFinder.h"

#include "core/claude/ClaudeProjectLocator.h"

#include <sys/stat.h>

namespace vantorel {

bool TranscriptFinder::folderChanged(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
        // Nothing to list; a folder created later is new.
        listed_ = false;
        folder_ = folder;
        return false;
    }
    const bool sameStamp = listed_ && folder == folder_ && st.st_mtim.tv_sec == stamp_.tv_sec &&
                           st.st_mtim.tv_nsec == stamp_.tv_nsec;
    const auto stampAge = std::chrono::system_clock::now() -
                          std::chrono::system_clock::time_point(
                              std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                  std::chrono::seconds(st.st_mtim.tv_sec) +
                                  std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    folder_ = folder;
    stamp_ = st.st_mtim;
    listed_ = true;
    return !sameStamp || stampAge < kStampTrust;
}

std::optional<std::string> TranscriptFinder::find() {
    const std::string folder = ClaudeProjectLocator::projectFolder(workingDirectory_);
    if (folderChanged(folder))
        lastFound_ = ClaudeProjectLocator::findLatestJSONL(folder, tabCreatedAt_);
    return lastFound_;
}

std::optional<std::string> TranscriptFinder::newerThan(const std::string& current) {
    if (!lastFound_)
        lastFound_ = current;
    auto found = find();
    if (!found || *found == current)
        return std::nullopt;
    return found;
}

} // namespace vantorel
