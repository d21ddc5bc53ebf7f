// Work handed to the main loop runs on the thread that iterates it, never on
// the thread that posted it, however busy or idle the main thread is.
#include "core/claude/ClaudeProjectLocator.h"
#include "core/claude/ClaudeSessionMonitor.h"
#include "platform/MainThread.h"

#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using vantorel::ClaudeProjectLocator;
using vantorel::ClaudeSessionMonitor;
using vantorel::MainThread;

namespace {

// Pumps the default context the way the UI tests do: one non-blocking
// iteration at a time, with short pauses in which the main thread is
// outside the loop.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    // Checks done once more after the loop, so a result reached on the last pass is not lost to
    // the deadline. steady_clock keeps wall-clock changes out of the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // FALSE makes each iteration non-blocking: it dispatches only what is ready and returns.
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Iterates until a pass dispatches nothing, so work left from earlier tests does not run inside
// the next.
void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

} // namespace

TEST(MainThread, PostFromAWorkerWhileMainIsOutsideTheLoopWaitsForTheLoop) {
    drain();
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        MainThread::post([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    // The worker is joined before any pumping, so the callback could only have run already if post
    // ran it on the worker.
    worker.join();
    EXPECT_FALSE(ran) << "ran at once on the posting thread";
    ASSERT_TRUE(pumpUntil([&] { return ran.load(); }));
    EXPECT_EQ(ranOn, mainThread);
}

TEST(MainThread, ManyPostsFromAWorkerAllRunOnMainWhileMainPumpsWithPauses) {
    drain();
    const auto mainThread = std::this_thread::get_id();
    constexpr int kPosts = 200;
    std::atomic<int> onMain{0}, elsewhere{0};
    std::thread worker([&] {
        for (int i = 0; i < kPosts; ++i) {
            MainThread::post([&] {
                if (std::this_thread::get_id() == mainThread)
                    ++onMain;
                else
                    ++elsewhere;
            });
            // The pauses spread the posts out, so many land while the main thread sleeps outside
            // an iteration.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    // Pumps while the worker still posts. Counting both tallies lets the wait end even if a
    // callback ran on the wrong thread, which the checks below then report.
    const bool all = pumpUntil([&] { return onMain + elsewhere == kPosts; });
    worker.join();
    EXPECT_TRUE(all);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(onMain, kPosts);
}

TEST(MainThread, PostOnMainRunsAtOnceInsideTheLoopAndIsQueuedOutsideIt) {
    drain();
    bool ranInside = false;
    bool ranAtOnce = false;
    // postIdle runs the outer callback inside an iteration on the main thread. A post made there
    // runs before post returns, so ranAtOnce reads true.
    MainThread::postIdle([&] {
        MainThread::post([&] { ranInside = true; });
        ranAtOnce = ranInside;
    });
    ASSERT_TRUE(pumpUntil([&] { return ranInside; }));
    EXPECT_TRUE(ranAtOnce) << "the loop's own thread waits for nothing";

    bool ranOutside = false;
    // The test is now outside any iteration, so the same call from the main thread only queues.
    MainThread::post([&] { ranOutside = true; });
    EXPECT_FALSE(ranOutside) << "outside an iteration the main thread does not own the context";
    EXPECT_TRUE(pumpUntil([&] { return ranOutside; }));
}

// The monitor's worker finds the transcript, connects and follows it; every
// change signal it causes reaches its receivers on the main thread.
TEST(MainThread, MonitorSignalsAreEmittedOnTheMainThread) {
    vantorel::test::TempHome home;
    drain();
    constexpr const char* kProject = "/work/threads-app";
    const std::string transcript = ClaudeProjectLocator::projectFolder(kProject) + "/s1.jsonl";
    ClaudeSessionMonitor::Options options;
    // A 10 ms poll keeps the worker's search and follow steps short next to the pump's ten-second
    // timeout.
    options.pollInterval = std::chrono::milliseconds(10);
    ClaudeSessionMonitor monitor(options);

    const auto mainThread = std::this_thread::get_id();
    std::mutex lock;
    std::vector<std::string> offMain;
    int state = 0, monitoring = 0, waiting = 0;
    // Makes one counting slot per signal, with name captured by value and count by reference. The
    // mutex guards the counts and offMain in case a slot runs on the worker.
    const auto record = [&](const char* name, int& count) {
        return [&, name] {
            std::lock_guard guard(lock);
            ++count;
            if (std::this_thread::get_id() != mainThread)
                offMain.push_back(name);
        };
    };
    monitor.signalStateChanged().connect(record("state", state));
    monitor.signalIsMonitoringChanged().connect(record("monitoring", monitoring));
    monitor.signalIsWaitingForSessionChanged().connect(record("waiting", waiting));

    // No transcript yet: the monitor waits, and the worker's search finds it.
    monitor.startMonitoring(kProject, std::nullopt);
    ASSERT_TRUE(monitor.isWaitingForSession());
    std::filesystem::create_directories(std::filesystem::path(transcript).parent_path());
    // The transcript appears only after startMonitoring returned waiting, so finding it falls to
    // the worker.
    std::ofstream(transcript) << R"({"type":"user","message":{"role":"user","content":"hi"}})"
                              << "\n";
    ASSERT_TRUE(pumpUntil([&] { return monitor.state().messageCount == 1; }));
    std::ofstream(transcript, std::ios::app)
        << R"({"type":"user","message":{"role":"user","content":"again"}})" << "\n";
    ASSERT_TRUE(pumpUntil([&] { return monitor.state().messageCount == 2; }));
    EXPECT_TRUE(monitor.isMonitoring());
    EXPECT_FALSE(monitor.isWaitingForSession());

    // Reads the tallies under the same mutex the slots take.
    std::lock_guard guard(lock);
    EXPECT_GE(state, 2);
    EXPECT_GE(monitoring, 1);
    // At least two waiting changes: into waiting at the start, and out once the transcript is
    // found.
    EXPECT_GE(waiting, 2);
    // The streamed message is built only when the check fails, so front() is reached only when
    // offMain holds a name.
    EXPECT_TRUE(offMain.empty()) << "first signal off the main thread: " << offMain.front();
}
