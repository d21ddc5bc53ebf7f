// The monitor's question to whoever knows where a tab's transcripts are:
// which one to follow, and whether to move on from the one followed.
#pragma once

#include <optional>
#include <string>

namespace vantorel {

class TranscriptSearch {
  public:
    virtual ~TranscriptSearch() = default;
    // The transcript to follow, or nothing yet.
    virtual std::optional<std::string> find() = 0;
    // While following `current`: the transcript to follow instead, if any.
    virtual std::optional<std::string> newerThan(const std::string& current) = 0;
};

} // namespace vantorel
