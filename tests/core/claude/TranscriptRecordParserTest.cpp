// The transcript parser over real transcript lines, whole and cut short, and
// over lines built to reach the edges of the walk (escapes, odd types,
// content that is not all objects).
#include "core/claude/TranscriptRecord.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using vantorel::TranscriptRecord;
using vantorel::TranscriptRecordParser;

namespace {

// Collects every non-empty line of each .jsonl file under the claude fixtures, walking subfolders
// in directory-iteration order.
std::vector<std::string> fixtureLines() {
    std::vector<std::string> lines;
    const std::filesystem::path root = VANTOREL_FIXTURES_DIR "/claude";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".jsonl")
            continue;
        std::istringstream in(vantorel::test::readFile(entry.path().string()));
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                lines.push_back(line);
    }
    return lines;
}

// The second test picks these edge-case lines by index, so their order matters.
const std::vector<std::string> kEdgeLines = {
    R"({"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":"a \"quoted\" \u00e9 \ud83d\ude00 line\nbreak"}]}})",
    R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Bash","input":{"command":"ls \\\"x\\\"","description":"list","extra":{"deep":[1,2,{"a":null}]}}}]}})",
    R"({"type":"user","message":{"role":"user","content":["plain",{"type":"text","text":"x"}]}})",
    R"({"type":"user","message":{"role":"user","content":[]}})",
    R"({"typ\u0065":"user","message":{"role":"user","content":"escaped key"}})",
    R"({"type":"assistant","message":{"usage":{"input_tokens":-4,"output_tokens":1.5,"cache_read_input_tokens":"7","cache_creation_input_tokens":9223372036854775807}}})",
    R"({"type":7,"isSidechain":"yes","isMeta":true,"slug":null,"message":"not an object"})",
    R"({"type":"system","subtype":"turn_duration","durationMs":12})",
    R"(["not","an","object"])",
    R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","content":[{"type":"text","text":"nested"}]}]}}  )",
    R"({"type":"assistant","message":{"content":[{"type":"text","text":"unterminated)",
    R"({})",
};

} // namespace

TEST(TranscriptRecordParserTest, RealRecordsParseAndLinesCutShortNeverDo) {
    TranscriptRecordParser parser;
    const std::vector<std::string> lines = fixtureLines();
    ASSERT_GT(lines.size(), 50u);
    size_t parsedCount = 0;
    for (const auto& line : lines) {
        TranscriptRecord r;
        const bool whole = parser.parse(line, r);
        parsedCount += whole;
        // Cuts are tried only on lines that parsed and end in '}'. A line ending in spaces could
        // still be a whole object with one byte cut off, and a line that never parsed says nothing
        // about its cuts.
        if (!whole || line.back() != '}')
            continue;
        // A poll may see the last line while it is being written.
        for (size_t cut : {line.size() / 3, line.size() / 2, line.size() - 1}) {
            // For a 90-byte line the cuts are 30, 45 and 89 bytes. Each must fail both parse and
            // the completeness check.
            const std::string part = line.substr(0, cut);
            EXPECT_FALSE(parser.parse(part, r)) << part;
            // Padded copy for the completeness check, as the tail reader gives it.
            std::string padded = part + std::string(simdjson::SIMDJSON_PADDING, ' ');
            // The view covers only the cut text, while the size argument includes the padding, so
            // the check may read the spaces beyond it.
            EXPECT_FALSE(parser.isCompleteObject({padded.data(), part.size()}, padded.size()))
                << part;
        }
    }
    // Here the count covers whole lines only, so at most four fixture lines may fail to parse.
    EXPECT_GT(parsedCount, lines.size() - 5);
}

TEST(TranscriptRecordParserTest, KeysAreReadAsWrittenAndCutLinesFail) {
    TranscriptRecordParser parser;
    TranscriptRecord r;
    // The escaped backslashes and quotes come out as ls \"x\", and the nested "extra" object is
    // passed over.
    ASSERT_TRUE(parser.parse(kEdgeLines[1], r));
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].command, R"(ls \"x\")");
    EXPECT_EQ(r.items[0].description, "list");
    ASSERT_TRUE(parser.parse(kEdgeLines[2], r));
    EXPECT_FALSE(r.contentIsObjectArray);
    EXPECT_TRUE(r.items.empty());
    ASSERT_TRUE(parser.parse(kEdgeLines[4], r));
    EXPECT_EQ(r.type, "");
    EXPECT_EQ(r.contentString, "escaped key");
    // Negative, fractional and quoted counts stay empty, while the int64 maximum is kept.
    ASSERT_TRUE(parser.parse(kEdgeLines[5], r));
    EXPECT_EQ(r.inputTokens, std::nullopt);
    EXPECT_EQ(r.outputTokens, std::nullopt);
    EXPECT_EQ(r.cacheReadTokens, std::nullopt);
    EXPECT_EQ(r.cacheCreationTokens, 9223372036854775807);
    // An unterminated line and a top-level array are both reported as not parsed.
    EXPECT_FALSE(parser.parse(kEdgeLines[10], r));
    EXPECT_FALSE(parser.parse(kEdgeLines[8], r));
}
