// The portable and the AVX2 parser kernels read every record alike: real
// transcript lines whole and cut short, and lines built to reach the edges
// of the walk (escapes, odd types, content that is not all objects).
#include "core/claude/TranscriptRecord.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using vantorel::TranscriptParserKernel;
using vantorel::TranscriptRecord;
using vantorel::TranscriptRecordParser;

namespace {

// Quotes a present view, so an empty string ("") and an absent field (-) print differently.
std::string show(const std::optional<std::string_view>& v) {
    return v ? "\"" + std::string(*v) + "\"" : "-";
}

// Prints an absent count as -, so a missing value and zero stay apart.
std::string show(const std::optional<int64_t>& v) {
    return v ? std::to_string(*v) : "-";
}

// Every field of the record in one line, so a difference shows by name.
std::string describe(bool parsed, const TranscriptRecord& r) {
    // A failed parse prints one fixed text whatever the record holds. Two failing kernels
    // therefore compare equal even if they left their records filled differently.
    if (!parsed)
        return "not a complete object";
    std::ostringstream o;
    o << "type=" << r.type << " subtype=" << r.subtype << " slug=" << show(r.slug)
      << " sidechain=" << r.isSidechain << " meta=" << r.isMeta
      << " compactSummary=" << r.isCompactSummary << " message=" << r.hasMessage
      << " role=" << r.role << " model=" << r.model << " id=" << r.messageId
      << " stop=" << r.stopReason << " usage=" << r.hasUsage << "/" << show(r.inputTokens) << "/"
      << show(r.outputTokens) << "/" << show(r.cacheReadTokens) << "/"
      << show(r.cacheCreationTokens) << " content=" << show(r.contentString)
      << " objects=" << r.contentIsObjectArray << " items=[";
    // Each item's kind is printed as its number, followed by every field the parser fills in.
    for (const auto& i : r.items)
        o << "{" << static_cast<int>(i.kind) << " " << show(i.name) << " " << show(i.text) << " "
          << i.hasInput << " " << i.filePath << "|" << i.pattern << "|" << i.command << "|"
          << i.description << "}";
    o << "]";
    return o.str();
}

// Collects every non-empty line of every .jsonl file under the claude fixtures, walking
// subfolders, in directory-iteration order. getline drops the newline, and empty lines are
// skipped.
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

// Each line aims at one edge case. They cover escapes in values, a nested input object, content
// mixing strings and objects, an empty content array and an escaped key. They also cover counts
// that are negative, fractional, quoted or at the int64 limit, wrong-typed fields, a top-level
// array, trailing spaces, an unterminated string, an empty object and a numeric flag. The second
// test picks lines by index, so their order matters.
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
    R"({"type":"user","isCompactSummary":1,"message":{"role":"user","content":"summary"}})",
};

} // namespace

TEST(TranscriptRecordKernelTest, BothKernelsReadEveryRecordAlike) {
    // The comparison needs the AVX2 kernel, so the test is skipped where it cannot run.
    if (!TranscriptRecordParser::kernelAvailable(TranscriptParserKernel::Haswell))
        GTEST_SKIP() << "no AVX2 kernel in this build or on this processor";
    TranscriptRecordParser portable(TranscriptParserKernel::Portable);
    TranscriptRecordParser haswell(TranscriptParserKernel::Haswell);
    std::vector<std::string> lines = fixtureLines();
    // Guards against a fixtures folder that yields so few lines that the comparison would pass on
    // almost nothing.
    ASSERT_GT(lines.size(), 50u);
    lines.insert(lines.end(), kEdgeLines.begin(), kEdgeLines.end());
    // Lines cut short, as a poll may see the last one while it is written.
    const size_t whole = lines.size();
    // Only the first `whole` lines are cut, so the loop never cuts a line it appended itself. A
    // 90-byte line adds cuts of 30, 45 and 89 bytes; "{}" adds "", "{" and "{" again.
    for (size_t i = 0; i < whole; ++i)
        for (size_t cut : {lines[i].size() / 3, lines[i].size() / 2, lines[i].size() - 1})
            lines.push_back(lines[i].substr(0, cut));

    // The count runs over cut lines too, so any cut that still parses raises it. The floor checked
    // at the end is therefore loose.
    size_t parsedCount = 0;
    for (const auto& line : lines) {
        TranscriptRecord a, b;
        const bool okA = portable.parse(line, a);
        const bool okB = haswell.parse(line, b);
        parsedCount += okA;
        // Comparing descriptions shows both records in full at the first mismatch, together with
        // the line that caused it.
        ASSERT_EQ(describe(okA, a), describe(okB, b)) << line;
        // Padded copy for the completeness check, as the tail reader gives it.
        std::string padded = line + std::string(simdjson::SIMDJSON_PADDING, ' ');
        // The view covers only the line's bytes, while the size argument includes the padding.
        // Both kernels may read past the view into the spaces.
        ASSERT_EQ(portable.isCompleteObject({padded.data(), line.size()}, padded.size()),
                  haswell.isCompleteObject({padded.data(), line.size()}, padded.size()))
            << line;
    }
    // The comparison means something only if most records were read.
    EXPECT_GT(parsedCount, whole - 5);
}

TEST(TranscriptRecordKernelTest, KeysAreReadAsWrittenAndCutLinesFail) {
    // Checked on the kernel the monitor picks; the test above ties the other to it.
    TranscriptRecordParser parser;
    TranscriptRecord r;
    // Read as JSON, the raw value ls \\\"x\\\" becomes ls \"x\". The deep "extra" object beside it
    // does not cost the item its command or description.
    ASSERT_TRUE(parser.parse(kEdgeLines[1], r));
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].command, R"(ls \"x\")");
    EXPECT_EQ(r.items[0].description, "list");
    // A single string in the content array clears contentIsObjectArray and leaves no items, even
    // though a text object follows it.
    ASSERT_TRUE(parser.parse(kEdgeLines[2], r));
    EXPECT_FALSE(r.contentIsObjectArray);
    EXPECT_TRUE(r.items.empty());
    // "type" written with an escape is not taken as the type key, yet the record still parses and
    // its content string is read.
    ASSERT_TRUE(parser.parse(kEdgeLines[4], r));
    EXPECT_EQ(r.type, "");
    EXPECT_EQ(r.contentString, "escaped key");
    // Negative, fractional and quoted counts all leave their field empty, while the largest int64
    // value comes through whole.
    ASSERT_TRUE(parser.parse(kEdgeLines[5], r));
    EXPECT_EQ(r.inputTokens, std::nullopt);
    EXPECT_EQ(r.outputTokens, std::nullopt);
    EXPECT_EQ(r.cacheReadTokens, std::nullopt);
    EXPECT_EQ(r.cacheCreationTokens, 9223372036854775807);
    // An unterminated string and a top-level array both fail, with r reused from the successful
    // parses above.
    EXPECT_FALSE(parser.parse(kEdgeLines[10], r));
    EXPECT_FALSE(parser.parse(kEdgeLines[8], r));
}
