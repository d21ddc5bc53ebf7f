// The read throttle on a hand-driven clock: bursts of changes cost one read
// per interval, reads never overlap, and the last change is always read.
#include "core/mcp/FileReadThrottle.h"
#include "support/ManualTimerScheduler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vantorel;
using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {

struct ThrottledReads {
    test::ManualTimerScheduler timers;
    ms now{0};
    // When each read started.
    std::vector<ms> started;
    bool finishAtOnce = true;
    std::vector<std::function<void()>> finishers;
    std::unique_ptr<FileReadThrottle> throttle =
        std::make_unique<FileReadThrottle>(timers, [this](std::function<void()> finished) {
            started.push_back(now);
            if (finishAtOnce)
                finished();
            else
                finishers.push_back(std::move(finished));
        });

    // Time moves in steps of 10 ms, so a read is stamped with the step it
    // fell in (the interval is a whole number of steps).
    void advance(ms by) {
        for (ms step{0}; step < by; step += 10ms) {
            now += 10ms;
            timers.advance(10ms);
        }
    }
};

} // namespace

TEST(FileReadThrottle, AFileRewrittenAHundredTimesASecondIsReadTwiceASecondAndAfterItsLastWrite) {
    ThrottledReads reads;
    ms lastChange{0};
    for (int write = 0; write < 300; ++write) {
        lastChange = reads.now;
        reads.throttle->changed();
        reads.advance(10ms);
    }
    reads.advance(2s);

    ASSERT_FALSE(reads.started.empty());
    EXPECT_EQ(reads.started.front(), 0ms) << "the first change waits for nothing";
    for (size_t i = 1; i < reads.started.size(); ++i)
        EXPECT_GE(reads.started[i] - reads.started[i - 1], FileReadThrottle::kInterval)
            << "read " << i;
    EXPECT_LE(reads.started.size(), 3000ms / FileReadThrottle::kInterval + 1);
    EXPECT_GT(reads.started.back(), lastChange) << "the last write was never read";
    EXPECT_TRUE(reads.throttle->isQuiet());
    EXPECT_EQ(reads.timers.pending(), 0u) << "a quiet file keeps a timer running";

    // Long after, one change alone is read at once, and once.
    const size_t before = reads.started.size();
    reads.throttle->changed();
    reads.advance(2s);
    ASSERT_EQ(reads.started.size(), before + 1);
    EXPECT_EQ(reads.started.back(), reads.now - 2s);
}

TEST(FileReadThrottle, ASlowReadIsNeverOverlappedAndChangesDuringItAreReadAfterIt) {
    ThrottledReads reads;
    reads.finishAtOnce = false;
    reads.throttle->changed();
    for (int i = 0; i < 20; ++i) {
        reads.advance(100ms);
        reads.throttle->changed();
    }
    ASSERT_EQ(reads.started.size(), 1u) << "a second read began while the first ran";

    reads.finishers.at(0)();
    ASSERT_EQ(reads.started.size(), 2u) << "changes made during the read were not read";
    // The first read reporting its end again must not end the second one.
    reads.finishers.at(0)();
    reads.throttle->changed();
    reads.advance(2s);
    EXPECT_EQ(reads.started.size(), 2u);

    reads.finishers.at(1)();
    ASSERT_EQ(reads.started.size(), 3u);
    reads.finishers.at(2)();
    reads.advance(2s);
    EXPECT_EQ(reads.started.size(), 3u);
    EXPECT_TRUE(reads.throttle->isQuiet());

    // A read that ends after the throttle is gone finds nothing to tell.
    reads.throttle->changed();
    reads.advance(1s);
    ASSERT_EQ(reads.finishers.size(), 4u);
    reads.throttle.reset();
    reads.finishers.back()();
}
