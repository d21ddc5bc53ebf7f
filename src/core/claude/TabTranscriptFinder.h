// Finds the transcripts of one Claude Code tab, and only of that tab, however
// many Claude Code sessions run in its folder. A Claude Code tab starts the
// CLI with a session id of its own: the first transcript bears that name.
// The running CLI records, per process, the session it works in now; the
// process found with a session of the tab is the tab's, so each later
// session it starts ("/clear", "/resume") is the tab's as well. A tab in
// which Claude Code was started by hand has no id of its own: it takes the
// newest transcript of its folder that no other tab holds, and its process
// from then on. Every transcript found is claimed for the tab, so no other
// tab takes it.
#pragma once

#include "core/claude/TranscriptFinder.h"
#include "core/claude/TranscriptSearch.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace vantorel {

class TranscriptClaims;

class TabTranscriptFinder : public TranscriptSearch {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct Target {
        std::string tabId;
        std::string workingDirectory;
        std::optional<TimePoint> tabCreatedAt;
        // The session id the tab started Claude Code with, if it did.
        std::optional<std::string> sessionId;
    };

    TabTranscriptFinder(Target target, std::shared_ptr<TranscriptClaims> claims);

    // The session id a Claude Code tab starts the CLI with: its own id,
    // when that is a UUID as the CLI requires (lower case).
    static std::optional<std::string> sessionIdForTab(const std::string& tabId);

    std::optional<std::string> find() override;
    std::optional<std::string>
    newerThan(const std::string& current,
              std::optional<std::chrono::system_clock::time_point> written) override;

    const Target& target() const { return target_; }

  private:
    // The transcript the tab's CLI process works in now, when one is known
    // and written.
    std::optional<std::string> fromProcess();
    void adopt(const std::string& path, bool proven);

    Target target_;
    std::shared_ptr<TranscriptClaims> claims_;
    // Sessions of the tab: its own id, and each one its process went on to.
    std::set<std::string> sessions_;
    std::optional<int> pid_;
    std::optional<std::string> current_;
    // For a tab without an id of its own, until its process is known.
    TranscriptFinder byTime_;
};

} // namespace vantorel
