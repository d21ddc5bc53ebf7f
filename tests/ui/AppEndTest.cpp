// The app asked to end by the system (SIGTERM) and by the user while its
// sessions cannot be saved: every signal counts, and one question at a time
// says all that closing loses.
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

constexpr const char* kCloseWindow = QuitConfirmation::kTitle;
constexpr const char* kSessionsNotSaved = QuitConfirmation::kUnsavedSessionsTitle;
// How often a typed command line is tried, and how long each try waits for
// its command to start.
constexpr int kTypingAttempts = 5;
constexpr auto kTypingWait = std::chrono::seconds(10);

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

// The processes whose parent is parent, with their command names.
std::vector<std::pair<pid_t, std::string>> childrenOf(pid_t parent) {
    std::vector<std::pair<pid_t, std::string>> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        // Empty once the process has gone.
        const std::string ppid = statusField(pid, "PPid");
        if (!ppid.empty() && std::stoi(ppid) == parent) {
            std::string command = statusField(pid, "Name");
            command.erase(0, command.find_first_not_of(" \t"));
            out.emplace_back(pid, command);
        }
    }
    return out;
}

// The `sleep` commands the app's shells run.
std::vector<pid_t> sleepsUnder(pid_t app) {
    std::vector<pid_t> out;
    for (const auto& [shell, shellName] : childrenOf(app))
        for (const auto& [command, name] : childrenOf(shell))
            if (name == "sleep")
                out.push_back(command);
    return out;
}

bool holdsEventfd(pid_t pid) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (fs::read_symlink(fd.path(), ec).string().find("eventfd") != std::string::npos)
            return true;
    return false;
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
        // zsh, the shell of new sessions where installed, greets a home
        // without a .zshrc with set-up questions that take the typed keys.
        test::writeFile(home + "/.zshrc", "");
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
    // The text of the last question of that title the app asked.
    std::string lastAsked(const std::string& title) const {
        const std::string text = said();
        const std::string mark = "Asked \"" + title + "\": ";
        const auto at = text.rfind(mark);
        if (at == std::string::npos)
            return {};
        const auto start = at + mark.size();
        return text.substr(start, text.find('\n', start) - start);
    }

    // `sleep 1000` typed into the focused shell; its process is the event.
    // Keys typed while the keyboard moves to a new session's terminal may
    // go to the old one: as a person seeing "command not found", the line
    // is cleared and typed again.
    void runSleep() {
        for (int attempt = 0; attempt < kTypingAttempts && sleepsUnder(pid()).empty(); ++attempt) {
            ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+u"));
            ASSERT_TRUE(test::typeText("Vantorel", "sleep 1000"));
            ASSERT_TRUE(test::pressKeys("Vantorel", "Return"));
            test::waitFor([&] { return !sleepsUnder(pid()).empty(); }, kTypingWait);
        }
        ASSERT_EQ(sleepsUnder(pid()).size(), 1u) << "no sleep ran in one shell";
    }
    // Started, then Quit while that command runs: "Close Window?", alone.
    // Whether the test goes on.
    bool quitWhileACommandRuns(bool readOnly) {
        if (start(readOnly))
            askToClose();
        return goesOn();
    }
    void askToClose() {
        ASSERT_NO_FATAL_FAILURE(runSleep());
        ASSERT_TRUE(test::pressKeys("Vantorel", "ctrl+shift+q"));
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow(kCloseWindow); })) << said();
        EXPECT_FALSE(test::hasWindow(kSessionsNotSaved));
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

// A command runs and "Close Window?" is up when the system asks to end
// while the sessions cannot be saved: that question goes, and the one
// shown names the sessions and the busy tab. Cancel leaves no question and
// the window; two signals then end the app. The command the shell runs
// has the signals as the app found them and none of its descriptors.
TEST(AppEnd, TheSystemsEndOverCloseWindowAsksOneQuestionSayingAllThatIsLost) {
    EndingApp app;
    if (!app.quitWhileACommandRuns(true))
        return;
    const pid_t sleep = sleepsUnder(app.pid()).front();
    for (const char* mask : {"SigIgn", "SigBlk"})
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            EXPECT_FALSE(maskHolds(statusField(sleep, mask), signal)) << mask << " " << signal;
    EXPECT_FALSE(holdsEventfd(sleep));
    std::error_code ec;
    const auto exe = [&](pid_t pid) {
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    };
    for (const auto& [shell, name] : childrenOf(app.pid()))
        // A child caught between its fork and its exec is the app still.
        if (exe(shell) != exe(app.pid()))
            EXPECT_FALSE(holdsEventfd(shell)) << name;

    kill(app.pid(), SIGTERM);
    ASSERT_TRUE(test::waitFor([] { return test::hasWindow(kSessionsNotSaved); })) << app.said();
    EXPECT_TRUE(test::windowsTitled(kCloseWindow).empty()) << "two questions at once";
    EXPECT_EQ(test::windowsTitled(kSessionsNotSaved).size(), 1u);
    const std::string asked = app.lastAsked(kSessionsNotSaved);
    EXPECT_NE(asked.find("The open sessions can't be saved: "
                         "~/.local/share/dev.vantorel/vantorel.store is read-only"),
              std::string::npos)
        << asked;
    EXPECT_NE(asked.find(QuitConfirmation::message(1)), std::string::npos) << asked;

    ASSERT_TRUE(test::pressKeys(kSessionsNotSaved, "Escape"));
    EXPECT_TRUE(test::waitFor([] {
        return !test::hasWindow(kSessionsNotSaved) && !test::hasWindow(kCloseWindow);
    })) << "a question stayed";
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(test::hasWindow("Vantorel"));
    EXPECT_EQ(sleepsUnder(app.pid()).size(), 1u) << "Cancel ended the command";

    ASSERT_TRUE(terminateTwice(app.pid()));
    app.endsWithoutTheSessions("as the system asked again");
}

// The user's own Quit while a command runs: "Close Window?" alone first;
// once agreed, "Sessions Not Saved" alone, about the sessions only; Close
// Anyway ends the app.
TEST(AppEnd, AUsersQuitAsksAboutTheCommandsFirstThenAboutTheSessions) {
    EndingApp app;
    if (!app.quitWhileACommandRuns(true))
        return;
    // Cancel holds the keyboard: Tab moves to the button beside it.
    ASSERT_TRUE(test::pressKeys(kCloseWindow, "Tab space"));
    ASSERT_TRUE(test::waitFor([] { return test::hasWindow(kSessionsNotSaved); })) << app.said();
    EXPECT_TRUE(test::windowsTitled(kCloseWindow).empty()) << "two questions at once";
    const std::string asked = app.lastAsked(kSessionsNotSaved);
    EXPECT_NE(asked.find("The open sessions can't be saved"), std::string::npos) << asked;
    EXPECT_EQ(asked.find("still running"), std::string::npos) << "asked about the commands twice";

    ASSERT_TRUE(test::pressKeys(kSessionsNotSaved, "Tab space"));
    app.endsWithoutTheSessions("as the user chose");
}

// The sessions save: a SIGTERM while "Close Window?" is up closes the
// window at once and leaves no question behind; nobody is there to answer.
TEST(AppEnd, WithTheSessionsSavedTheSystemsEndClosesOverCloseWindowAtOnce) {
    EndingApp app;
    if (!app.quitWhileACommandRuns(false))
        return;
    kill(app.pid(), SIGTERM);
    EXPECT_TRUE(test::waitFor([&] { return !app.running(); })) << "the app did not end";
    EXPECT_FALSE(test::hasWindow(kCloseWindow));
    EXPECT_EQ(app.said().find(kSessionsNotSaved), std::string::npos) << app.said();
}
