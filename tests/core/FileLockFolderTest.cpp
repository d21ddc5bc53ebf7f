// The folder lock shared with Claude Code: waiting, the stale rule, keeping
// it fresh, and never removing a folder that is not ours. Time is a test
// clock, so the waits of seconds take none.
#include "platform/FileLockFolder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace vantorel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Outcome = FileLockFolder::Outcome;
using Clock = std::chrono::system_clock;

namespace {

// Starts at the real time, so folders made now are "now" to it; moves only
// when slept on or advanced.
struct TestTime {
    // Read by the lock through clock(); tests also add to it directly to let time pass without it
    // counting as a wait.
    Clock::time_point now = Clock::now();
    // Sum of every sleep the lock asked for, bounded from both sides by the wait cases.
    std::chrono::milliseconds slept{0};
    // Both lambdas capture this, so the TestTime must outlive every FileLockFolder given this
    // clock. A sleep advances now by the same step, so a waiting lock sees its own wait pass at
    // once.
    FileLockFolder::Clock clock() {
        return {[this] { return now; },
                [this](std::chrono::milliseconds d) {
                    now += d;
                    slept += d;
                }};
    }
};

// Uses lstat, so a link is read as itself and not followed, and keeps nanoseconds from st_mtim. A
// failed call is recorded as a test failure and yields the epoch.
Clock::time_point modified(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

// Sets the access and modification times to t, splitting the nanosecond count; 5000000007 ns gives
// 5 s and 7 ns. AT_SYMLINK_NOFOLLOW changes a link itself, not its target. The ASSERT returns only
// from this function.
void setModified(const std::string& path, Clock::time_point t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
    const timespec ts{static_cast<time_t>(ns.count() / 1000000000),
                      static_cast<long>(ns.count() % 1000000000)};
    const timespec times[2] = {ts, ts};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

TEST(FileLockFolder, RemovesOnlyTheFolderItMade) {
    test::TempHome home;
    const std::string lock = home.file("file.json.lock");
    {
        FileLockFolder ours(lock);
        ASSERT_TRUE(ours.take(0ms));
        EXPECT_TRUE(fs::is_directory(lock));
        FileLockFolder other(lock);
        // A second object on the same path finds the fresh folder, made just now on the real
        // clock, and reports it busy.
        EXPECT_EQ(other.tryTake().outcome, Outcome::busy);
        ours.release();
        EXPECT_FALSE(fs::exists(lock));
        // The result converts to true when taken; other now owns the folder, and its destructor
        // removes it when the scope ends.
        EXPECT_TRUE(other.tryTake());
    } // the destructor gives it back
    EXPECT_FALSE(fs::exists(lock));

    // Taken over by another program meanwhile (a hold past the stale limit):
    // the folder there now is theirs and stays.
    FileLockFolder ours(lock);
    ASSERT_TRUE(ours.take(0ms));
    // Removing and remaking the folder gives the same path a new folder that this object did not
    // make.
    fs::remove(lock);
    fs::create_directory(lock);
    EXPECT_FALSE(ours.stillOurs());
    EXPECT_FALSE(ours.keepFresh());
    ours.release();
    EXPECT_TRUE(fs::is_directory(lock));
    EXPECT_EQ(ours.tryTake().outcome, Outcome::busy) << "their fresh lock is not taken";
}

TEST(FileLockFolder, WaitsForAHolderUntilItsLockGoesStaleOrTheWaitEnds) {
    // Each case gives the age of the holder's folder on the test clock and bounds the total sleep.
    // Equal bounds mean the lock waited exactly its limit. Starting 2 s short of stale, it sleeps
    // at least 2 s and at most one retry step more. A negative age is a time ahead, which must
    // stay fresh for the whole wait.
    const struct Case {
        const char* name;
        std::chrono::milliseconds age; // of the holder's folder when we start
        std::chrono::milliseconds waitLimit;
        Outcome outcome;
        std::chrono::milliseconds sleptAtLeast;
        std::chrono::milliseconds sleptAtMost;
    } cases[] = {
        {"fresh, one attempt", 0ms, 0ms, Outcome::busy, 0ms, 0ms},
        {"fresh, held past our limit", 0ms, FileLockFolder::kWaitLimit, Outcome::busy,
         FileLockFolder::kWaitLimit, FileLockFolder::kWaitLimit},
        {"at the stale limit is not stale", FileLockFolder::kStaleAfter, 0ms, Outcome::busy, 0ms,
         0ms},
        {"past the stale limit", FileLockFolder::kStaleAfter + 1ms, 0ms, Outcome::taken, 0ms, 0ms},
        {"goes stale while we wait", FileLockFolder::kStaleAfter - 2s, FileLockFolder::kWaitLimit,
         Outcome::taken, 2s, 2s + FileLockFolder::kLongestRetry},
        // Claude Code sets the time up to a second ahead when it takes the lock.
        {"set ahead by its holder", -1s, FileLockFolder::kWaitLimit, Outcome::busy,
         FileLockFolder::kWaitLimit, FileLockFolder::kWaitLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const std::string lock = home.file(".claude.json.lock");
        TestTime time;
        fs::create_directory(lock);
        setModified(lock, time.now - c.age);
        FileLockFolder waiting(lock, time.clock());
        const auto attempt = waiting.take(c.waitLimit);
        EXPECT_EQ(attempt.outcome, c.outcome) << attempt.error;
        EXPECT_GE(time.slept, c.sleptAtLeast);
        EXPECT_LE(time.slept, c.sleptAtMost);
        EXPECT_TRUE(fs::is_directory(lock));
        // Now has moved by slept, so the holder's untouched stamp is now - slept - age; busy must
        // leave it exactly there.
        if (c.outcome == Outcome::busy)
            EXPECT_EQ(modified(lock), time.now - time.slept - c.age) << "the holder's folder";
        else
            EXPECT_TRUE(waiting.stillOurs());
    }
}

TEST(FileLockFolder, AHolderKeepsItsLockFromGoingStale) {
    test::TempHome home;
    const std::string lock = home.file(".claude.json.lock");
    TestTime time;
    FileLockFolder holder(lock, time.clock());
    ASSERT_TRUE(holder.take(0ms));
    const auto made = modified(lock);

    // One millisecond before the refresh is due, keepFresh succeeds without touching the stamp. At
    // kRefreshEvery it rewrites the stamp to the lock clock's now, as the next check shows.
    time.now += FileLockFolder::kRefreshEvery - 1ms;
    EXPECT_TRUE(holder.keepFresh());
    EXPECT_EQ(modified(lock), made) << "not due yet";
    time.now += 1ms;
    EXPECT_TRUE(holder.keepFresh());
    EXPECT_EQ(modified(lock), time.now);
    EXPECT_TRUE(holder.stillOurs()) << "its own refresh does not make it another's";

    // Later than the stale limit after it was made, but not after its refresh.
    TestTime later{time.now + FileLockFolder::kStaleAfter - 1s};
    // A second clock starts 1 s short of the stale limit, counted from the refresh. There the
    // folder is busy; 2 s later it is 1 s past the limit and is taken, since the holder did not
    // refresh again.
    FileLockFolder other(lock, later.clock());
    EXPECT_EQ(other.tryTake().outcome, Outcome::busy);
    later.now += 2s;
    EXPECT_TRUE(other.tryTake()) << "refreshed no more, it went stale";
    EXPECT_FALSE(holder.stillOurs());
}

TEST(FileLockFolder, WhatIsNoLockFolderIsLeftAloneAndReported) {
    test::TempHome home;
    // Each case puts something other than an empty lock folder at the path. take must fail with
    // the path in its error and leave that thing as it was.
    const struct Case {
        const char* name;
        const char* lock;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a file", "file.lock", [](const std::string& p) { test::writeFile(p, "data"); }},
        {"a link to a folder", "link.lock",
         [&](const std::string& p) {
             fs::create_directory(home.file("elsewhere"));
             fs::create_directory_symlink(home.file("elsewhere"), p);
         }},
        {"a folder in no folder", "missing/x.lock", [](const std::string&) {}},
        {"a stale lock holding a file", "full.lock",
         [](const std::string& p) {
             fs::create_directory(p);
             test::writeFile(p + "/pid", "1");
             // An hour old, well past stale; the file inside is what makes take fail instead of
             // taking it over.
             setModified(p, Clock::now() - 1h);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lock = home.file(c.lock);
        c.make(lock);
        FileLockFolder folder(lock);
        const auto attempt = folder.take(0ms);
        EXPECT_EQ(attempt.outcome, Outcome::failed);
        EXPECT_NE(attempt.error.find(lock), std::string::npos) << attempt.error;
        // Release after a failed take; the checks after the loop confirm the file, the link and
        // the folder's content all remain.
        folder.release();
    }
    EXPECT_EQ(test::readFile(home.file("file.lock")), "data");
    EXPECT_TRUE(fs::is_symlink(home.file("link.lock")));
    EXPECT_TRUE(fs::exists(home.file("full.lock/pid")));
}
