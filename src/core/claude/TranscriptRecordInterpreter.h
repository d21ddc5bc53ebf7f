// Turns the records of the main transcript into changes of the session state:
// status, model, tokens, counts, recent activities and MCP servers.
#pragma once

#include "core/claude/ClaudeSessionState.h"
#include "core/claude/MCPServerTracker.h"
#include "core/claude/TranscriptRecord.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantorel {

// Claude Code writes one record per content block, each repeating the
// message's usage (older versions with the output count still growing).
// Counting each message once, at its largest figures, keeps the sums right.
class MessageUsageCounter {
  public:
    struct Delta {
        int64_t input = 0, output = 0, cacheRead = 0;
        bool newMessage = true;
    };
    Delta count(const TranscriptRecord& record);
    void reset() { recent_.clear(); }

  private:
    struct Seen {
        std::string id;
        size_t hash = 0;
        int64_t input = 0, output = 0, cacheRead = 0;
    };
    // Blocks of one message sit close together; a short memory suffices.
    static constexpr size_t kRemembered = 64;
    std::deque<Seen> recent_;
};

class TranscriptRecordInterpreter {
  public:
    // What the records read since the last take said about the turn, whatever
    // the status ended up as: a turn of work came to its end, or Claude
    // asked the user something.
    struct TurnEvents {
        bool turnEnded = false;
        bool questionAsked = false;
    };

    TranscriptRecordInterpreter(ClaudeSessionState& state, MCPServerTracker& mcp)
        : state_(state), mcp_(mcp) {}

    // One transcript line; the padded-capacity rules of TranscriptRecordParser apply.
    void parseLine(std::string_view line, size_t capacity);
    void parseLine(std::string_view line); // copies; for tests
    void apply(const TranscriptRecord& record);
    void reset() {
        usage_.reset();
        working_ = false;
        events_ = {};
        pendingStart_ = pendingCount_ = 0;
    }
    // Between the two, activities wait aside and only the ones the state
    // keeps are built, at the end: a transcript read from its start names
    // tens of thousands, and a response's token estimate counts its text.
    void beginBatch() { batching_ = true; }
    void endBatch();
    TurnEvents takeEvents() { return std::exchange(events_, TurnEvents{}); }

    // The status a record implies, shared with the subagent follower; nothing
    // when the record leaves the status as it is. With firstToolWins the first
    // tool of a message names a tool call, else the last.
    static std::optional<ClaudeSessionState::Status> statusFor(const TranscriptRecord& record,
                                                               bool firstToolWins);
    static std::string extractToolDetail(std::string_view name, const TranscriptRecord::Item& item);
    static std::string toolIcon(std::string_view name);

    static constexpr std::string_view kSyntheticModel = "<synthetic>";

  private:
    // An activity not built yet: a tool call with its detail, or a
    // response with its text, whose tokens are estimated when it is built.
    struct PendingActivity {
        bool response = false;
        std::string name;
        std::string detailOrText;
    };

    void setStatus(const ClaudeSessionState::Status& status);
    void addToolActivity(std::string_view name, const TranscriptRecord::Item& item);
    void addResponseActivity(std::string_view text);
    PendingActivity& nextPending();
    void buildResponse(std::string_view text);

    ClaudeSessionState& state_;
    MCPServerTracker& mcp_;
    MessageUsageCounter usage_;
    // A turn is under way: a prompt or work was seen since the last end.
    bool working_ = false;
    TurnEvents events_;
    // The newest activities of the batch, oldest first from pendingStart_.
    bool batching_ = false;
    std::array<PendingActivity, ClaudeSessionState::kMaxRecentActivities> pending_;
    size_t pendingStart_ = 0, pendingCount_ = 0;
    TranscriptRecordParser parser_;
    TranscriptRecord record_;
};

} // namespace vantorel
