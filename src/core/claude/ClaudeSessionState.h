// The live figures of the one Claude Code session being followed: a plain value
// that the monitor builds off the main thread and publishes as a whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ClaudeSessionState {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    class Status {
      public:
        enum class Kind { Idle, Thinking, ToolCall, Writing, WaitingForInput, Done };

        Status() = default;
        static Status idle() { return Status(Kind::Idle); }
        static Status thinking() { return Status(Kind::Thinking); }
        static Status toolCall(std::string name) { return Status(Kind::ToolCall, std::move(name)); }
        static Status writing() { return Status(Kind::Writing); }
        static Status waitingForInput() { return Status(Kind::WaitingForInput); }
        static Status done() { return Status(Kind::Done); }

        Kind kind() const { return kind_; }
        // The tool's name for a tool call, else empty.
        const std::string& toolName() const { return toolName_; }
        std::string label() const;
        std::string shortLabel() const;
        bool isActive() const;

        bool operator==(const Status& other) const {
            return kind_ == other.kind_ && toolName_ == other.toolName_;
        }

      private:
        explicit Status(Kind kind, std::string name = {})
            : kind_(kind), toolName_(std::move(name)) {}
        Kind kind_ = Kind::Idle;
        std::string toolName_;
    };

    struct SubagentInfo {
        std::string id;
        std::string agentType;
        std::string prompt;
        Status status;
        int64_t toolCallCount = 0;
        int64_t outputTokens = 0;
        TimePoint lastActivity;

        bool operator==(const SubagentInfo&) const = default;
    };

    struct Activity {
        std::string id; // a fresh random UUID
        std::string icon;
        std::string label;
        std::string detail;

        static Activity make(std::string icon, std::string label, std::string detail);
        bool operator==(const Activity&) const = default;
    };

    struct MCPServerInfo {
        std::string id; // a fresh random UUID
        std::string name;
        int64_t toolCount = 0;
        bool connected = false;
        std::string statusRaw;
        std::optional<std::string> version;
        std::optional<std::string> connectionTime;

        static MCPServerInfo make(std::string name, int64_t toolCount, bool connected,
                                  std::string statusRaw);
        bool operator==(const MCPServerInfo&) const = default;
    };

    static constexpr size_t kMaxRecentActivities = 12;
    // The window of most models, and of those run with the long-context
    // option (their id says "[1m]"); a session past the smaller window is
    // evidently running with the larger one.
    static constexpr int64_t kStandardContextWindow = 200'000;
    static constexpr int64_t kLargeContextWindow = 1'000'000;

    explicit ClaudeSessionState(TimePoint started = std::chrono::system_clock::now())
        : sessionStarted(started) {}

    Status status;
    int64_t inputTokens = 0;
    int64_t outputTokens = 0;
    int64_t cacheReadTokens = 0;
    int64_t messageCount = 0;
    int64_t toolCallCount = 0;
    std::string currentModel;
    std::vector<SubagentInfo> subagents;
    std::vector<Activity> recentActivities;
    std::vector<MCPServerInfo> mcpServers;
    TimePoint sessionStarted;
    // Prompt size of the latest main-chain answer (input, cache creation and
    // cache read): what fills the context window now. Running sums pass the
    // window within a few turns because every request re-sends the history.
    int64_t contextTokens = 0;

    int64_t totalTokens() const;
    // The context window of the session's model, as far as the transcript tells.
    int64_t contextWindowTokens() const;
    // Fraction 0..1 of the context window in use.
    double contextUsagePercent() const;
    // Whole percent 0..100, computed in integers so 58,000 of 200,000 is 29.
    int contextPercent() const;

    void appendActivity(std::string icon, std::string label, std::string detail);

    bool operator==(const ClaudeSessionState&) const = default;
};

// What the records of one polling tick ask of the user: an answer to a
// question that waits, or a look at a turn that has finished.
enum class ClaudeAttention { None, Question, Finished };

// Adds without overflowing: token sums of very long sessions stop at the
// largest value instead of wrapping to a negative figure.
int64_t saturatingAdd(int64_t a, int64_t b);

// A random version-4 UUID in its usual text form.
std::string makeRandomUuid();

} // namespace vantorel
