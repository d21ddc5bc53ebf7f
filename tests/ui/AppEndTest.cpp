// The app asked to end by the system (SIGTERM) while its sessions cannot be
// saved: every signal counts.
#include "core/SessionStore.h"
#include "core/shell/QuitConfirmation.h"
#include "support/AppProcess.h"
#include "support/DesktopDriver.h"
#include "support/ReadOnlyMount.h"
#include "support/StoreFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSessionsNotSaved = QuitConfirmation::kUnsavedSessionsTitle;

// A field of /proc/PID/status ("ShdPnd"), as its text.
std::string statusField(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return line.substr(field.size() + 1);
    return {};
}

bool maskHolds(const std::string& mask, int signal) {
    return !mask.empty() && (std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1;
}

// Sends SIGTERM, and again the moment the kernel has delivered the first
// (no thread has it pending any more): two signals the kernel cannot
// merge, the second in long before the main loop could have handled the
// first. Two sent before the first was delivered are one signal to the
// kernel itself.
bool terminateTwice(pid_t pid) {
    if (kill(pid, SIGTERM) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (maskHolds(statusField(pid, "ShdPnd"), SIGTERM) ||
           maskHolds(statusField(pid, "SigPnd"), SIGTERM))
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return kill(pid, SIGTERM) == 0;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The real executable in a home of its own whose store holds one session.
// With readOnly, its data folder is a read-only mount, and a new session
// the store cannot take is made first: closing has sessions to lose.
struct EndingApp {
    ~EndingApp() {
        process.reset();
        test::removeTree(home);
    }

    // Whether the test goes on: false when it failed or was skipped.
    bool start(bool readOnly) {
        launch(readOnly);
        return goesOn();
    }
    static bool goesOn() {
        return !::testing::Test::IsSkipped() && !::testing::Test::HasFatalFailure();
    }
    void launch(bool readOnly) {
        fs::create_directories(support);
        {
            auto seeded = SessionStore::openFile(store, nullptr);
            ASSERT_TRUE(seeded && seeded->saveAll({TerminalSession("first", home, "/bin/sh", 0)}));
        }
        test::writeFile(support + "/user-defaults.ini",
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        if (readOnly && !test::readOnlyFoldersAvailable(support))
            GTEST_SKIP() << "this machine offers no mount namespace to make a folder read-only in";
        process = std::make_unique<test::AppProcess>(VANTOREL_EXECUTABLE, home,
                                                     std::vector<std::string>{}, log,
                                                     readOnly ? support : std::string());
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel"); })) << said();
        if (!readOnly)
            return;
        ASSERT_TRUE(logged("Session store is read-only")) << said();
        ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+t"));
        ASSERT_TRUE(logged("Failed to save new session")) << said();
    }
    pid_t pid() const { return process->pid(); }
    bool running() { return process->running(); }
    std::string said() const { return test::readFile(log); }
    bool logged(const std::string& text) const {
        return test::waitFor([&] { return said().find(text) != std::string::npos; });
    }
    // The app ended by itself, having said why in its log.
    void endsWithoutTheSessions(const std::string& why) {
        EXPECT_TRUE(test::waitFor([&] { return !running(); })) << "the app did not end";
        EXPECT_NE(said().find("Window closed without the sessions saved, " + why),
                  std::string::npos)
            << said();
    }

    std::string home = test::makeTempDir("vantorel-ui-home");
    std::string support = home + "/.local/share/dev.vantorel";
    std::string store = support + "/vantorel.store";
    std::string log = home + "/app.log";
    std::unique_ptr<test::AppProcess> process;
};

} // namespace

// The sessions cannot be saved: the first SIGTERM asks, the second ends the
// app without them. The second counts however soon it follows the first:
// sent the moment the first was delivered, or once the question shows.
TEST(AppEnd, ASecondSignalEndsTheAppWithoutTheSessionsHoweverSoonItComes) {
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "the second as soon as the first was delivered"
                            : "the second once the question shows");
        EndingApp app;
        if (!app.start(true))
            return;
        if (atOnce) {
            ASSERT_TRUE(terminateTwice(app.pid()));
        } else {
            kill(app.pid(), SIGTERM);
            ASSERT_TRUE(test::waitFor([] { return test::hasWindow(kSessionsNotSaved); }))
                << app.said();
            EXPECT_TRUE(app.running());
            kill(app.pid(), SIGTERM);
        }
        app.endsWithoutTheSessions("as the system asked again");
        EXPECT_EQ(occurrences(app.said(), "Asked to end by SIGTERM"), 2u) << app.said();
        EXPECT_EQ(test::storedSessions(app.store), 1);
    }
}
