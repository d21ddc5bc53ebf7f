// The work of following one connected transcript, done on the monitor's
// worker: the transcript, its subagents and its debug log are read
// incrementally into a private state, and a copy is handed out only when it
// changed. Never touches the main thread; the monitor publishes.
#pragma once

#include "core/claude/ClaudeSessionState.h"
#include "core/claude/MCPServerTracker.h"
#include "core/claude/SubagentTracker.h"
#include "core/claude/TailReader.h"
#include "core/claude/TranscriptRecordInterpreter.h"

#include <optional>
#include <string>
#include <utility>

namespace vantorel {

class ClaudeSessionFollower {
  public:
    using TimePoint = ClaudeSessionState::TimePoint;
    using Attention = ClaudeAttention;

    ClaudeSessionFollower(std::string transcriptPath, TimePoint connectedAt);
    ClaudeSessionFollower(const ClaudeSessionFollower&) = delete;
    ClaudeSessionFollower& operator=(const ClaudeSessionFollower&) = delete;

    // Reads what the transcript holds now, the MCP servers its tool calls
    // name included (a session without a debug log tells no other way).
    void attachTranscript();
    // Reads the session's debug log when it exists, then the subagents.
    // What was read asks for attention only when `news` (a transcript that
    // has just appeared), else it is history.
    void attachSidecars(TimePoint now, bool news);
    // One polling tick: transcript, subagents, debug log (attached when it
    // has appeared since).
    void tick(TimePoint now);

    // A copy of the state when it changed since the last call.
    std::optional<ClaudeSessionState> takeChangedState();
    // What the last tick's records ask for: a question was asked and waits,
    // or a turn has ended and no subagent it started is still at work.
    Attention takeAttention() { return std::exchange(attention_, Attention::None); }
    const ClaudeSessionState& state() const { return state_; }

    const std::string& transcriptPath() const { return transcript_.path(); }
    // The transcript's write time as the last tick found it; nothing when
    // that tick did not find it.
    std::optional<TimePoint> transcriptWritten() const {
        if (!transcript_.found())
            return std::nullopt;
        return transcript_.lastModified();
    }
    const std::string& sessionId() const { return sessionId_; }
    const std::string& sessionDirPath() const { return sessionDir_; }
    const std::optional<std::string>& debugLogPath() const { return debugLogPath_; }

    static std::string debugLogPathFor(const std::string& sessionId);

  private:
    void readTranscript();
    void readDebugLog();
    void findDebugLog();
    void readSubagents(TimePoint now);
    // Derives the shown status and the attention from what was read.
    void settle(bool history);

    ClaudeSessionState state_;
    // The status the main transcript gives; the state shows a finished turn
    // as still working while a subagent it started is at work.
    ClaudeSessionState::Status mainStatus_;
    bool finishPending_ = false;
    Attention attention_ = Attention::None;
    std::optional<ClaudeSessionState> published_;
    // Something was read since the last take: the state may differ in more
    // than its status.
    bool read_ = true;
    MCPServerTracker mcp_;
    TranscriptRecordInterpreter interpreter_;
    TailReader transcript_;
    std::string sessionId_;
    std::string sessionDir_;
    std::optional<std::string> debugLogPath_;
    std::optional<TailReader> debugLog_;
    SubagentTracker subagents_;
    TranscriptRecordParser tailParser_;
};

} // namespace vantorel
