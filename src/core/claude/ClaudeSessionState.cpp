// Labels, derived figures and helpers of the session state value.
#include "core/claude/ClaudeSessionState.h"

#include <algorithm>
#include <limits>
#include <random>

namespace vantorel {

// The tool-call label carries the tool's name, so a call of a tool named "Read" shows "Tool:
// Read", while shortLabel() gives "Working" for every tool.
std::string ClaudeSessionState::Status::label() const {
    switch (kind_) {
    case Kind::Idle:
        return "Idle";
    case Kind::Thinking:
        return "Thinking...";
    case Kind::ToolCall:
        return "Tool: " + toolName_;
    case Kind::Writing:
        return "Writing...";
    case Kind::WaitingForInput:
        return "Question";
    case Kind::Done:
        return "Done";
    }
    // Reached only for a kind outside the enum's six values, and then the label is empty.
    return {};
}

std::string ClaudeSessionState::Status::shortLabel() const {
    switch (kind_) {
    case Kind::Idle:
        return "Idle";
    case Kind::Thinking:
        return "Thinking";
    case Kind::ToolCall:
        return "Working";
    case Kind::Writing:
        return "Writing";
    case Kind::WaitingForInput:
        return "Question";
    case Kind::Done:
        return "Done";
    }
    return {};
}

// Only Thinking, ToolCall and Writing count as active; Idle, WaitingForInput and Done do not.
bool ClaudeSessionState::Status::isActive() const {
    return kind_ == Kind::Thinking || kind_ == Kind::ToolCall || kind_ == Kind::Writing;
}

ClaudeSessionState::Activity ClaudeSessionState::Activity::make(std::string icon, std::string label,
                                                                std::string detail) {
    // Every call draws a new random id, so two activities with the same icon, label and detail
    // still differ under the defaulted operator==.
    return Activity{makeRandomUuid(), std::move(icon), std::move(label), std::move(detail)};
}

ClaudeSessionState::MCPServerInfo ClaudeSessionState::MCPServerInfo::make(std::string name,
                                                                          int64_t toolCount,
                                                                          bool connected,
                                                                          std::string statusRaw) {
    // Version and connection time start absent.
    return MCPServerInfo{makeRandomUuid(),     std::move(name), toolCount,   connected,
                         std::move(statusRaw), std::nullopt,    std::nullopt};
}

int64_t ClaudeSessionState::totalTokens() const {
    // Input, output and cache-read tokens only; each addition saturates, so the total stops at the
    // int64 maximum instead of wrapping negative.
    return saturatingAdd(saturatingAdd(inputTokens, outputTokens), cacheReadTokens);
}

int64_t ClaudeSessionState::contextWindowTokens() const {
    // The larger window applies when the model id holds "[1m]" or the context already passed the
    // standard one: 250,000 tokens on a plain model give 1,000,000.
    if (currentModel.find("[1m]") != std::string::npos || contextTokens > kStandardContextWindow)
        return kLargeContextWindow;
    return kStandardContextWindow;
}

double ClaudeSessionState::contextUsagePercent() const {
    // The clamp holds only past the large window; 250,000 tokens read 0.25 of 1,000,000, not 1.25.
    return std::min(static_cast<double>(contextTokens) / static_cast<double>(contextWindowTokens()),
                    1.0);
}

int ClaudeSessionState::contextPercent() const {
    const int64_t window = contextWindowTokens();
    // Zero or negative context reads 0 and anything at or past the window reads 100; between,
    // integer division truncates, so 1,999 of 200,000 gives 0.
    if (contextTokens <= 0)
        return 0;
    if (contextTokens >= window)
        return 100;
    return static_cast<int>(contextTokens * 100 / window);
}

void ClaudeSessionState::appendActivity(std::string icon, std::string label, std::string detail) {
    // Drops enough of the oldest entries that the push below leaves exactly the maximum: with 12
    // held, one is erased.
    if (recentActivities.size() >= kMaxRecentActivities)
        recentActivities.erase(
            recentActivities.begin(),
            recentActivities.begin() +
                static_cast<std::ptrdiff_t>(recentActivities.size() - kMaxRecentActivities + 1));
    recentActivities.push_back(
        Activity::make(std::move(icon), std::move(label), std::move(detail)));
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t out;
    // Overflow happens only when both operands share a sign, so b's sign tells which limit to
    // return.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

std::string makeRandomUuid() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    uint64_t hi = rng(), lo = rng();
    // Sets the version nibble of the high word to 4 and the top two bits of the low word to 10.
    hi = (hi & 0xffffffffffff0fffULL) | 0x0000000000004000ULL; // version 4
    lo = (lo & 0x3fffffffffffffffULL) | 0x8000000000000000ULL; // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    // Every activity of a replayed transcript takes one: written in place.
    char out[36];
    size_t at = 0;
    // 32 hex digits, most significant nibble first, with dashes after digits 8, 12, 16 and 20,
    // fill all 36 chars; out holds no terminator, so the string takes an explicit length.
    for (int i = 0; i < 32; ++i) {
        uint64_t word = i < 16 ? hi : lo;
        int shift = 60 - 4 * (i % 16);
        out[at++] = hex[(word >> shift) & 0xf];
        if (i == 7 || i == 11 || i == 15 || i == 19)
            out[at++] = '-';
    }
    return std::string(out, sizeof out);
}

} // namespace vantorel
