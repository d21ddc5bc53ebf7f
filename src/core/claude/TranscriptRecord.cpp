// Transcript records and the walk that fills one from a line.
#include "core/claude/TranscriptRecord.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vantorel {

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

namespace ondemand = simdjson::ondemand;

// Keys are compared raw, as they stand in the line: Claude Code writes its
// keys in plain ASCII, and unescaping every key of every record into the
// parser's string buffer was a large part of the attach cost. A key that
// spells a name with escapes is not that name here.
class TranscriptRecordWalk {
  public:
    bool parse(std::string_view line, size_t capacity, TranscriptRecord& out) {
        out.clear();
        ondemand::document doc;
        ondemand::object obj;
        if (!openObject(line, capacity, doc, obj))
            return false;
        // A line cut in the middle fails in the walk: the object never closes.
        return forEachField(obj, [&](ondemand::raw_json_string key, ondemand::value value) {
            if (keyIs(key, "type")) {
                stringOf(value, out.type);
            } else if (keyIs(key, "message")) {
                ondemand::object message;
                if (value.get_object().get(message) == simdjson::SUCCESS) {
                    out.hasMessage = true;
                    return parseMessage(message, out);
                }
            } else if (keyIs(key, "subtype")) {
                stringOf(value, out.subtype);
            } else if (keyIs(key, "isSidechain")) {
                bool b = false;
                out.isSidechain = value.get_bool().get(b) == simdjson::SUCCESS && b;
            } else if (keyIs(key, "isMeta")) {
                bool b = false;
                out.isMeta = value.get_bool().get(b) == simdjson::SUCCESS && b;
            } else if (keyIs(key, "slug")) {
                std::string_view s;
                if (stringOf(value, s))
                    out.slug = s;
            }
            return true;
        });
    }

    bool isCompleteObject(std::string_view line, size_t capacity) {
        ondemand::document doc;
        ondemand::object obj;
        if (!openObject(line, capacity, doc, obj))
            return false;
        for (auto field : obj) {
            ondemand::field f;
            if (std::move(field).get(f) != simdjson::SUCCESS)
                return false;
        }
        return true;
    }

  private:
    // The line's top-level object; the document must outlive it.
    bool openObject(std::string_view line, size_t capacity, ondemand::document& doc,
                    ondemand::object& obj) {
        return parser_.iterate(line.data(), line.size(), capacity).get(doc) ==
                   simdjson::SUCCESS &&
               doc.get_object().get(obj) == simdjson::SUCCESS;
    }

    // Whether the raw key is exactly `name`. The comparison reads as many
    // bytes as the name has and one more, which stays inside the line and
    // its padding (a key is followed at least by `":` and a value, then by
    // the padding, longer than any name here); the constant length lets
    // the compiler compare in place instead of calling memcmp.
    template <size_t N> static bool keyIs(ondemand::raw_json_string key, const char (&name)[N]) {
        static_assert(N - 1 < simdjson::SIMDJSON_PADDING);
        const char* raw = key.raw();
        return std::memcmp(raw, name, N - 1) == 0 && raw[N - 1] == '"';
    }

    // Visits each field of an object with its raw key. False when the object
    // is cut short or malformed, or when the visitor returns false.
    template <typename Visit> static bool forEachField(ondemand::object object, Visit&& visit) {
        for (auto field : object) {
            ondemand::field f;
            if (std::move(field).get(f) != simdjson::SUCCESS)
                return false;
            if (!visit(f.key(), f.value()))
                return false;
        }
        return true;
    }

    static std::optional<int64_t> nonNegativeInteger(ondemand::value value) {
        int64_t n = 0;
        if (value.get_int64().get(n) != simdjson::SUCCESS || n < 0)
            return std::nullopt;
        return n;
    }

    static bool stringOf(ondemand::value value, std::string_view& out) {
        return value.get_string().get(out) == simdjson::SUCCESS;
    }

    static bool parseMessage(ondemand::object message, TranscriptRecord& out) {
        return forEachField(message, [&](ondemand::raw_json_string key, ondemand::value value) {
            if (keyIs(key, "role")) {
                stringOf(value, out.role);
            } else if (keyIs(key, "model")) {
                stringOf(value, out.model);
            } else if (keyIs(key, "id")) {
                stringOf(value, out.messageId);
            } else if (keyIs(key, "stop_reason")) {
                stringOf(value, out.stopReason);
            } else if (keyIs(key, "content")) {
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
            } else if (keyIs(key, "usage")) {
                ondemand::object usage;
                if (value.get_object().get(usage) != simdjson::SUCCESS)
                    return true;
                out.hasUsage = true;
                return forEachField(usage, [&](ondemand::raw_json_string ukey, ondemand::value u) {
                    if (keyIs(ukey, "input_tokens"))
                        out.inputTokens = nonNegativeInteger(u);
                    else if (keyIs(ukey, "output_tokens"))
                        out.outputTokens = nonNegativeInteger(u);
                    else if (keyIs(ukey, "cache_read_input_tokens"))
                        out.cacheReadTokens = nonNegativeInteger(u);
                    else if (keyIs(ukey, "cache_creation_input_tokens"))
                        out.cacheCreationTokens = nonNegativeInteger(u);
                    return true;
                });
            }
            return true;
        });
    }

    static bool parseInput(ondemand::object input, TranscriptRecord::Item& parsed) {
        return forEachField(input, [&](ondemand::raw_json_string key, ondemand::value value) {
            if (keyIs(key, "file_path"))
                stringOf(value, parsed.filePath);
            else if (keyIs(key, "pattern"))
                stringOf(value, parsed.pattern);
            else if (keyIs(key, "command"))
                stringOf(value, parsed.command);
            else if (keyIs(key, "description"))
                stringOf(value, parsed.description);
            return true;
        });
    }

    static bool parseContent(ondemand::array content, TranscriptRecord& out) {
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
            const bool whole =
                forEachField(item, [&](ondemand::raw_json_string key, ondemand::value value) {
                    if (keyIs(key, "type")) {
                        std::string_view t;
                        if (stringOf(value, t)) {
                            if (t == "tool_use")
                                parsed.kind = TranscriptRecord::Item::Kind::ToolUse;
                            else if (t == "text")
                                parsed.kind = TranscriptRecord::Item::Kind::Text;
                            else if (t == "tool_result")
                                parsed.kind = TranscriptRecord::Item::Kind::ToolResult;
                        }
                    } else if (keyIs(key, "name")) {
                        std::string_view s;
                        if (stringOf(value, s))
                            parsed.name = s;
                    } else if (keyIs(key, "text")) {
                        std::string_view s;
                        if (stringOf(value, s))
                            parsed.text = s;
                    } else if (keyIs(key, "input")) {
                        ondemand::object input;
                        if (value.get_object().get(input) != simdjson::SUCCESS)
                            return true;
                        parsed.hasInput = true;
                        return parseInput(input, parsed);
                    }
                    return true;
                });
            if (!whole)
                return false;
            out.items.push_back(parsed);
        }
        // An array holding anything but objects counts as no content at all.
        if (!allObjects)
            out.items.clear();
        out.contentIsObjectArray = allObjects;
        return true;
    }

    ondemand::parser parser_;
};

TranscriptRecordParser::TranscriptRecordParser() : walk_(std::make_unique<TranscriptRecordWalk>()) {}

TranscriptRecordParser::~TranscriptRecordParser() = default;
TranscriptRecordParser::TranscriptRecordParser(TranscriptRecordParser&&) noexcept = default;
TranscriptRecordParser&
TranscriptRecordParser::operator=(TranscriptRecordParser&&) noexcept = default;

bool TranscriptRecordParser::parse(std::string_view line, TranscriptRecord& out) {
    if (scratch_.size() < line.size())
        scratch_ = simdjson::padded_string(line.size());
    std::memcpy(scratch_.data(), line.data(), line.size());
    return parse(std::string_view(scratch_.data(), line.size()),
                 scratch_.size() + simdjson::SIMDJSON_PADDING, out);
}

bool TranscriptRecordParser::isCompleteObject(std::string_view line, size_t capacity) {
    return walk_->isCompleteObject(line, capacity);
}

bool TranscriptRecordParser::parse(std::string_view line, size_t capacity, TranscriptRecord& out) {
    return walk_->parse(line, capacity, out);
}

} // namespace vantorel
