// Looks for the transcript of one Claude Code tab, poll after poll: the
// newest transcript of the tab's project folder begun or written since the
// tab started. Claude Code creates the transcript (and for long working
// directories the hashed project folder) only at the first prompt, so each
// look resolves the folder again; the folder is listed only when it changed.
// Appending to a transcript leaves the folder's time stamp alone, so every
// few looks the folder's transcripts are stat'ed as well: an older one that
// Claude Code carries on ("--continue", "--resume") is noticed that way.
#pragma once

#include "core/claude/TranscriptSearch.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class TranscriptFinder : public TranscriptSearch {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // A folder changed this recently is listed again even with an unchanged
    // time stamp: file systems stamp directories with a coarse clock.
    static constexpr std::chrono::seconds kStampTrust{2};
    // Looks between two stat rounds over the folder's transcripts.
    static constexpr int kLooksPerWriteCheck = 3;
    // Another transcript takes over when it was written this long after the
    // followed one's last write, i.e. once the followed one had fallen
    // quiet: two sessions at work in one folder must not tear the panel
    // back and forth.
    static constexpr std::chrono::seconds kQuietBeforeTakeOver{5};

    // Whether a transcript is out of the question (another tab holds it).
    using Skip = std::function<bool(const std::string& path)>;

    TranscriptFinder(std::string workingDirectory, std::optional<TimePoint> tabCreatedAt,
                     Skip skip = {})
        : workingDirectory_(std::move(workingDirectory)), tabCreatedAt_(tabCreatedAt),
          skip_(std::move(skip)) {}

    // The transcript to follow, or nothing yet. Costs a directory stat
    // while the folder stays as it was, and a stat per transcript every
    // few looks.
    std::optional<std::string> find() override;
    // While following `current`: a transcript of the tab to follow instead,
    // either newer (Claude Code's "/clear" starts one) or written after
    // `current` fell quiet (an older session carried on).
    std::optional<std::string> newerThan(const std::string& current,
                                         std::optional<TimePoint> written) override;

    const std::string& workingDirectory() const { return workingDirectory_; }
    const std::optional<TimePoint>& tabCreatedAt() const { return tabCreatedAt_; }

  private:
    struct Transcript {
        std::string path;
        TimePoint modified;
    };

    // One look; true when it found another transcript to follow than before.
    bool look();
    // Whether the folder may hold something the last listing did not see.
    bool folderChanged(const std::string& folder);
    void listTranscripts(const std::string& folder);
    // Stats the listed transcripts again (all but the one whose time is
    // known already); true when one was written since.
    bool restatTranscripts();
    // The transcript of the tab written last, when that was long enough
    // after `current`'s last write.
    std::optional<std::string> writtenAfter(const std::string& current) const;

    std::string workingDirectory_;
    std::optional<TimePoint> tabCreatedAt_;
    Skip skip_;
    std::string folder_;
    std::string plainFolder_;
    struct timespec stamp_ {};
    bool listed_ = false;
    std::optional<std::string> lastFound_;
    std::vector<Transcript> transcripts_;
    int looksSinceWriteCheck_ = 0;
    // Whether the last look saw the transcripts' current write times.
    bool timesFresh_ = false;
    // The followed transcript's write time, as its reader found it this tick.
    const std::string* knownPath_ = nullptr;
    TimePoint knownModified_{};
};

} // namespace vantorel
