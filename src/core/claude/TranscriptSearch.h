// The monitor's question to whoever knows where a tab's transcripts are:
// which one to follow, and whether to move on from the one followed.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vantorel {

class TranscriptSearch {
  public:
    virtual ~TranscriptSearch() = default;
    // The transcript to follow, or nothing yet.
    virtual std::optional<std::string> find() = 0;
    // While following `current`: the transcript to follow instead, if any.
    // `written` is `current`'s write time as its reader found it this tick,
    // when it found it: no need to look at it again.
    virtual std::optional<std::string>
    newerThan(const std::string& current,
              std::optional<std::chrono::system_clock::time_point> written) = 0;
};

} // namespace vantorel
