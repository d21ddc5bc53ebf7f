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
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class SubagentTracker {
  public:
    using TimePoint = ClaudeSessionState::TimePoint;

    // A subagent with nothing new for this long is shown as done, unless a
    // tool call of it is still unanswered.
    static constexpr std::chrono::seconds kIdleAfter{10};
    // A subagent that has not given its final answer still holds its
    // session's turn open, unless its transcript has been quiet this long
    // (it was stopped, or its process died). A tool call still unanswered
    // keeps it open however long the tool runs: its transcript is quiet
    // until the result comes.
    static constexpr std::chrono::seconds kRunningQuietLimit{120};
    static constexpr size_t kPromptGraphemes = 120;

    explicit SubagentTracker(std::string sessionDir)
        : folder_(std::move(sessionDir) + "/subagents") {}

    // One poll. True when the list differs from the one last returned by
    // subagents(), which then holds the new list.
    bool poll(TimePoint now);
    const std::vector<ClaudeSessionState::SubagentInfo>& subagents() const { return published_; }
    // Whether, at the last poll, a subagent was still at work: it has not
    // given its final answer, and a tool call of it waits for its result or
    // its transcript was written lately. Background subagents outlive the
    // turn that started them.
    bool anyRunning() const { return anyRunning_; }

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
        // The type file's path, made once: every tick looks at it.
        std::string metaPath;
        MessageUsageCounter usage;
        Meta meta;
        // The last record was an answer without a tool call: the subagent's
        // final answer once nothing follows it.
        bool answered = false;
        bool ended = false;
        // Tool calls made and not yet answered by a result.
        int openToolCalls = 0;
    };

    // The folder's listing as it was last read, with the folder's identity
    // and change time then.
    struct Listing {
        uint64_t device = 0, inode = 0;
        int64_t mtimeNs = 0;
        // The change time lay far enough in the past when the folder was
        // read that no later change can share it.
        bool settled = false;
        std::vector<std::string> names;
    };

    // The subagent transcripts in the folder; nothing when it cannot be
    // listed. Read again only when the folder has changed since.
    const std::vector<std::string>* transcriptNames();
    static const std::string& agentType(Follow& follow);
    static void countOpenToolCalls(const TranscriptRecord& r, Follow& follow);
    void applyLine(std::string_view line, size_t capacity, ClaudeSessionState::SubagentInfo& info,
                   Follow& follow, TimePoint now);

    // The entry a reader's poll is reading, for its callbacks.
    struct Reading {
        ClaudeSessionState::SubagentInfo* info = nullptr;
        Follow* follow = nullptr;
        const std::string* id = nullptr;
        TimePoint now{};
    };

    std::string folder_;
    std::optional<Listing> listing_;
    std::map<std::string, Follow, std::less<>> follows_;
    std::vector<ClaudeSessionState::SubagentInfo> published_;
    // The list being built; it holds the one published before last.
    std::vector<ClaudeSessionState::SubagentInfo> building_;
    Reading reading_;
    bool anyRunning_ = false;
    TranscriptRecordParser parser_;
    TranscriptRecord record_;
};

} // namespace vantorel
