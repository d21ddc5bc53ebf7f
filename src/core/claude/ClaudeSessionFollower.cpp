// Incremental reading of one Claude Code session's files.
#include "core/claude/ClaudeSessionFollower.h"

#include "core/claude/MCPDebugLogParser.h"
#include "platform/SupportPaths.h"

#include <sys/stat.h>

#include <cstring>

namespace vantorel {

namespace {

// Drops the last extension unless its dot lies in a directory part: "/a/b.jsonl" gives "/a/b",
// while "/a.d/b" is returned unchanged.
std::string withoutExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string sessionIdOf(const std::string& path) {
    // With no slash, npos + 1 wraps to 0 and the whole path is the name. Every ".jsonl" in the
    // name is removed, so "abc.jsonl" gives "abc".
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (size_t at = name.find(".jsonl"); at != std::string::npos; at = name.find(".jsonl"))
        name.erase(at, 6);
    return name;
}

} // namespace

// Members are built in header order: state_ before mcp_ and interpreter_, which are built from it,
// and sessionDir_ before subagents_, which is built from it.
ClaudeSessionFollower::ClaudeSessionFollower(std::string transcriptPath, TimePoint connectedAt)
    : state_(connectedAt), mcp_(state_.mcpServers), interpreter_(state_, mcp_),
      transcript_(transcriptPath), sessionId_(sessionIdOf(transcriptPath)),
      sessionDir_(withoutExtension(transcriptPath)), subagents_(sessionDir_) {
    // The transcript was written anew: its figures start over, while the
    // servers and subagents seen so far stay.
    transcript_.setOnRestart([this] {
        // The fresh state keeps the original session start time.
        ClaudeSessionState fresh(state_.sessionStarted);
        fresh.mcpServers = std::move(state_.mcpServers);
        fresh.subagents = std::move(state_.subagents);
        state_ = std::move(fresh);
        interpreter_.reset();
        // Setting read_ makes the next takeChangedState compare the whole state rather than just
        // the status.
        read_ = true;
    });
}

std::string ClaudeSessionFollower::debugLogPathFor(const std::string& sessionId) {
    return SupportPaths::homeDirectory() + "/.claude/debug/" + sessionId + ".txt";
}

void ClaudeSessionFollower::readTranscript() {
    // settle may have replaced the status with an "Agent" tool call; the main transcript's own
    // status is restored before new lines are interpreted on top of it.
    state_.status = mainStatus_;
    interpreter_.beginBatch();
    // The first callback feeds each line to the interpreter; the second lets the reader ask
    // whether a line is already a complete record.
    const auto outcome = transcript_.poll(
        [this](std::string_view line, size_t capacity) { interpreter_.parseLine(line, capacity); },
        [this](std::string_view line, size_t capacity) {
            return tailParser_.isCompleteObject(line, capacity);
        });
    interpreter_.endBatch();
    if (outcome == TailReader::Outcome::Read)
        read_ = true;
}

// Claude Code writes the log only when started with --debug, and may start
// it after the transcript: a stat per tick until it is there.
void ClaudeSessionFollower::findDebugLog() {
    // Once the log is found it is never looked for again.
    if (debugLog_)
        return;
    std::string path = debugLogPathFor(sessionId_);
    struct stat st;
    // A missing log is no error: the next tick tries again.
    if (::stat(path.c_str(), &st) != 0)
        return;
    debugLogPath_ = path;
    debugLog_.emplace(path);
    // A line the log's writer leaves unended would otherwise wait forever.
    debugLog_->setQuietTailIsComplete(true);
}

void ClaudeSessionFollower::readDebugLog() {
    findDebugLog();
    if (!debugLog_)
        return;
    const auto outcome = debugLog_->poll([this](std::string_view line, size_t) {
        // A cheap substring test skips parsing for lines without the MCP marker.
        if (line.find(MCPDebugLogParser::kMarker) == std::string_view::npos)
            return;
        if (auto event = MCPDebugLogParser::parseLine(line))
            mcp_.apply(*event);
    });
    if (outcome == TailReader::Outcome::Read)
        read_ = true;
}

void ClaudeSessionFollower::readSubagents(TimePoint now) {
    // poll reports whether anything changed, and only then is the subagent list copied into the
    // state.
    if (subagents_.poll(now)) {
        state_.subagents = subagents_.subagents();
        read_ = true;
    }
}

void ClaudeSessionFollower::settle(bool history) {
    // The main status is saved before the override below, so later ticks and readTranscript start
    // from it.
    mainStatus_ = state_.status;
    const auto events = interpreter_.takeEvents();
    const bool done = mainStatus_.kind() == ClaudeSessionState::Status::Kind::Done;
    if (done && subagents_.anyRunning())
        state_.status = ClaudeSessionState::Status::toolCall("Agent");
    // Read as history, the status is still derived, but attention and a pending finish are left
    // alone.
    if (history)
        return;
    if (events.turnEnded)
        finishPending_ = true;
    // An active status clears a pending finish, so a turn that ended and resumed within one batch
    // asks for nothing.
    if (mainStatus_.isActive())
        finishPending_ = false;
    // A finish waits while subagents run and fires on a later tick once none is left; a question
    // counts only while the status is waiting for input.
    if (finishPending_ && done && !subagents_.anyRunning()) {
        finishPending_ = false;
        attention_ = Attention::Finished;
    } else if (events.questionAsked &&
               mainStatus_.kind() == ClaudeSessionState::Status::Kind::WaitingForInput) {
        attention_ = Attention::Question;
    }
}

void ClaudeSessionFollower::attachTranscript() {
    readTranscript();
    // The subagents are not known yet: the status stays as read.
    mainStatus_ = state_.status;
}

void ClaudeSessionFollower::attachSidecars(TimePoint now, bool news) {
    readDebugLog();
    readSubagents(now);
    settle(!news);
}

void ClaudeSessionFollower::tick(TimePoint now) {
    readTranscript();
    readSubagents(now);
    readDebugLog();
    settle(false);
}

// A tick that read nothing and left the status alone cannot have changed the state, which spares a
// full comparison.
std::optional<ClaudeSessionState> ClaudeSessionFollower::takeChangedState() {
    // A tick that read nothing can have changed the status only.
    if (published_ && !read_ && published_->status == state_.status)
        return std::nullopt;
    read_ = false;
    // read_ is cleared first, so a state equal to the last one published still consumes the
    // pending read.
    if (published_ && *published_ == state_)
        return std::nullopt;
    published_ = state_;
    return state_;
}

} // namespace vantorel
