// Incremental reading of one Claude Code session's files.
#include "core/claude/ClaudeSessionFollower.h"

#include "core/claude/MCPDebugLogParser.h"
#include "platform/SupportPaths.h"

#include <sys/stat.h>

#include <cstring>

namespace vantorel {

namespace {

std::string withoutExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string sessionIdOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (size_t at = name.find(".jsonl"); at != std::string::npos; at = name.find(".jsonl"))
        name.erase(at, 6);
    return name;
}

} // namespace

ClaudeSessionFollower::ClaudeSessionFollower(std::string transcriptPath, TimePoint connectedAt)
    : state_(connectedAt), mcp_(state_.mcpServers), interpreter_(state_, mcp_),
      transcript_(transcriptPath, TailReader::OnShrink::WaitForGrowth),
      sessionId_(sessionIdOf(transcriptPath)), sessionDir_(withoutExtension(transcriptPath)),
      subagents_(sessionDir_) {}

std::string ClaudeSessionFollower::debugLogPathFor(const std::string& sessionId) {
    return SupportPaths::homeDirectory() + "/.claude/debug/" + sessionId + ".txt";
}

void ClaudeSessionFollower::readTranscript() {
    transcript_.poll(
        [this](std::string_view line, size_t capacity) { interpreter_.parseLine(line, capacity); },
        [this](std::string_view line, size_t capacity) {
            return tailParser_.isCompleteObject(line, capacity);
        });
}

void ClaudeSessionFollower::readDebugLog() {
    if (!debugLog_)
        return;
    debugLog_->poll([this](std::string_view line, size_t) {
        if (line.find(MCPDebugLogParser::kMarker) == std::string_view::npos)
            return;
        if (auto event = MCPDebugLogParser::parseLine(line))
            mcp_.apply(*event);
    });
}

void ClaudeSessionFollower::attachTranscript() {
    readTranscript();
    mcp_.reset();
}

void ClaudeSessionFollower::attachSidecars(TimePoint now) {
    std::string path = debugLogPathFor(sessionId_);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        debugLogPath_ = path;
        debugLog_.emplace(path, TailReader::OnShrink::WaitForGrowth);
    }
    readDebugLog();
    if (subagents_.poll(now))
        state_.subagents = subagents_.subagents();
}

void ClaudeSessionFollower::tick(TimePoint now) {
    readTranscript();
    if (subagents_.poll(now))
        state_.subagents = subagents_.subagents();
    readDebugLog();
}

std::optional<ClaudeSessionState> ClaudeSessionFollower::takeChangedState() {
    if (published_ && *published_ == state_)
        return std::nullopt;
    published_ = state_;
    return state_;
}

} // namespace vantorel
