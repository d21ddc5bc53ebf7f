// Subagent transcripts: prompt, status, counts, type and the idle rule.
#include "core/claude/SubagentTracker.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using vantorel::ClaudeSessionState;
using vantorel::SubagentTracker;
using vantorel::test::makeTempDir;
using vantorel::test::removeTree;
using vantorel::test::writeFile;
using Status = ClaudeSessionState::Status;

namespace {

// Each test works in a fresh temporary folder. session_ names a "session" folder inside it that
// does not exist until append first writes, and TearDown removes the whole temporary folder.
// tracker_ starts on an empty path, and each test assigns a tracker on session_.
class SubagentTrackerTest : public ::testing::Test {
  protected:
    void SetUp() override { session_ = makeTempDir() + "/session"; }
    void TearDown() override { removeTree(session_.substr(0, session_.rfind('/'))); }

    std::string file(const std::string& name) { return session_ + "/subagents/" + name; }
    // Creates the subagents folder on first use, then appends the line and a newline, so each call
    // adds one record to the .jsonl transcript.
    void append(const std::string& name, const std::string& line) {
        std::filesystem::create_directories(session_ + "/subagents");
        std::ofstream(file(name), std::ios::app) << line << "\n";
    }
    // The tests that call this expect exactly one subagent to be tracked at that point.
    const ClaudeSessionState::SubagentInfo& only() {
        EXPECT_EQ(tracker_.subagents().size(), 1u);
        return tracker_.subagents().at(0);
    }

    std::string session_;
    SubagentTracker tracker_{""};
    // A fixed time point that the tests pass to poll, adding offsets to simulate time passing.
    ClaudeSessionState::TimePoint now_{std::chrono::seconds(1'800'000'000)};
};

// usage is spliced in right after content inside message, so it must start with a comma; an empty
// one leaves just the content.
std::string assistantLine(const std::string& content, const std::string& usage = "") {
    return R"({"type":"assistant","isSidechain":true,"message":{"role":"assistant","content":)" +
           content + usage + "}}";
}

} // namespace

TEST_F(SubagentTrackerTest, FollowsOneSubagentThroughItsWork) {
    tracker_ = SubagentTracker(session_);
    // poll returns whether anything changed, and with no subagents folder there is nothing to
    // report.
    EXPECT_FALSE(tracker_.poll(now_)); // no folder yet
    append("agent-a1.jsonl", R"({"type":"user","message":{"role":"user","content":")" +
                                 std::string(300, 'p') + R"("}})");
    // The first record is a 300-character plain-text user prompt. The tracker keeps its first 120
    // characters and sets thinking, and with no meta file it reports the type "agent".
    EXPECT_TRUE(tracker_.poll(now_));
    EXPECT_EQ(only().prompt, std::string(120, 'p'));
    EXPECT_EQ(only().status, Status::thinking());
    EXPECT_EQ(only().agentType, "agent");

    append(
        "agent-a1.jsonl",
        assistantLine(
            R"([{"type":"text","text":"x"},{"type":"tool_use","name":"Read"},{"type":"tool_use","name":"Grep"}])",
            R"(,"id":"m1","usage":{"output_tokens":250})"));
    append("agent-a1.jsonl", assistantLine(R"([{"type":"tool_use","name":"Bash"}])",
                                           R"(,"id":"m1","usage":{"output_tokens":250})"));
    // Both assistant records share message id m1, so their output tokens count once (250, not
    // 500). The status follows the last tool_use block, Bash.
    tracker_.poll(now_);
    EXPECT_EQ(only().toolCallCount, 2);
    EXPECT_EQ(only().status, Status::toolCall("Bash"));
    EXPECT_EQ(only().outputTokens, 250); // one message, written as two records

    // The three calls answered.
    append(
        "agent-a1.jsonl",
        R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result"},{"type":"tool_result"},{"type":"tool_result"}]}})");
    // This user record answers all three tool calls, which returns the status to thinking.
    tracker_.poll(now_);
    EXPECT_EQ(only().status, Status::thinking());
    // Five seconds without a record is not yet idle, so nothing changes. At eleven seconds the
    // subagent turns done and poll reports the change.
    EXPECT_FALSE(tracker_.poll(now_ + std::chrono::seconds(5))); // quiet, not yet idle

    EXPECT_TRUE(tracker_.poll(now_ + std::chrono::seconds(11)));
    EXPECT_EQ(only().status, Status::done());
    // A new record after done revives the subagent: the status follows its tool call, and
    // lastActivity takes the time of the poll that read it.
    append("agent-a1.jsonl", assistantLine(R"([{"type":"tool_use","name":"Read"}])"));
    tracker_.poll(now_ + std::chrono::seconds(12));
    EXPECT_EQ(only().status, Status::toolCall("Read"));
    EXPECT_EQ(only().lastActivity, now_ + std::chrono::seconds(12));

    // A final answer ends the subagent's turn at once.
    append("agent-a1.jsonl", assistantLine(R"([{"type":"text","text":"Found it."}])",
                                           R"(,"stop_reason":"end_turn")"));
    // end_turn marks the subagent done at once, without waiting for the idle limit.
    tracker_.poll(now_ + std::chrono::seconds(13));
    EXPECT_EQ(only().status, Status::done());
}

TEST_F(SubagentTrackerTest, StatusPerLineKind) {
    struct Case {
        std::string line;
        Status status;
    } cases[] = {
        {assistantLine(R"([{"type":"thinking","thinking":"hm"}])"), Status::thinking()},
        {assistantLine(R"([{"type":"text","text":"hi"}])"), Status::writing()},
        {assistantLine(R"("plain string")"), Status::writing()}, // unchanged
        {R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"more"}]}})",
         Status::thinking()},
        {R"({"type":"user","isMeta":true,"message":{"role":"user","content":[{"type":"text","text":"reminder"}]}})",
         Status::writing()},
    };
    int n = 0;
    // Each case starts a fresh tracker on its own file, whose first record sets writing, and the
    // file is removed before the next case. A thinking block sets thinking and a text block sets
    // writing. String content leaves the status as it was, a user text sets thinking, and an
    // isMeta user record is ignored.
    for (const auto& c : cases) {
        std::string name = "agent-s" + std::to_string(n++) + ".jsonl";
        tracker_ = SubagentTracker(session_);
        append(name, assistantLine(R"([{"type":"text","text":"hi"}])"));
        append(name, c.line);
        tracker_.poll(now_);
        ASSERT_FALSE(tracker_.subagents().empty());
        EXPECT_EQ(tracker_.subagents().back().status, c.status) << c.line;
        std::filesystem::remove(file(name));
    }
}

TEST_F(SubagentTrackerTest, TypesOrderCompactionsAndRemovals) {
    // There are three transcripts, but the acompact one is not counted as a subagent. A meta file
    // without agentType leaves the default "agent".
    tracker_ = SubagentTracker(session_);
    append("agent-a1.jsonl", R"({"type":"user","message":{"role":"user","content":"one"}})");
    append("agent-a2.jsonl", R"({"type":"user","message":{"role":"user","content":"two"}})");
    append("agent-acompact-e1f845.jsonl",
           R"({"type":"user","message":{"role":"user","content":"s"}})");
    writeFile(file("agent-a1.meta.json"), R"({"description":"x"})");
    tracker_.poll(now_);
    ASSERT_EQ(tracker_.subagents().size(), 2u);
    for (const auto& s : tracker_.subagents())
        EXPECT_EQ(s.agentType, "agent");

    // Rewriting the meta file with an agentType is a change that poll reports, and the type
    // follows it.
    writeFile(file("agent-a1.meta.json"), R"({"agentType":"Explore","description":"longer now"})");
    EXPECT_TRUE(tracker_.poll(now_));
    auto a1 = std::find_if(tracker_.subagents().begin(), tracker_.subagents().end(),
                           [](const auto& s) { return s.id == "agent-a1"; });
    ASSERT_NE(a1, tracker_.subagents().end());
    EXPECT_EQ(a1->agentType, "Explore");

    // Deleting a transcript drops its subagent at the next poll.
    std::filesystem::remove(file("agent-a2.jsonl"));
    EXPECT_TRUE(tracker_.poll(now_));
    ASSERT_EQ(tracker_.subagents().size(), 1u);
    EXPECT_EQ(tracker_.subagents()[0].id, "agent-a1");
}

// Whether a subagent whose transcript has been quiet for ten minutes still
// holds its session's turn open: only while a tool call of it waits.
TEST_F(SubagentTrackerTest, OnlyAnUnansweredToolCallOutlivesTheQuietLimit) {
    const std::string toolUse = assistantLine(R"([{"type":"tool_use","name":"Bash"}])");
    const std::string twoToolUses =
        assistantLine(R"([{"type":"tool_use","name":"Bash"},{"type":"tool_use","name":"Read"}])");
    const std::string result =
        R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result"}]}})";
    const std::string prompt = R"({"type":"user","message":{"role":"user","content":"again"}})";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool running;
    } cases[] = {
        {"tool call open", {prompt, toolUse}, true},
        {"one of two calls answered", {prompt, twoToolUses, result}, true},
        {"call answered, no final answer", {prompt, toolUse, result}, false},
        {"call abandoned for a new prompt", {prompt, toolUse, prompt}, false},
        {"final answer", {prompt, toolUse, result, assistantLine(R"([{"type":"text","text":"ok"}])", R"(,"stop_reason":"end_turn")")}, false},
    };
    int n = 0;
    // Each case clears the session folder so that only one transcript is present, ages its time
    // stamps by ten minutes, and polls twice, ten minutes apart. With two calls and one result, a
    // call still waits, so the subagent runs. An answered call with no final answer, a call
    // followed by a new prompt, or a final answer all end as done.
    for (const auto& c : cases) {
        std::filesystem::remove_all(session_);
        const std::string name = "agent-q" + std::to_string(n++) + ".jsonl";
        for (const auto& line : c.lines)
            append(name, line);
        const auto old = std::chrono::system_clock::now() - std::chrono::minutes(10);
        const struct timespec times[2] = {
            {std::chrono::system_clock::to_time_t(old), 0},
            {std::chrono::system_clock::to_time_t(old), 0}};
        // Sets the transcript's access and modification times to ten minutes ago, and stops the
        // test if that fails.
        ASSERT_EQ(::utimensat(AT_FDCWD, file(name).c_str(), times, 0), 0);
        tracker_ = SubagentTracker(session_);
        tracker_.poll(now_);
        tracker_.poll(now_ + std::chrono::minutes(10));
        EXPECT_EQ(tracker_.anyRunning(), c.running) << c.what;
        EXPECT_EQ(only().status == Status::done(), !c.running) << c.what;
    }
}

// The folder is listed again only when it changed. Its time stamp comes
// from a coarse clock, so two changes close together may leave it where it
// was: a recent stamp never vouches for the listing; an old one does until
// it moves.
TEST_F(SubagentTrackerTest, FindsSubagentsAddedWhateverTheFolderStampSays) {
    const std::string folder = session_ + "/subagents";
    // utimensat writes both the access and the modification time of the folder to the given stamp.
    auto setStamp = [&](const timespec& mtime) {
        const timespec times[2] = {mtime, mtime};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    };
    auto line = [](const std::string& prompt) {
        return R"({"type":"user","message":{"role":"user","content":")" + prompt + R"("}})";
    };
    tracker_ = SubagentTracker(session_);
    append("agent-a1.jsonl", line("one"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The folder's stamp right after the first transcript was created, used below as the recent
    // stamp.
    const timespec recent = st.st_mtim;
    EXPECT_TRUE(tracker_.poll(now_));
    EXPECT_EQ(tracker_.subagents().size(), 1u);

    // A second file under the same recent stamp.
    append("agent-a2.jsonl", line("two"));
    // The folder is put back on the stamp it had at the first listing, which would hide agent-a2
    // if the stamp alone decided. A recent stamp does not vouch for the listing, so the folder is
    // listed again and the new file is found.
    setStamp(recent);
    EXPECT_TRUE(tracker_.poll(now_));
    EXPECT_EQ(tracker_.subagents().size(), 2u);

    // Listed under an old stamp, then changed: the stamp moves.
    setStamp(timespec{1'600'000'000, 0});
    EXPECT_FALSE(tracker_.poll(now_));
    // Creating agent-a3 moves the folder's stamp to the present, which forces a new listing;
    // removing agent-a1 moves it again.
    append("agent-a3.jsonl", line("three"));
    EXPECT_TRUE(tracker_.poll(now_));
    EXPECT_EQ(tracker_.subagents().size(), 3u);
    std::filesystem::remove(file("agent-a1.jsonl"));
    EXPECT_TRUE(tracker_.poll(now_));
    EXPECT_EQ(tracker_.subagents().size(), 2u);
}

// The folder's listing is kept while its time stamp is settled; the type
// file is still looked at on every tick: one rewritten in place while the
// subagent is quiet shows at the next tick, one removed likewise.
TEST_F(SubagentTrackerTest, TypeFileRewrittenInPlaceShowsAtTheNextTick) {
    const std::string folder = session_ + "/subagents";
    const std::string prompt = R"({"type":"user","message":{"role":"user","content":"go"}})";
    // settle gives the folder an old stamp, so its listing is kept from one poll to the next.
    auto settle = [&] {
        const timespec old[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
    };
    tracker_ = SubagentTracker(session_);
    append("agent-a1.jsonl", prompt);
    writeFile(file("agent-a1.meta.json"), R"({"agentType":"Explore"})");
    settle();
    tracker_.poll(now_);
    EXPECT_EQ(only().agentType, "Explore");

    // The meta file is rewritten and the folder settled again, so the listing is reused, yet the
    // new type shows at this poll.
    writeFile(file("agent-a1.meta.json"), R"({"agentType":"Plan"})");
    settle();
    EXPECT_TRUE(tracker_.poll(now_));
    EXPECT_EQ(only().agentType, "Plan");

    // Without the meta file the type falls back to "agent".
    std::filesystem::remove(file("agent-a1.meta.json"));
    tracker_.poll(now_);
    EXPECT_EQ(only().agentType, "agent");
}
