// Incremental line reading: partial writes, cut characters, truncation and
// files that are not regular.
#include "core/claude/TailReader.h"
#include "core/claude/TranscriptRecord.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

using vantorel::TailReader;
using vantorel::test::makeTempDir;
using vantorel::test::removeTree;

namespace {

class TailReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = makeTempDir(); }
    void TearDown() override { removeTree(dir_); }

    void append(const std::string& path, const std::string& data) {
        std::ofstream(path, std::ios::app | std::ios::binary) << data;
    }
    std::vector<std::string> poll(TailReader& r, bool jsonTail = false) {
        std::vector<std::string> lines;
        vantorel::TranscriptRecordParser parser;
        r.poll([&](std::string_view line, size_t) { lines.emplace_back(line); },
               jsonTail ? TailReader::TailCheck([&](std::string_view line, size_t capacity) {
                   return parser.isCompleteObject(line, capacity);
               })
                        : TailReader::TailCheck());
        return lines;
    }

    std::string dir_;
};

} // namespace

TEST_F(TailReaderTest, EveryLineArrivesOnceWhateverByteTheWritesStopAt) {
    const std::string text =
        "{\"a\":1}\n\n{\"b\":\"ü€\",\"n\":{\"x\":[1,{\"y\":2}]}}\nplain line\n{\"c\":[1,2]}\n";
    for (bool jsonTail : {false, true})
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            std::string path = dir_ + "/t" + std::to_string(cut) + std::to_string(jsonTail);
            TailReader r(path, TailReader::OnShrink::WaitForGrowth);
            append(path, text.substr(0, cut));
            auto lines = poll(r, jsonTail);
            append(path, text.substr(cut));
            auto more = poll(r, jsonTail);
            lines.insert(lines.end(), more.begin(), more.end());
            EXPECT_EQ(lines, (std::vector<std::string>{"{\"a\":1}",
                                                       "{\"b\":\"ü€\",\"n\":{\"x\":[1,{\"y\":2}]}}",
                                                       "plain line", "{\"c\":[1,2]}"}))
                << "cut at " << cut << (jsonTail ? " with complete objects early" : "");
        }
}

TEST_F(TailReaderTest, CompleteLastObjectWithoutLineFeedIsHandedOverOnce) {
    std::string path = dir_ + "/t.jsonl";
    TailReader r(path, TailReader::OnShrink::WaitForGrowth);
    append(path, "{\"a\":1}\n{\"b\":2}");
    EXPECT_EQ(poll(r, true), (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"}));
    append(path, "\n{\"c\":");
    EXPECT_TRUE(poll(r, true).empty());
    append(path, "3}\n");
    EXPECT_EQ(poll(r, true), (std::vector<std::string>{"{\"c\":3}"}));
}

TEST_F(TailReaderTest, QuietPollReadsNothing) {
    std::string path = dir_ + "/t.jsonl";
    append(path, "x\n");
    TailReader r(path, TailReader::OnShrink::WaitForGrowth);
    poll(r);
    std::vector<std::string> lines;
    EXPECT_EQ(r.poll([&](std::string_view l, size_t) { lines.emplace_back(l); }),
              TailReader::Outcome::Unchanged);
    EXPECT_EQ(r.offset(), 2u);
}

TEST_F(TailReaderTest, TruncatedTranscriptIsReadAgainOnlyPastItsOldSize) {
    std::string path = dir_ + "/t.jsonl";
    append(path, "first line\n");
    TailReader r(path, TailReader::OnShrink::WaitForGrowth);
    poll(r);
    std::ofstream(path, std::ios::trunc) << "";
    EXPECT_TRUE(poll(r).empty());
    append(path, "short\n");
    EXPECT_TRUE(poll(r).empty());
    append(path, "123456\nnext\n");
    EXPECT_EQ(poll(r), (std::vector<std::string>{"6", "next"}));
}

TEST_F(TailReaderTest, ShrunkSubagentContinuesAtItsNewSize) {
    std::string path = dir_ + "/t.jsonl";
    append(path, "first line\n");
    TailReader r(path, TailReader::OnShrink::ContinueAtSize);
    poll(r);
    std::ofstream(path, std::ios::trunc) << "ab\n";
    EXPECT_TRUE(poll(r).empty());
    append(path, "cd\n");
    EXPECT_EQ(poll(r), (std::vector<std::string>{"cd"}));
}

TEST_F(TailReaderTest, FifoIsNeverOpened) {
    std::string path = dir_ + "/x.jsonl";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TailReader r(path, TailReader::OnShrink::WaitForGrowth);
    std::vector<std::string> lines;
    EXPECT_EQ(r.poll([&](std::string_view l, size_t) { lines.emplace_back(l); }),
              TailReader::Outcome::Unreadable);
    TailReader missing(dir_ + "/none.jsonl", TailReader::OnShrink::WaitForGrowth);
    EXPECT_EQ(missing.poll([](std::string_view, size_t) {}), TailReader::Outcome::Unreadable);
}

TEST_F(TailReaderTest, InvalidBytesSpoilOnlyTheirOwnLine) {
    std::string path = dir_ + "/t.jsonl";
    TailReader r(path, TailReader::OnShrink::WaitForGrowth);
    append(path, "{\"a\":\"\xC3\"}\n{\"b\":1}\n{\"c\":\"\xE2\x82");
    vantorel::TranscriptRecordParser parser;
    vantorel::TranscriptRecord record;
    std::vector<std::string> parsed;
    auto onLine = [&](std::string_view line, size_t capacity) {
        if (parser.parse(line, capacity, record))
            parsed.emplace_back(line);
    };
    r.poll(onLine);
    append(path, "\xAC\"}\n");
    r.poll(onLine);
    EXPECT_EQ(parsed, (std::vector<std::string>{"{\"b\":1}", "{\"c\":\"€\"}"}));
}
