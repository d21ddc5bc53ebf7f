// On-demand reading of transcript records: one pass over each object, values
// of other keys are skipped without being decoded.
#include "core/claude/TranscriptRecord.h"

#include <algorithm>
#include <cstring>

namespace vantorel {

namespace ondemand = simdjson::ondemand;

namespace {

// Visits each field of an object with its key. False when the object is cut
// short or malformed, or when the visitor returns false.
template <typename Visit> bool forEachField(ondemand::object object, Visit&& visit) {
    for (auto field : object) {
        ondemand::field f;
        if (std::move(field).get(f) != simdjson::SUCCESS)
            return false;
        std::string_view key;
        if (f.unescaped_key().get(key) != simdjson::SUCCESS)
            return false;
        if (!visit(key, f.value()))
            return false;
    }
    return true;
}

std::optional<int64_t> nonNegativeInteger(ondemand::value value) {
    int64_t n = 0;
    if (value.get_int64().get(n) != simdjson::SUCCESS || n < 0)
        return std::nullopt;
    return n;
}

bool stringOf(ondemand::value value, std::string_view& out) {
    return value.get_string().get(out) == simdjson::SUCCESS;
}

} // namespace

void TranscriptRecord::clear() {
    type = subtype = role = model = messageId = stopReason = {};
    slug.reset();
    isSidechain = isMeta = hasMessage = hasUsage = false;
    inputTokens.reset();
    outputTokens.reset();
    cacheReadTokens.reset();
    cacheCreationTokens.reset();
    contentString.reset();
    items.clear();
    contentIsObjectArray = false;
}

bool TranscriptRecord::hasToolResult() const {
    return std::any_of(items.begin(), items.end(),
                       [](const Item& i) { return i.kind == Item::Kind::ToolResult; });
}

bool TranscriptRecord::hasToolUse() const {
    return std::any_of(items.begin(), items.end(),
                       [](const Item& i) { return i.kind == Item::Kind::ToolUse; });
}

bool TranscriptRecordParser::parse(std::string_view line, TranscriptRecord& out) {
    if (scratch_.size() < line.size())
        scratch_ = simdjson::padded_string(line.size());
    std::memcpy(scratch_.data(), line.data(), line.size());
    return parse(std::string_view(scratch_.data(), line.size()),
                 scratch_.size() + simdjson::SIMDJSON_PADDING, out);
}

bool TranscriptRecordParser::isCompleteObject(std::string_view line, size_t capacity) {
    ondemand::document doc;
    if (parser_.iterate(line.data(), line.size(), capacity).get(doc) != simdjson::SUCCESS)
        return false;
    ondemand::object obj;
    if (doc.get_object().get(obj) != simdjson::SUCCESS)
        return false;
    for (auto field : obj) {
        ondemand::field f;
        if (std::move(field).get(f) != simdjson::SUCCESS)
            return false;
    }
    return true;
}

bool TranscriptRecordParser::parse(std::string_view line, size_t capacity, TranscriptRecord& out) {
    out.clear();
    ondemand::document doc;
    if (parser_.iterate(line.data(), line.size(), capacity).get(doc) != simdjson::SUCCESS)
        return false;
    ondemand::object obj;
    if (doc.get_object().get(obj) != simdjson::SUCCESS)
        return false;
    const bool whole = forEachField(obj, [&](std::string_view key, ondemand::value value) {
        if (key == "type") {
            stringOf(value, out.type);
        } else if (key == "message") {
            ondemand::object message;
            if (value.get_object().get(message) == simdjson::SUCCESS) {
                out.hasMessage = true;
                return parseMessage(message, out);
            }
        } else if (key == "subtype") {
            stringOf(value, out.subtype);
        } else if (key == "isSidechain") {
            bool b = false;
            out.isSidechain = value.get_bool().get(b) == simdjson::SUCCESS && b;
        } else if (key == "isMeta") {
            bool b = false;
            out.isMeta = value.get_bool().get(b) == simdjson::SUCCESS && b;
        } else if (key == "slug") {
            std::string_view s;
            if (stringOf(value, s))
                out.slug = s;
        }
        return true;
    });
    // A line cut in the middle fails in the walk above: the object never closes.
    return whole;
}

bool TranscriptRecordParser::parseMessage(ondemand::object message, TranscriptRecord& out) {
    return forEachField(message, [&](std::string_view key, ondemand::value value) {
        if (key == "role") {
            stringOf(value, out.role);
        } else if (key == "model") {
            stringOf(value, out.model);
        } else if (key == "id") {
            stringOf(value, out.messageId);
        } else if (key == "stop_reason") {
            stringOf(value, out.stopReason);
        } else if (key == "content") {
            ondemand::json_type t;
            if (value.type().get(t) != simdjson::SUCCESS)
                return false;
            if (t == ondemand::json_type::string) {
                std::string_view s;
                if (stringOf(value, s))
                    out.contentString = s;
            } else if (t == ondemand::json_type::array) {
                ondemand::array content;
                if (value.get_array().get(content) != simdjson::SUCCESS ||
                    !parseContent(content, out))
                    return false;
            }
        } else if (key == "usage") {
            ondemand::object usage;
            if (value.get_object().get(usage) != simdjson::SUCCESS)
                return true;
            out.hasUsage = true;
            return forEachField(usage, [&](std::string_view ukey, ondemand::value u) {
                if (ukey == "input_tokens")
                    out.inputTokens = nonNegativeInteger(u);
                else if (ukey == "output_tokens")
                    out.outputTokens = nonNegativeInteger(u);
                else if (ukey == "cache_read_input_tokens")
                    out.cacheReadTokens = nonNegativeInteger(u);
                else if (ukey == "cache_creation_input_tokens")
                    out.cacheCreationTokens = nonNegativeInteger(u);
                return true;
            });
        }
        return true;
    });
}

bool TranscriptRecordParser::parseContent(ondemand::array content, TranscriptRecord& out) {
    bool allObjects = true;
    for (auto element : content) {
        ondemand::value v;
        if (std::move(element).get(v) != simdjson::SUCCESS)
            return false;
        ondemand::object item;
        if (v.get_object().get(item) != simdjson::SUCCESS) {
            allObjects = false;
            continue;
        }
        TranscriptRecord::Item parsed;
        for (auto field : item) {
            ondemand::field f;
            if (std::move(field).get(f) != simdjson::SUCCESS)
                return false;
            std::string_view key;
            if (f.unescaped_key().get(key) != simdjson::SUCCESS)
                return false;
            ondemand::value value = f.value();
            if (key == "type") {
                std::string_view t;
                if (stringOf(value, t)) {
                    if (t == "tool_use")
                        parsed.kind = TranscriptRecord::Item::Kind::ToolUse;
                    else if (t == "text")
                        parsed.kind = TranscriptRecord::Item::Kind::Text;
                    else if (t == "tool_result")
                        parsed.kind = TranscriptRecord::Item::Kind::ToolResult;
                }
            } else if (key == "name") {
                std::string_view s;
                if (stringOf(value, s))
                    parsed.name = s;
            } else if (key == "text") {
                std::string_view s;
                if (stringOf(value, s))
                    parsed.text = s;
            } else if (key == "input") {
                ondemand::object input;
                if (value.get_object().get(input) != simdjson::SUCCESS)
                    continue;
                parsed.hasInput = true;
                for (auto inf : input) {
                    ondemand::field i;
                    if (std::move(inf).get(i) != simdjson::SUCCESS)
                        return false;
                    std::string_view ikey;
                    if (i.unescaped_key().get(ikey) != simdjson::SUCCESS)
                        return false;
                    if (ikey == "file_path")
                        stringOf(i.value(), parsed.filePath);
                    else if (ikey == "pattern")
                        stringOf(i.value(), parsed.pattern);
                    else if (ikey == "command")
                        stringOf(i.value(), parsed.command);
                    else if (ikey == "description")
                        stringOf(i.value(), parsed.description);
                }
            }
        }
        out.items.push_back(parsed);
    }
    // An array holding anything but objects counts as no content at all.
    if (!allObjects)
        out.items.clear();
    out.contentIsObjectArray = allObjects;
    return true;
}

} // namespace vantorel
