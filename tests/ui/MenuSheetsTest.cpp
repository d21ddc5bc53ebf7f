// The real executable under Xvfb: menu keys, confirmations, the About and
// acknowledgement sheets and the vantorel:// hand-off.
#include "core/SessionStore.h"
#include "support/AppProcess.h"
#include "support/DesktopDriver.h"
#include "support/LoginPathClaude.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

constexpr const char* kMainTitle = "Vantorel";
constexpr const char* kDisclaimerTitle = "Alpha Software";

struct App {
    std::string home = test::makeTempDir("vantorel-ui-menus");
    std::string support = home + "/.local/share/dev.vantorel";
    std::string log = home + "/stderr.log";
    std::unique_ptr<test::AppProcess> process;

    void start() {
        process = std::make_unique<test::AppProcess>(VANTOREL_EXECUTABLE, home,
                                                     std::vector<std::string>{}, log);
        ASSERT_TRUE(test::waitFor([] { return test::hasWindow(kMainTitle); }))
            << "no main window appeared";
    }
    void stop() { process.reset(); }
    void acceptDisclaimerBeforehand() {
        test::writeFile(support + "/user-defaults.ini",
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
    }
    // A sheet shown by an action proves the app handled all earlier input.
    // The action travels over D-Bus and may overtake a key still queued in
    // the X server; that key can then close the fresh sheet, so ask again.
    void roundTrip() {
        bool shown = false;
        for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
            ASSERT_TRUE(test::activateAppAction("about"));
            shown = test::waitFor([] { return test::hasWindow("About Vantorel"); },
                                  std::chrono::seconds(attempt == 0 ? 3 : 15));
        }
        ASSERT_TRUE(shown) << "app stderr:\n" << stderrText();
        ASSERT_TRUE(test::pressKeys("About Vantorel", "Escape"));
        ASSERT_TRUE(test::waitFor([] { return !test::hasWindow("About Vantorel"); }));
    }
    std::string stderrText() const { return fs::exists(log) ? test::readFile(log) : ""; }
    ~App() {
        process.reset();
        test::removeTree(home);
    }
};

} // namespace

TEST(AcknowledgementSheet, StaysUntilAcceptedAndThenNeverReturns) {
    App app;
    app.start();
    ASSERT_TRUE(test::waitFor([] { return test::hasWindow(kDisclaimerTitle); }));
    ASSERT_TRUE(test::pressKeys(kDisclaimerTitle, "Escape"));
    app.roundTrip();
    EXPECT_TRUE(test::hasWindow(kDisclaimerTitle)) << "Escape must not dismiss it";
    EXPECT_FALSE(fs::exists(app.support + "/user-defaults.ini"));

    ASSERT_TRUE(test::pressKeys(kDisclaimerTitle, "Return")); // Accept holds the focus
    ASSERT_TRUE(test::waitFor([] { return !test::hasWindow(kDisclaimerTitle); }));
    EXPECT_NE(
        test::readFile(app.support + "/user-defaults.ini").find("alphaDisclaimerAccepted=true"),
        std::string::npos);
    app.stop();

    app.start();
    app.roundTrip();
    EXPECT_FALSE(test::hasWindow(kDisclaimerTitle)) << "accepted once, never shown again";
    app.stop();

    fs::remove(app.support + "/user-defaults.ini");
    app.start();
    EXPECT_TRUE(test::waitFor([] { return test::hasWindow(kDisclaimerTitle); }))
        << "removing the default brings the sheet back";
}

TEST(MenuCommands, CloseCommandsAskFirstAndCancelKeepsEverything) {
    App app;
    app.acceptDisclaimerBeforehand();
    app.start();
    const std::pair<const char*, const char*> cases[] = {
        {"ctrl+shift+w", "Close Session?"},
        {"ctrl+shift+alt+w", "Close All Sessions?"},
    };
    for (const auto& [keys, title] : cases) {
        ASSERT_TRUE(test::pressKeys(kMainTitle, keys));
        ASSERT_TRUE(test::waitFor([t = title] { return test::hasWindow(t); })) << keys;
        ASSERT_TRUE(test::pressKeys(title, "Escape"));
        EXPECT_TRUE(test::waitFor([t = title] { return !test::hasWindow(t); })) << title;
    }
    ASSERT_TRUE(test::pressKeys(kMainTitle, "F1"));
    EXPECT_TRUE(test::waitFor([] { return test::hasWindow("Vantorel Help"); }));
}

TEST(VantorelURL, ASecondLaunchHandsItsURLToTheRunningInstance) {
    App app;
    app.acceptDisclaimerBeforehand();
    app.start();
    const std::string file = app.home + "/notes.txt";
    test::writeFile(file, "x");
    // The second process exits once it has handed over; the first one acts.
    EXPECT_EQ(test::runInHome(app.home, std::string(VANTOREL_EXECUTABLE) + " " +
                                            test::shellWord("vantorel://open?path=" + file)),
              0);
    EXPECT_EQ(test::runInHome(app.home, std::string(VANTOREL_EXECUTABLE) + " " +
                                            test::shellWord("vantorel://open?path=/tmp%0aid")),
              0);
    app.roundTrip();
    EXPECT_NE(app.stderrText().find("vantorel://open path is not a directory: " + file),
              std::string::npos);
    EXPECT_NE(app.stderrText().find("control characters or invalid UTF-8 and is refused"),
              std::string::npos);
    EXPECT_TRUE(app.process->running());
}

// `vantorel big.md` beside the running window handed the file over and no
// tab opened; a missing file named beside it is told.
TEST(VantorelURL, ASecondLaunchOpensTheDocumentsItNames) {
    App app;
    app.acceptDisclaimerBeforehand();
    app.start();
    ASSERT_TRUE(test::waitFor([] { return test::appActionEnabled("save-file") == false; }));
    const std::string notes = app.home + "/notes.md";
    test::writeFile(notes, "# notes\n");
    EXPECT_EQ(test::runInHome(app.home, std::string(VANTOREL_EXECUTABLE) + " " +
                                            test::shellWord(notes) + " " +
                                            test::shellWord(app.home + "/missing.md")),
              0);
    EXPECT_TRUE(test::waitFor([] { return test::appActionEnabled("save-file") == true; }))
        << "the document's tab is the active one";
    EXPECT_TRUE(test::waitFor([&] {
        return app.stderrText().find("Could not open ~/missing.md: it does not exist.") !=
               std::string::npos;
    })) << "the missing file was not told";
}

TEST(VantorelURL, XdgOpenReachesTheRunningInstanceThroughTheDesktopEntry) {
    App app;
    app.acceptDisclaimerBeforehand();
    // The installed entry, pointed at this build's executable.
    std::string entry =
        test::readFile(std::string(VANTOREL_SOURCE_DIR) + "/resources/dev.vantorel.desktop");
    entry.replace(entry.find("Exec=vantorel"), 13, std::string("Exec=") + VANTOREL_EXECUTABLE);
    test::writeFile(app.home + "/.local/share/applications/dev.vantorel.desktop", entry);
    test::writeFile(app.home + "/.config/mimeapps.list",
                    "[Default Applications]\nx-scheme-handler/vantorel=dev.vantorel.desktop\n");
    app.start();
    const std::string missing = app.home + "/no such folder";
    ASSERT_EQ(
        test::runInHome(app.home, "xdg-open " + test::shellWord("vantorel://open?path=" + missing)),
        0);
    EXPECT_TRUE(test::waitFor(
        [&] { return app.stderrText().find("not a directory: " + missing) != std::string::npos; }));
}

TEST(MenuCommands, NewSessionKeyAndAnOpenURLCreateStoredSessions) {
    App app;
    app.acceptDisclaimerBeforehand();
    const std::string project = app.home + "/projects/demo";
    fs::create_directories(project);
    app.start();
    const auto stored = [&]() -> std::vector<TerminalSession> {
        SessionStore::OpenError error;
        auto store = SessionStore::openFile(app.support + "/vantorel.store", &error);
        if (!store)
            return {};
        auto all = store->fetchAll();
        return all ? all.value() : std::vector<TerminalSession>{};
    };
    ASSERT_TRUE(test::waitFor([&] { return stored().size() == 1; })) << "the first session";
    ASSERT_TRUE(test::pressKeys(kMainTitle, "ctrl+shift+t"));
    ASSERT_TRUE(test::waitFor([&] { return stored().size() == 2; }));
    ASSERT_EQ(
        test::runInHome(app.home, std::string(VANTOREL_EXECUTABLE) + " " +
                                      test::shellWord("vantorel://open?path=~/projects/demo")),
        0);
    ASSERT_TRUE(test::waitFor([&] { return stored().size() == 3; }));
    const auto sessions = stored();
    EXPECT_EQ(sessions.back().name, "demo");
    EXPECT_EQ(sessions.back().workingDirectory, project);
}

// In a plain shell Save and the Claude Code commands are off, as their menu
// items show them: their keys reach neither the application nor the
// program in the terminal. Once Claude Code runs there, the Command Palette
// key types into it.
TEST(MenuCommands, KeysOfCommandsThatCannotActReachNothing) {
    App app;
    app.acceptDisclaimerBeforehand();
    const std::string bin = app.home + "/bin";
    // A stand-in names itself in the title, as Claude Code does, and
    // records the first bytes it reads.
    test::putClaudeOnLoginPath(app.home, bin,
                               "#!/bin/sh\nprintf '\\033]0;claude\\007'\nstty raw -echo\n"
                               "touch \"$HOME/claude-raw\"\nhead -c 3 > \"$HOME/claude-read\"\n");
    // The window types "clear" into a shell it starts in the session's
    // folder: once that ran, nothing the test types can mix with it.
    fs::create_directories(app.home + "/development");
    test::writeFile(bin + "/clear", "#!/bin/sh\ntouch \"$HOME/cleared\"\n");
    ::chmod((bin + "/clear").c_str(), 0755);
    app.start();
    const auto file = [&](const std::string& name) { return app.home + "/" + name; };
    const auto typeLine = [&](const std::string& line) {
        ASSERT_TRUE(test::focusWindow(test::windowTitled(kMainTitle)));
        test::capture("xdotool type --delay 5 " + test::shellWord(line) +
                      " && xdotool key --clearmodifiers Return");
    };
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(file("cleared")); }));
    // A click into the terminal first, as a person starts typing: under a
    // window manager the window's first focus can stay on the sidebar.
    {
        const std::string window = test::windowTitled(kMainTitle);
        ASSERT_TRUE(test::focusWindow(window));
        // Right of the sidebar, below the tab bar: the terminal.
        ASSERT_TRUE(test::clickWindowAt(window, 2.0 / 3, 0.5));
    }

    // The shell reads raw bytes: a key let through arrives as a control
    // character (Ctrl+Shift+S as Ctrl+S, which would stop the output).
    typeLine("stty raw -echo; touch ~/raw; head -c 3 > ~/typed; stty sane; touch ~/done");
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(file("raw")); }));
    for (const char* action : {"save-file", "command-palette", "activity-log", "skills"})
        EXPECT_EQ(test::appActionEnabled(action), false) << action;
    EXPECT_EQ(test::appActionEnabled("copy"), true);
    ASSERT_TRUE(test::pressKeys(kMainTitle, "ctrl+shift+s ctrl+shift+p ctrl+shift+l "
                                            "ctrl+shift+alt+k"));
    typeLine("xyz");
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(file("done")); }));
    EXPECT_EQ(test::readFile(file("typed")), "xyz");

    typeLine("claude");
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(file("claude-raw")); }));
    ASSERT_TRUE(test::waitFor([] { return test::appActionEnabled("command-palette") == true; }))
        << "Claude Code was not detected";
    ASSERT_TRUE(test::pressKeys(kMainTitle, "ctrl+shift+p"));
    EXPECT_TRUE(test::waitFor([&] {
        return fs::exists(file("claude-read")) &&
               test::readFile(file("claude-read")) == "\x05\x15/";
    })) << (fs::exists(file("claude-read")) ? test::readFile(file("claude-read")) : "nothing read");
    const std::string errors = app.stderrText();
    EXPECT_EQ(errors.find("-CRITICAL"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("-WARNING"), std::string::npos) << errors;
}
