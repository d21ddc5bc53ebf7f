// One transcript line reduced to the keys the monitor reads, parsed with
// simdjson on-demand so multi-hundred-megabyte transcripts stay cheap.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vantorel {

// Views point into the parser's buffers: valid until the next parse.
struct TranscriptRecord {
    struct Item {
        enum class Kind { ToolUse, Text, ToolResult, Other };
        Kind kind = Kind::Other;
        std::optional<std::string_view> name; // tool_use
        std::optional<std::string_view> text; // text
        bool hasInput = false;                // tool_use "input" is an object
        std::string_view filePath, pattern, command, description;
    };

    std::string_view type;
    std::string_view subtype;
    std::optional<std::string_view> slug;
    bool isSidechain = false;
    bool isMeta = false;
    // The summary that opens a compacted conversation: Claude Code's own text.
    bool isCompactSummary = false;

    bool hasMessage = false;
    std::string_view role;
    std::string_view model;
    std::string_view messageId;
    std::string_view stopReason;
    bool hasUsage = false;
    std::optional<int64_t> inputTokens, outputTokens, cacheReadTokens, cacheCreationTokens;
    std::optional<std::string_view> contentString;
    std::vector<Item> items; // empty unless "content" is an array of objects
    bool contentIsObjectArray = false;

    void clear();
    bool isAssistant() const { return type == "assistant" || role == "assistant"; }
    bool isUser() const { return type == "user" || role == "user"; }
    bool hasToolResult() const;
    bool hasToolUse() const;
    // Record kinds that carry conversation messages. Newer Claude Code versions
    // also write request copies ("api-request-blob") with a "message" of role
    // user or system; those are not turns of the conversation.
    bool isConversationKind() const { return isConversationType(type); }
    static bool isConversationType(std::string_view t) {
        return t.empty() || t == "user" || t == "assistant" || t == "result" || t == "system";
    }
};

class TranscriptRecordKernel;

// Which compiled form of the parser runs. simdjson's on-demand API is built
// for one instruction set at compile time, and the portable build leaves a
// plain x86-64 binary with the slowest one; the AVX2 form is built beside
// it and chosen when the processor has it. Asking for Haswell where it
// cannot run gives the portable one (see kernelAvailable).
enum class TranscriptParserKernel { Best, Portable, Haswell };

class TranscriptRecordParser {
  public:
    explicit TranscriptRecordParser(TranscriptParserKernel kernel = TranscriptParserKernel::Best);
    ~TranscriptRecordParser();
    TranscriptRecordParser(TranscriptRecordParser&&) noexcept;
    TranscriptRecordParser& operator=(TranscriptRecordParser&&) noexcept;

    // Whether this build and this processor can run the kernel.
    static bool kernelAvailable(TranscriptParserKernel kernel);

    // Parses one line (no line feed). The bytes after the line up to
    // `capacity` must be readable (simdjson reads ahead); capacity must be at
    // least line.size() + SIMDJSON_PADDING. False when the line is not a
    // complete JSON object; the record is then unspecified.
    bool parse(std::string_view line, size_t capacity, TranscriptRecord& out);
    // Convenience for tests and small inputs: copies into a padded buffer.
    bool parse(std::string_view line, TranscriptRecord& out);
    // Whether the text is one complete JSON object (for a last line that has
    // no line feed yet).
    bool isCompleteObject(std::string_view line, size_t capacity);

    // Lines up to this length leave the parser its room for the next one.
    static constexpr size_t kKeptLineBytes = size_t{1} << 20;
    // Gives back what a line longer than kKeptLineBytes made the parser
    // hold. Views of the last record are invalid afterwards.
    void releaseLongLineRoom();
    // The longest line the parser has room for now.
    size_t roomBytes() const;

  private:
    std::unique_ptr<TranscriptRecordKernel> kernel_;
    simdjson::padded_string scratch_;
};

} // namespace vantorel
