// Looks for the transcript of one Claude Code tab, poll after poll: the
// newest transcript of the tab's project folder begun or written since the
// tab started. Claude Code creates the transcript (and for long working
// directories the hashed project folder) only at the first prompt, so each
// look resolves the folder again; the folder is listed only when it changed.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace vantorel {

class TranscriptFinder {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // A folder changed this recently is listed again even with an unchanged
    // time stamp: file systems stamp directories with a coarse clock.
    static constexpr std::chrono::seconds kStampTrust{2};

    TranscriptFinder(std::string workingDirectory, std::optional<TimePoint> tabCreatedAt)
        : workingDirectory_(std::move(workingDirectory)), tabCreatedAt_(tabCreatedAt) {}

    // The transcript to follow, or nothing yet. Costs a directory stat
    // while the folder stays as it was.
    std::optional<std::string> find();
    // While following `current`: a newer transcript of the tab that has
    // appeared since the last look (Claude Code's "/clear" starts one).
    std::optional<std::string> newerThan(const std::string& current);

    const std::string& workingDirectory() const { return workingDirectory_; }
    const std::optional<TimePoint>& tabCreatedAt() const { return tabCreatedAt_; }

  private:
    // Whether the folder may hold something the last listing did not see.
    bool folderChanged(const std::string& folder);

    std::string workingDirectory_;
    std::optional<TimePoint> tabCreatedAt_;
    std::string folder_;
    struct timespec stamp_ {};
    bool listed_ = false;
    std::optional<std::string> lastFound_;
};

} // namespace vantorel
