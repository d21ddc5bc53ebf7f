// Incremental line reading: partial writes, cut characters, replaced files
// and files that are not regular.
#include "core/claude/TailReader.h"
#include "core/claude/TranscriptRecord.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

using vantorel::TailReader;
using vantorel::test::makeTempDir;
using vantorel::test::removeTree;

namespace {

// Each test gets a fresh directory from makeTempDir, removed in TearDown, so files left by one
// test never reach another.
class TailReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = makeTempDir(); }
    void TearDown() override { removeTree(dir_); }

    // Each call opens, writes and closes the file within one statement, so every call is a
    // separate write that a reader polled in between sees on its own.
    void append(const std::string& path, const std::string& data) {
        std::ofstream(path, std::ios::app | std::ios::binary) << data;
    }
    // Runs one TailReader::poll and collects the lines it hands over. With jsonTail, the TailCheck
    // asks a parser whether an unterminated tail is already a complete JSON object, so such a tail
    // can be handed over before its line feed; otherwise an empty TailCheck is passed. The parser
    // is created afresh on each call.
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
    // The text has a blank line, multibyte UTF-8 characters (so some cuts fall inside a
    // character), nesting and a line that is not JSON. This gives a wide set of places for a write
    // to stop.
    const std::string text =
        "{\"a\":1}\n\n{\"b\":\"ü€\",\"n\":{\"x\":[1,{\"y\":2}]}}\nplain line\n{\"c\":[1,2]}\n";
    // Every cut from 0 to text.size() is tried with and without the tail check, and each pair gets
    // its own file name so no reader starts on an old file.
    for (bool jsonTail : {false, true})
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            std::string path = dir_ + "/t" + std::to_string(cut) + std::to_string(jsonTail);
            TailReader r(path);
            append(path, text.substr(0, cut));
            auto lines = poll(r, jsonTail);
            append(path, text.substr(cut));
            auto more = poll(r, jsonTail);
            lines.insert(lines.end(), more.begin(), more.end());
            // Only four lines come out: the blank line between the first two is never handed over,
            // and no line is repeated or split at the cut.
            EXPECT_EQ(lines, (std::vector<std::string>{"{\"a\":1}",
                                                       "{\"b\":\"ü€\",\"n\":{\"x\":[1,{\"y\":2}]}}",
                                                       "plain line", "{\"c\":[1,2]}"}))
                << "cut at " << cut << (jsonTail ? " with complete objects early" : "");
        }
}

// The file is read in chunks: lines that end at, just before or just after a
// chunk's edge, and lines several chunks long, arrive whole, once and in
// order, read in one go or with the writer stopping inside a long line; the
// padding after each line is readable (the parser reads into it).
TEST_F(TailReaderTest, LinesAcrossChunkEdgesArriveWhole) {
    constexpr size_t chunk = TailReader::kChunkBytes;
    std::vector<std::string> expected;
    std::string text;
    // Lengths are chosen against the chunk edge. For example, the first line is chunk-1 bytes, so
    // its line feed is the chunk's last byte. The next line is 1 byte and starts the second chunk.
    for (size_t length : {chunk - 1, size_t{1}, chunk - 2, chunk, size_t{5}, chunk + 1,
                          3 * chunk + 17, size_t{2}, 9 * chunk / 2}) {
        // Each line is filled with its own letter, 'a' plus its index, so two lines joined or
        // swapped show up at once.
        std::string line(length, static_cast<char>('a' + expected.size()));
        expected.push_back(line);
        text += line + "\n";
    }
    // Cuts: the whole text in one write, midway through the first line, inside the sixth line
    // (which starts at 3*chunk+8 and is chunk+1 long), and seven bytes before the end, inside the
    // last line.
    for (size_t cut : {text.size(), chunk / 2, 4 * chunk + 3, text.size() - 7}) {
        const std::string path = dir_ + "/chunks" + std::to_string(cut);
        TailReader r(path);
        std::vector<std::string> lines;
        const auto read = [&] {
            r.poll(
                [&](std::string_view line, size_t capacity) {
                    // The capacity handed over must cover the line plus kPadding. The volatile
                    // read then touches the last padding byte.
                    ASSERT_GE(capacity, line.size() + TailReader::kPadding);
                    // Read the padding, as the parser does; the sanitizer
                    // catches a read past the buffer.
                    volatile char last = line.data()[line.size() + TailReader::kPadding - 1];
                    (void)last;
                    lines.emplace_back(line);
                },
                TailReader::TailCheck());
        };
        append(path, text.substr(0, cut));
        read();
        append(path, text.substr(cut));
        read();
        ASSERT_EQ(lines.size(), expected.size()) << "cut at " << cut;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], expected[i]) << "line " << i << ", cut at " << cut;
    }
}

// With the tail check, a complete object without a line feed is handed over at once. A later line
// feed must not hand it over again, and an incomplete object such as {"c": is held until it is
// finished.
TEST_F(TailReaderTest, CompleteLastObjectWithoutLineFeedIsHandedOverOnce) {
    std::string path = dir_ + "/t.jsonl";
    TailReader r(path);
    append(path, "{\"a\":1}\n{\"b\":2}");
    EXPECT_EQ(poll(r, true), (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"}));
    append(path, "\n{\"c\":");
    EXPECT_TRUE(poll(r, true).empty());
    append(path, "3}\n");
    EXPECT_EQ(poll(r, true), (std::vector<std::string>{"{\"c\":3}"}));
}

// Reading "x\n" leaves the offset at 2. A second poll with nothing new returns Unchanged, calls
// back nothing and does not move the offset.
TEST_F(TailReaderTest, QuietPollReadsNothing) {
    std::string path = dir_ + "/t.jsonl";
    append(path, "x\n");
    TailReader r(path);
    poll(r);
    std::vector<std::string> lines;
    EXPECT_EQ(r.poll([&](std::string_view l, size_t) { lines.emplace_back(l); }),
              TailReader::Outcome::Unchanged);
    EXPECT_EQ(r.offset(), 2u);
}

// A file written anew under the same name is a new file: whatever way it
// was replaced, it is read from its first byte, once, after the owner was
// told to forget the old one.
TEST_F(TailReaderTest, ReplacedFileIsReadFromItsStart) {
    // Each case replaces the file in its own way: truncation, delete and create, or rename. The
    // "same size" case writes 12 bytes over 12 bytes, so the size alone cannot reveal it.
    struct Case {
        const char* how;
        std::function<void(const std::string&)> replace;
    };
    const std::vector<Case> cases = {
        {"truncated and rewritten shorter",
         [](const std::string& p) { std::ofstream(p, std::ios::trunc) << "new a\n"; }},
        {"truncated and rewritten longer",
         [](const std::string& p) {
             std::ofstream(p, std::ios::trunc) << "new a\nnew b is a longer line than before\n";
         }},
        {"deleted and created again, same size",
         [](const std::string& p) {
             std::filesystem::remove(p);
             std::ofstream(p) << "new a\nnew b\n";
         }},
        {"renamed over",
         [](const std::string& p) {
             std::ofstream(p + ".tmp") << "new a\n";
             std::filesystem::rename(p + ".tmp", p);
         }},
    };
    for (const auto& c : cases) {
        std::string path = dir_ + "/t.jsonl";
        // The file is removed first so each case starts from a new file, not the one the previous
        // case replaced.
        std::filesystem::remove(path);
        append(path, "old 1\nold 2\n");
        TailReader r(path);
        int restarts = 0;
        // Counts how often the reader tells its owner to drop what it read before. Each
        // replacement must give exactly one, and later appends none.
        r.setOnRestart([&] { ++restarts; });
        EXPECT_EQ(poll(r), (std::vector<std::string>{"old 1", "old 2"})) << c.how;
        c.replace(path);
        auto lines = poll(r);
        ASSERT_FALSE(lines.empty()) << c.how;
        EXPECT_EQ(lines.front(), "new a") << c.how;
        EXPECT_EQ(restarts, 1) << c.how;
        append(path, "next\n");
        EXPECT_EQ(poll(r), std::vector<std::string>{"next"}) << c.how;
        EXPECT_EQ(restarts, 1) << c.how;
    }
}

// Rewritten in place (same inode) between two polls. Transcripts of one
// writer share their first bytes, so only what was read just before the
// offset tells a rewrite from an append.
TEST_F(TailReaderTest, RewriteInPlaceIsToldFromAnAppendWhateverItsFirstBytes) {
    // All cases share this first line, so comparing the file's first bytes cannot tell a rewrite
    // from an append.
    const std::string start =
        R"({"type":"queue-operation","operation":"enqueue","content":"same first bytes"})";
    const std::string old = start + "\n{\"n\":\"old 1\"}\n{\"n\":\"old 2\"}\n";
    std::string longOld = start + "\n";
    for (int i = 0; i < 400; ++i)
        longOld += "{\"n\":\"old " + std::to_string(i) + "\"}\n";
    // The long case changes only "old 399" to "new 399", the same seven bytes. The file matches
    // byte for byte up to the last record before the old offset.
    std::string longNew = longOld;
    longNew.replace(longNew.rfind("old 399"), 7, "new 399");
    struct Case {
        const char* how;
        std::string before, after;
        bool restart;
        std::vector<std::string> lines; // what the poll after the rewrite hands over
    } cases[] = {
        {"same start, longer",
         old,
         start + "\n{\"n\":\"new 1\"}\n{\"n\":\"new 2, longer\"}\n",
         true,
         {start, "{\"n\":\"new 1\"}", "{\"n\":\"new 2, longer\"}"}},
        {"same start, shorter",
         old,
         start + "\n{\"n\":\"new\"}\n",
         true,
         {start, "{\"n\":\"new\"}"}},
        {"same start, same length",
         old,
         start + "\n{\"n\":\"new 1\"}\n{\"n\":\"new 2\"}\n",
         true,
         {start, "{\"n\":\"new 1\"}", "{\"n\":\"new 2\"}"}},
        {"other start, same end",
         "{\"x\":0}" + old.substr(7),
         old,
         true,
         {start, "{\"n\":\"old 1\"}", "{\"n\":\"old 2\"}"}},
        {"long file, only its last record other",
         longOld,
         longNew + "{\"n\":\"more\"}\n",
         true,
         {}},
        {"identical", old, old, false, {}},
        {"identical, then more", old, old + "{\"n\":\"more\"}\n", false, {"{\"n\":\"more\"}"}},
        {"appended only", old, "", false, {"{\"n\":\"appended\"}"}},
    };
    for (auto& c : cases) {
        const std::string path = dir_ + "/t.jsonl";
        std::filesystem::remove(path);
        append(path, c.before);
        TailReader r(path);
        int restarts = 0;
        r.setOnRestart([&] { ++restarts; });
        poll(r);
        struct stat before;
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // An empty after string means a plain append instead of a rewrite.
        if (c.after.empty()) {
            append(path, "{\"n\":\"appended\"}\n");
        } else {
            // Opening with in|out writes over the file from byte 0 without truncating, which keeps
            // the inode. resize_file then cuts off old bytes past the new length.
            std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << c.after;
            std::filesystem::resize_file(path, c.after.size());
        }
        // Written a moment later, whatever the clock's resolution.
        struct timespec later[2] = {before.st_atim, before.st_mtim};
        // The modification time is moved a second forward so the change shows even when both
        // writes fall in the same clock tick.
        later[1].tv_sec += 1;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
        struct stat after;
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The test is only about rewrites in place, so the inode must not have changed.
        ASSERT_EQ(after.st_ino, before.st_ino) << c.how;

        auto lines = poll(r);
        EXPECT_EQ(restarts, c.restart ? 1 : 0) << c.how;
        if (c.restart) {
            // After a restart the whole new file has been read from its first byte, so the offset
            // equals its size.
            EXPECT_EQ(r.offset(), c.after.size()) << c.how;
        }
        // In the long case the re-read hands over all 402 lines, so only the last one, the
        // appended "more", is checked.
        if (!c.lines.empty() || !c.restart)
            EXPECT_EQ(lines, c.lines) << c.how;
        else
            EXPECT_EQ(lines.back(), "{\"n\":\"more\"}") << c.how;
        // After the restart, later appends are read as appends: one new line and no further
        // restart.
        append(path, "{\"n\":\"next\"}\n");
        EXPECT_EQ(poll(r), std::vector<std::string>{"{\"n\":\"next\"}"}) << c.how;
        EXPECT_EQ(restarts, c.restart ? 1 : 0) << c.how;
    }
}

// Truncated to zero, the reader hands over nothing. The 3-byte "ab\n" that follows, shorter than
// the 11 bytes read before, is still read from byte 0.
TEST_F(TailReaderTest, TruncatedToNothingWaitsForTheNewContent) {
    std::string path = dir_ + "/t.jsonl";
    append(path, "first line\n");
    TailReader r(path);
    poll(r);
    std::ofstream(path, std::ios::trunc) << "";
    EXPECT_TRUE(poll(r).empty());
    append(path, "ab\n");
    EXPECT_EQ(poll(r), std::vector<std::string>{"ab"});
}

// A log line whose writer never adds the line feed arrives after one quiet
// poll, and only once.
TEST_F(TailReaderTest, QuietUnterminatedLineIsTakenWhenAsked) {
    // Two readers on one file, only one told that a quiet unterminated tail is complete. The quiet
    // reader hands over the tail only after a poll in which it did not grow.
    std::string path = dir_ + "/log.txt";
    append(path, "one\ntwo, still");
    TailReader plain(path);
    TailReader quiet(path);
    quiet.setQuietTailIsComplete(true);
    EXPECT_EQ(poll(plain), std::vector<std::string>{"one"});
    EXPECT_EQ(poll(quiet), std::vector<std::string>{"one"});
    append(path, " written");
    EXPECT_TRUE(poll(plain).empty());
    EXPECT_TRUE(poll(quiet).empty()); // it grew: still being written
    EXPECT_TRUE(poll(plain).empty());
    // The previous poll saw the tail grow; this poll sees it unchanged, so the quiet reader hands
    // it over now.
    EXPECT_EQ(poll(quiet), std::vector<std::string>{"two, still written"});
    EXPECT_TRUE(poll(quiet).empty());
    append(path, "\nthree\n");
    EXPECT_EQ(poll(plain), (std::vector<std::string>{"two, still written", "three"}));
    // The line feed that ends the tail already handed over does not bring it back: only "three"
    // follows.
    EXPECT_EQ(poll(quiet), std::vector<std::string>{"three"});
}

TEST_F(TailReaderTest, FifoIsNeverOpened) {
    std::string path = dir_ + "/x.jsonl";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TailReader r(path);
    std::vector<std::string> lines;
    // A FIFO gives Unreadable with no lines, and so does a file that does not exist.
    EXPECT_EQ(r.poll([&](std::string_view l, size_t) { lines.emplace_back(l); }),
              TailReader::Outcome::Unreadable);
    TailReader missing(dir_ + "/none.jsonl");
    EXPECT_EQ(missing.poll([](std::string_view, size_t) {}), TailReader::Outcome::Unreadable);
}

TEST_F(TailReaderTest, InvalidBytesSpoilOnlyTheirOwnLine) {
    std::string path = dir_ + "/t.jsonl";
    TailReader r(path);
    // The first line holds a lone lead byte, so the parser rejects it. The third line's character
    // is cut after two of its three bytes, and the next write finishes it.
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
    // The reader joins the character split between two writes, so only the line with the lone byte
    // is lost.
    EXPECT_EQ(parsed, (std::vector<std::string>{"{\"b\":1}", "{\"c\":\"€\"}"}));
}

// A 100 MB transcript line once left the reader and its parser holding
// hundreds of megabytes for good: whatever a long line made them grow,
// handed over or skipped, written at once or while it was polled, is given
// back once that line is over.
TEST_F(TailReaderTest, LongLinesGiveTheirRoomBack) {
    struct Case {
        const char* what;
        size_t length;
        bool handedOver;
        bool writtenInParts;
    };
    const Case cases[] = {
        {"long line handed over", 3 * TailReader::kChunkBytes, true, false},
        {"long line polled while written", 3 * TailReader::kChunkBytes, true, true},
        {"oversized line skipped", TailReader::kMaxLineBytes + TailReader::kChunkBytes, false,
         false},
        {"oversized line polled while written", TailReader::kMaxLineBytes + TailReader::kChunkBytes,
         false, true},
    };
    // After a long line, the reader may keep at most twice kKeptBufferBytes.
    const size_t kept = 2 * TailReader::kKeptBufferBytes;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_ + "/long" + std::to_string(++n) + ".jsonl";
        // Six bytes before the x's and two after make the line exactly c.length bytes long.
        const std::string line = "{\"t\":\"" + std::string(c.length - 8, 'x') + "\"}";
        TailReader r(path);
        vantorel::TranscriptRecordParser parser;
        vantorel::TranscriptRecord record;
        std::vector<size_t> lengths;
        const auto pollOnce = [&] {
            r.poll(
                [&](std::string_view l, size_t capacity) {
                    lengths.push_back(l.size());
                    parser.parse(l, capacity, record);
                    // Called after each line so the parser's room shrinks back once a long line
                    // has been parsed.
                    parser.releaseLongLineRoom();
                },
                [&](std::string_view l, size_t capacity) {
                    return parser.isCompleteObject(l, capacity);
                });
        };
        append(path, "{\"a\":1}\n");
        // All but the last 100 bytes are polled first, so the reader must carry part of the line
        // across polls. In the oversized cases, that part is already past kMaxLineBytes.
        if (c.writtenInParts) {
            // Polled with most of the line there: its carried part is held.
            append(path, line.substr(0, line.size() - 100));
            pollOnce();
            append(path, line.substr(line.size() - 100));
        } else {
            append(path, line);
        }
        append(path, "\n{\"b\":2}\n");
        pollOnce();
        const std::vector<size_t> expected =
            c.handedOver ? std::vector<size_t>{7, line.size(), 7} : std::vector<size_t>{7, 7};
        EXPECT_EQ(lengths, expected);
        EXPECT_LE(r.heldBytes(), kept);
        EXPECT_LE(parser.roomBytes(), vantorel::TranscriptRecordParser::kKeptLineBytes);
        // Short lines after it keep working.
        append(path, "{\"c\":3}\n");
        pollOnce();
        EXPECT_EQ(lengths.back(), 7u);
    }
}
