// Record rules of the main transcript.
#include "core/claude/TranscriptRecordInterpreter.h"

#include "core/claude/UnicodeText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Claude Code's own commands (/clear, /context, /add-dir, /compact...) record
// their name and their output as user records of their own: they ask Claude
// nothing, and Claude Code stays at its prompt. Commands that do prompt
// Claude (/init, a project's commands) lead with "<command-message>" instead
// and are followed by the prompt they expand to.
bool isLocalCommand(const TranscriptRecord& r) {
    const auto leads = [](std::string_view text) {
        text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
        return text.starts_with("<command-name>") || text.starts_with("<local-command-stdout>") ||
               text.starts_with("<local-command-stderr>");
    };
    if (r.contentString)
        return leads(*r.contentString);
    for (const Item& item : r.items)
        if (item.kind == Item::Kind::Text && item.text)
            return leads(*item.text);
    return false;
}

// Whether a record of this type can change anything `apply` keeps.
bool typeMatters(std::string_view type) {
    return TranscriptRecord::isConversationType(type) || type == "progress";
}

constexpr size_t kNotFound = std::string_view::npos;

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpace(std::string_view s, size_t i) {
    while (i < s.size() && isJsonSpace(s[i]))
        ++i;
    return i;
}

// The closing quote of the string whose text starts at `from`, looked for
// from `at` on, where no quote or backslash came before: the first quote
// after an even run of backslashes.
[[gnu::noinline]] size_t stringEndFrom(std::string_view s, size_t from, size_t at) {
    for (; at < s.size(); ++at) {
        const void* quote = std::memchr(s.data() + at, '"', s.size() - at);
        if (!quote)
            return kNotFound;
        at = static_cast<size_t>(static_cast<const char*>(quote) - s.data());
        size_t run = 0;
        while (at - run > from && s[at - run - 1] == '\\')
            ++run;
        if (run % 2 == 0)
            return at;
    }
    return kNotFound;
}

// The closing quote of the string whose text starts at `from`. Keys, ids
// and times are short: a block at a time up to the first quote or
// backslash; long text and escapes go the general way.
[[gnu::always_inline]] inline size_t stringEnd(std::string_view s, size_t from) {
    size_t at = from;
    const size_t near = std::min(s.size(), from + 64);
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    for (; at + 16 <= near; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash))));
        if (hits) {
            at += static_cast<size_t>(__builtin_ctz(hits));
            return s[at] == '"' ? at : stringEndFrom(s, from, from);
        }
    }
#else
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const auto zeroBytes = [](uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    for (; at + 8 <= near; at += 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + at, 8);
        // The lowest flagged byte is exact; only bytes above it may be flagged wrongly.
        const uint64_t hits = zeroBytes(word ^ (kOnes * '"')) | zeroBytes(word ^ (kOnes * '\\'));
        if (hits) {
            at += static_cast<size_t>(__builtin_ctzll(hits)) / 8;
            return s[at] == '"' ? at : stringEndFrom(s, from, from);
        }
    }
#endif
    return stringEndFrom(s, from, at);
}

// Just past the value that starts at `i`. Not a validation: brackets are
// only counted, strings skipped whole; enough to find where the value ends
// in a well-formed record and to notice a record cut short.
size_t valueEnd(std::string_view s, size_t i) {
    if (s[i] == '"') {
        const size_t end = stringEnd(s, i + 1);
        return end == kNotFound ? kNotFound : end + 1;
    }
    if (s[i] == '{' || s[i] == '[') {
        size_t depth = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                i = stringEnd(s, i + 1);
                if (i == kNotFound)
                    return kNotFound;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return kNotFound;
    }
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && !isJsonSpace(s[i]))
        ++i;
    return i;
}

// The record's own type, read by skipping over the values before it
// without parsing them. Nothing when that cannot be told so simply: a
// "type" that is not a plain string, escapes in it, or no "type" in a
// whole object. Claude Code writes each key of a record once; the first
// "type" is the record's.
std::optional<std::string_view> recordType(std::string_view line) {
    size_t i = skipSpace(line, 0);
    if (i == line.size() || line[i] != '{')
        return std::nullopt;
    i = skipSpace(line, i + 1);
    while (i < line.size() && line[i] == '"') {
        const size_t keyEnd = stringEnd(line, i + 1);
        if (keyEnd == kNotFound)
            return std::nullopt;
        const std::string_view key = line.substr(i + 1, keyEnd - i - 1);
        // A record with a message is nearly always a turn: parsed anyway.
        if (key == "message")
            return std::nullopt;
        const bool isType = key == "type";
        i = skipSpace(line, keyEnd + 1);
        if (i == line.size() || line[i] != ':')
            return std::nullopt;
        i = skipSpace(line, i + 1);
        if (i == line.size())
            return std::nullopt;
        if (isType) {
            if (line[i] != '"')
                return std::nullopt;
            const size_t end = stringEnd(line, i + 1);
            if (end == kNotFound)
                return std::nullopt;
            const std::string_view type = line.substr(i + 1, end - i - 1);
            if (type.find('\\') != std::string_view::npos)
                return std::nullopt;
            return type;
        }
        const size_t end = valueEnd(line, i);
        if (end == kNotFound)
            return std::nullopt;
        i = skipSpace(line, end);
        if (i == line.size() || line[i] != ',')
            return std::nullopt;
        i = skipSpace(line, i + 1);
    }
    return std::nullopt;
}

// Most records Claude Code writes are its own bookkeeping (queue operations,
// request shapes and copies, attachments, the last prompt) that changes no
// figure: those are passed over without being parsed.
bool skippableByItsType(std::string_view line) {
    // Most lead with their type: told without the general walk.
    constexpr std::string_view kLead = "{\"type\":\"";
    if (line.starts_with(kLead)) {
        const size_t close = line.find('"', kLead.size());
        const std::string_view type = line.substr(kLead.size(), close - kLead.size());
        return close != std::string_view::npos && type.find('\\') == std::string_view::npos &&
               !typeMatters(type);
    }
    const auto type = recordType(line);
    return type && !typeMatters(*type);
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
    auto found = std::find_if(recent_.rbegin(), recent_.rend(),
                              [&](const Seen& s) { return s.hash == hash && s.id == r.messageId; });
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
    // Applied: the record's views are not read again before the next parse.
    parser_.releaseLongLineRoom();
}

void TranscriptRecordInterpreter::parseLine(std::string_view line) {
    if (!skippableByItsType(line) && parser_.parse(line, record_))
        apply(record_);
    parser_.releaseLongLineRoom();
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
        // Reminders, caveats, notifications and summaries that Claude Code
        // adds itself, and its own commands: no prompt among them.
        if (r.isMeta || r.isCompactSummary || isLocalCommand(r))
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

    if (!r.model.empty() && r.model != kSyntheticModel && state_.currentModel != r.model)
        state_.currentModel.assign(r.model);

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
                addToolActivity(*item.name, item);
                if (item.name->starts_with("mcp__"))
                    mcp_.trackFromTool(*item.name);
            } else if (item.kind == Item::Kind::Text && item.text &&
                       !UnicodeText::isBlank(*item.text)) {
                addResponseActivity(*item.text);
                mcp_.trackFromText(*item.text);
            }
        }
    }
    if (auto status = statusFor(r, false))
        setStatus(*status);
}

TranscriptRecordInterpreter::PendingActivity& TranscriptRecordInterpreter::nextPending() {
    if (pendingCount_ < pending_.size())
        return pending_[(pendingStart_ + pendingCount_++) % pending_.size()];
    // Full: the oldest gives way, as it would in the state.
    PendingActivity& slot = pending_[pendingStart_];
    pendingStart_ = (pendingStart_ + 1) % pending_.size();
    return slot;
}

void TranscriptRecordInterpreter::addToolActivity(std::string_view name,
                                                  const TranscriptRecord::Item& item) {
    if (!batching_) {
        state_.appendActivity(toolIcon(name), std::string(name), extractToolDetail(name, item));
        return;
    }
    PendingActivity& slot = nextPending();
    slot.response = false;
    slot.name.assign(name);
    slot.detailOrText = extractToolDetail(name, item);
}

void TranscriptRecordInterpreter::addResponseActivity(std::string_view text) {
    if (!batching_) {
        buildResponse(text);
        return;
    }
    PendingActivity& slot = nextPending();
    slot.response = true;
    slot.detailOrText.assign(text);
}

void TranscriptRecordInterpreter::buildResponse(std::string_view text) {
    size_t n = std::max<size_t>(UnicodeText::graphemeCount(text) / 4, 1);
    state_.appendActivity("\U0001F4AC", "Response", std::to_string(n) + " tokens");
}

void TranscriptRecordInterpreter::endBatch() {
    batching_ = false;
    for (size_t i = 0; i < pendingCount_; ++i) {
        const PendingActivity& a = pending_[(pendingStart_ + i) % pending_.size()];
        if (a.response)
            buildResponse(a.detailOrText);
        else
            state_.appendActivity(toolIcon(a.name), a.name, a.detailOrText);
    }
    pendingStart_ = pendingCount_ = 0;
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
