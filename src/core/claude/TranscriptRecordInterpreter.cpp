// Record rules of the main transcript.
#include "core/claude/TranscriptRecordInterpreter.h"

#include "core/claude/UnicodeText.h"

#include <algorithm>
#include <functional>

namespace vantorel {

namespace {

using Status = ClaudeSessionState::Status;
using Item = TranscriptRecord::Item;

// Tools with which Claude stops and waits for the user's answer.
bool asksTheUser(std::string_view tool) {
    return tool == "AskUserQuestion" || tool == "ExitPlanMode";
}

bool endsTurn(std::string_view stopReason) {
    return stopReason == "end_turn" || stopReason == "stop_sequence";
}

bool isInterruption(const TranscriptRecord& r) {
    constexpr std::string_view kMark = "[Request interrupted by user";
    if (r.contentString)
        return r.contentString->starts_with(kMark);
    for (const Item& item : r.items)
        if (item.kind == Item::Kind::Text && item.text && item.text->starts_with(kMark))
            return true;
    return false;
}

// Whether a record of this type can change anything `apply` keeps.
bool typeMatters(std::string_view type) {
    return TranscriptRecord::isConversationType(type) || type == "progress";
}

// Most records Claude Code writes are its own bookkeeping (queue operations,
// request shapes and copies, the last prompt) that changes no figure, and
// they lead with their type: those are passed over without being parsed.
// Anything else, escapes in the type included, is parsed as usual.
bool skippableByItsType(std::string_view line) {
    constexpr std::string_view kLead = "{\"type\":\"";
    if (!line.starts_with(kLead))
        return false;
    const size_t close = line.find('"', kLead.size());
    if (close == std::string_view::npos)
        return false;
    const std::string_view type = line.substr(kLead.size(), close - kLead.size());
    return type.find('\\') == std::string_view::npos && !typeMatters(type);
}

} // namespace

MessageUsageCounter::Delta MessageUsageCounter::count(const TranscriptRecord& r) {
    Delta d;
    int64_t in = r.inputTokens.value_or(0), out = r.outputTokens.value_or(0),
            cache = r.cacheReadTokens.value_or(0);
    if (r.messageId.empty()) {
        d.input = in;
        d.output = out;
        d.cacheRead = cache;
        return d;
    }
    // The newest first, and by hash before the bytes: a message's blocks
    // follow one another, and a new message is compared with no id at all.
    const size_t hash = std::hash<std::string_view>{}(r.messageId);
    auto found = std::find_if(recent_.rbegin(), recent_.rend(), [&](const Seen& s) {
        return s.hash == hash && s.id == r.messageId;
    });
    if (found == recent_.rend()) {
        if (recent_.size() >= kRemembered)
            recent_.pop_front();
        recent_.push_back(Seen{std::string(r.messageId), hash, in, out, cache});
        d.input = in;
        d.output = out;
        d.cacheRead = cache;
        return d;
    }
    auto it = found.base() - 1;
    d.newMessage = false;
    d.input = std::max<int64_t>(in - it->input, 0);
    d.output = std::max<int64_t>(out - it->output, 0);
    d.cacheRead = std::max<int64_t>(cache - it->cacheRead, 0);
    it->input = std::max(it->input, in);
    it->output = std::max(it->output, out);
    it->cacheRead = std::max(it->cacheRead, cache);
    return d;
}

void TranscriptRecordInterpreter::parseLine(std::string_view line, size_t capacity) {
    if (!skippableByItsType(line) && parser_.parse(line, capacity, record_))
        apply(record_);
}

void TranscriptRecordInterpreter::parseLine(std::string_view line) {
    if (!skippableByItsType(line) && parser_.parse(line, record_))
        apply(record_);
}

std::optional<Status> TranscriptRecordInterpreter::statusFor(const TranscriptRecord& r,
                                                             bool firstToolWins) {
    if (r.isAssistant()) {
        bool toolSeen = false, textSeen = false, named = false;
        std::string_view tool;
        for (const Item& item : r.items) {
            if (item.kind == Item::Kind::ToolUse) {
                toolSeen = true;
                if (item.name && !(firstToolWins && named)) {
                    tool = *item.name;
                    named = true;
                }
            } else if (item.kind == Item::Kind::Text) {
                textSeen = true;
            }
        }
        if (toolSeen)
            return asksTheUser(tool) ? Status::waitingForInput()
                                     : Status::toolCall(std::string(tool));
        if (endsTurn(r.stopReason))
            return Status::done();
        return textSeen ? Status::writing() : Status::thinking();
    }
    if (r.isUser()) {
        // Reminders, caveats and notifications that Claude Code adds itself.
        if (r.isMeta)
            return std::nullopt;
        if (r.hasToolResult())
            return Status::thinking();
        if (isInterruption(r))
            return Status::done();
        // A prompt: Claude starts working on it.
        return Status::thinking();
    }
    return std::nullopt;
}

void TranscriptRecordInterpreter::apply(const TranscriptRecord& r) {
    const std::string_view kind = r.type;
    if (kind == "result" || kind == "system") {
        // Interactive sessions close each turn with one of these; "session_end"
        // closes the session.
        if (r.subtype == "session_end" || (!r.isSidechain && (r.subtype == "turn_duration" ||
                                                              r.subtype == "stop_hook_summary"))) {
            setStatus(Status::done());
            return;
        }
    }
    if (kind == "progress") {
        if (r.slug && r.slug->starts_with("mcp__"))
            mcp_.trackFromTool(*r.slug);
        return;
    }
    if (r.isSidechain || !r.hasMessage || !r.isConversationKind())
        return;

    if (!r.model.empty() && r.model != kSyntheticModel)
        state_.currentModel = std::string(r.model);

    MessageUsageCounter::Delta usage = r.hasUsage ? usage_.count(r) : MessageUsageCounter::Delta{};
    if (r.hasUsage) {
        state_.inputTokens = saturatingAdd(state_.inputTokens, usage.input);
        state_.outputTokens = saturatingAdd(state_.outputTokens, usage.output);
        state_.cacheReadTokens = saturatingAdd(state_.cacheReadTokens, usage.cacheRead);
        if (r.isAssistant() && r.model != kSyntheticModel)
            state_.contextTokens = saturatingAdd(
                saturatingAdd(r.inputTokens.value_or(0), r.cacheCreationTokens.value_or(0)),
                r.cacheReadTokens.value_or(0));
    }
    if (usage.newMessage)
        state_.messageCount = saturatingAdd(state_.messageCount, 1);

    if (r.isAssistant()) {
        for (const Item& item : r.items) {
            if (item.kind == Item::Kind::ToolUse) {
                state_.toolCallCount = saturatingAdd(state_.toolCallCount, 1);
                if (!item.name)
                    continue;
                state_.appendActivity(toolIcon(*item.name), std::string(*item.name),
                                      extractToolDetail(*item.name, item));
                if (item.name->starts_with("mcp__"))
                    mcp_.trackFromTool(*item.name);
            } else if (item.kind == Item::Kind::Text && item.text &&
                       !UnicodeText::isBlank(*item.text)) {
                size_t n = std::max<size_t>(UnicodeText::graphemeCount(*item.text) / 4, 1);
                state_.appendActivity("\U0001F4AC", "Response", std::to_string(n) + " tokens");
                mcp_.trackFromText(*item.text);
            }
        }
    }
    if (auto status = statusFor(r, false))
        setStatus(*status);
}

void TranscriptRecordInterpreter::setStatus(const Status& status) {
    if (status.isActive()) {
        working_ = true;
    } else if (status.kind() == Status::Kind::Done) {
        // One turn closes with several records (the answer, its duration,
        // the stop hooks): only the first ends it.
        if (working_)
            events_.turnEnded = true;
        working_ = false;
    } else if (status.kind() == Status::Kind::WaitingForInput) {
        events_.questionAsked = true;
        working_ = true;
    }
    state_.status = status;
}

std::string TranscriptRecordInterpreter::extractToolDetail(std::string_view name,
                                                           const TranscriptRecord::Item& item) {
    if (!item.hasInput)
        return {};
    if (name == "Read" || name == "Edit" || name == "Write") {
        std::string_view path = item.filePath;
        size_t slash = path.find_last_of('/');
        // A trailing slash names the folder before it, as path components go.
        while (!path.empty() && path.back() == '/' && path.size() > 1) {
            path.remove_suffix(1);
            slash = path.find_last_of('/');
        }
        return std::string(slash == std::string_view::npos || path == "/" ? path
                                                                          : path.substr(slash + 1));
    }
    if (name == "Glob" || name == "Grep")
        return std::string(item.pattern);
    if (name == "Bash")
        return UnicodeText::firstGraphemes(item.command, 40);
    if (name == "Agent")
        return std::string(item.description);
    return {};
}

std::string TranscriptRecordInterpreter::toolIcon(std::string_view name) {
    if (name == "Read")
        return "\U0001F4D6";
    if (name == "Edit")
        return "\u270F\uFE0F";
    if (name == "Write")
        return "\U0001F4DD";
    if (name == "Bash")
        return "\u26A1";
    if (name == "Glob")
        return "\U0001F50D";
    if (name == "Grep")
        return "\U0001F50E";
    if (name == "Agent")
        return "\U0001F916";
    if (name == "WebSearch" || name == "WebFetch")
        return "\U0001F310";
    if (name.starts_with("mcp__"))
        return "\U0001F50C";
    return "\U0001F527";
}

} // namespace vantorel
