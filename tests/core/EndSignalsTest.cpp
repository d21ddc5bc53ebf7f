// Every end signal delivered reaches the main loop as a call of its own, and
// the programs the app starts inherit nothing of the handling.
#include "platform/EndSignals.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using vantorel::EndSignals;
namespace fs = std::filesystem;

extern char** environ;

namespace {

void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// A "SigBlk:"-style line of /proc/PID/status as a mask.
unsigned long long statusMask(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    ADD_FAILURE() << "no " << field << " for " << pid;
    return 0;
}

unsigned long long bitOf(int signal) {
    return 1ULL << (signal - 1);
}

} // namespace

// raise() delivers before it returns: both SIGTERMs are in before the loop
// runs, which GLib's own signal sources would hand over as one.
TEST(EndSignals, EachDeliveryIsACallOfItsOwnOnTheMainLoop) {
    drain();
    std::vector<int> seen;
    auto ends =
        EndSignals::install({SIGTERM, SIGINT, SIGHUP}, [&](int signal) { seen.push_back(signal); });
    ASSERT_TRUE(ends) << ends.error();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(seen.empty()) << "handled inside the signal handler";
    drain();
    EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGTERM}));

    seen.clear();
    for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGHUP})
        ASSERT_EQ(std::raise(signal), 0);
    drain();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{SIGHUP, SIGHUP, SIGINT, SIGTERM}));

    EXPECT_FALSE(EndSignals::install({SIGTERM}, [](int) {}))
        << "a second set would take the first one's handler";
}

// A program started while the handling is in place (as the shells of the
// tabs are) has the three signals neither ignored nor blocked, so SIGHUP
// from a closing terminal still ends it, and does not hold the eventfd.
// Once the handling goes, the signals are as they were.
TEST(EndSignals, ChildrenInheritNoneOfItAndItUndoesItself) {
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &before), 0);
    {
        auto ends = EndSignals::install({SIGTERM, SIGINT, SIGHUP}, [](int) {});
        ASSERT_TRUE(ends) << ends.error();
        pid_t child = 0;
        const char* argv[] = {"sleep", "30", nullptr};
        ASSERT_EQ(
            posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        // posix_spawn returns once the child has run exec.
        const unsigned long long endMask = bitOf(SIGTERM) | bitOf(SIGINT) | bitOf(SIGHUP);
        EXPECT_EQ(statusMask(child, "SigIgn") & endMask, 0u);
        EXPECT_EQ(statusMask(child, "SigBlk") & endMask, 0u);
        EXPECT_EQ(statusMask(child, "SigCgt") & endMask, 0u);
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
            std::error_code ec;
            EXPECT_EQ(fs::read_symlink(fd.path(), ec).string().find("eventfd"), std::string::npos)
                << fd.path();
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    struct sigaction after {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    // And a new set may be installed.
    EXPECT_TRUE(EndSignals::install({SIGHUP}, [](int) {}));
}
