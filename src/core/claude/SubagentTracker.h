// Follows the transcripts of a session's subagents, kept by Claude Code in
// "<session>/subagents/agent-<id>.jsonl" with an optional ".meta.json" beside
// each, and keeps one SubagentInfo per subagent.
#pragma once

#include "core/claude/ClaudeSessionState.h"
#include "core/claude/TailReader.h"
#include "core/claude/TranscriptRecord.h"
#include "core/claude/TranscriptRecordInterpreter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantorel {

class SubagentTracker {
  public:
    using TimePoint = ClaudeSessionState::TimePoint;

    // A subagent with nothing new for this long is taken to be done.
    static constexpr std::chrono::seconds kIdleAfter{10};
    static constexpr size_t kPromptGraphemes = 120;

    explicit SubagentTracker(std::string sessionDir)
        : folder_(std::move(sessionDir) + "/subagents") {}

    // One poll. True when the list differs from the one last returned by
    // subagents(), which then holds the new list.
    bool poll(TimePoint now);
    const std::vector<ClaudeSessionState::SubagentInfo>& subagents() const { return published_; }

    // Compactions are written as pseudo-agents; they are not subagents.
    static bool isSubagentTranscript(const std::string& fileName);

  private:
    struct Meta {
        bool known = false;
        int64_t mtimeNs = 0;
        int64_t size = -1;
        uint64_t inode = 0;
        std::string agentType = "agent";
    };
    struct Follow {
        std::unique_ptr<TailReader> reader;
        MessageUsageCounter usage;
        Meta meta;
    };

    const std::string& agentType(const std::string& id, Follow& follow);
    void applyLine(std::string_view line, size_t capacity, ClaudeSessionState::SubagentInfo& info,
                   Follow& follow, TimePoint now);

    std::string folder_;
    std::map<std::string, Follow> follows_;
    std::vector<ClaudeSessionState::SubagentInfo> published_;
    TranscriptRecordParser parser_;
    TranscriptRecord record_;
};

} // namespace vantorel
