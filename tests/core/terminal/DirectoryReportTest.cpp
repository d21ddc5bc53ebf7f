// How reported directories become a session's directory, and the /proc
// readers behind the fallback and the Claude Code check.
#include "core/terminal/DirectoryReport.h"
#include "core/terminal/ForegroundProcess.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {
namespace {

// A single pass of percent-decoding, so "%2520" becomes "%20". The host, query and fragment are
// dropped. ".", ".." and repeated or trailing slashes are resolved, and ".." stops at "/". A bad
// escape, an escaped NUL, or a file URL with no path leaves the report exactly as given.
TEST(DirectoryReportTest, PathFromReport) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"file:///home/me/My%20Docs", "/home/me/My Docs"},
        {"file://host.example/home/me/a%2520b", "/home/me/a%20b"},
        {"file:///home/me/x?query#frag", "/home/me/x"},
        {"file:///home/me/../../etc", "/etc"},
        {"file:///home/me/./a//b/", "/home/me/a/b"},
        {"/home/me/../../etc/", "/etc"},
        {"file:///../../..", "/"},
        {"file:///bad%zzescape", "file:///bad%zzescape"},
        {"file:///nul%00byte", "file:///nul%00byte"},
        {"file://no-path", "file://no-path"},
    };
    for (const auto& [report, path] : cases)
        EXPECT_EQ(DirectoryReport::pathFromReport(report), path) << report;
}

TEST(DirectoryReportTest, LocationAndExistence) {
    test::TempHome home;
    const std::string h = home.path();
    ::mkdir((h + "/My Docs").c_str(), 0700);
    ::mkdir((h + "/a%20b").c_str(), 0700);
    const std::string tmp = test::makeTempDir("vantorel-report");
    // A report is accepted only as its normalised path, and only when that path passes the
    // location test and exists. The .. case becomes /etc before the test, so it is refused like
    // /etc itself. /private/tmp, a missing folder, a bad escape and an empty report all give
    // nullopt.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"file://" + h + "/My%20Docs", h + "/My Docs"},
        {"file://" + h + "/a%2520b", h + "/a%20b"},
        {h + "/My Docs", h + "/My Docs"},
        {tmp, tmp},
        {"file://" + h + "/../../etc", std::nullopt}, // normalised before the test
        {"/etc", std::nullopt},
        {"/private/tmp", std::nullopt},
        {h + "/missing", std::nullopt},
        {"file:///bad%zz", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [report, expected] : cases)
        EXPECT_EQ(DirectoryReport::accepted(report), expected) << report;
    // The check works on path components, not text: /tmpdata passes even though it begins with the
    // letters /tmp. /private/tmp/x fails, and an empty home still refuses /etc.
    EXPECT_TRUE(DirectoryReport::passesLocationTest("/tmpdata", "/home/me"));
    EXPECT_FALSE(DirectoryReport::passesLocationTest("/private/tmp/x", "/home/me"));
    EXPECT_FALSE(DirectoryReport::passesLocationTest("/etc", ""));
    test::removeTree(tmp);
}

TEST(ForegroundProcessTest, ReadsProcOfThisProcess) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // These read the real /proc entry of the test process: the working directory matches getcwd,
    // pid -1 gives nullopt, and the group matches getpgrp.
    EXPECT_EQ(ForegroundProcess::workingDirectory(::getpid()), std::string(cwd));
    EXPECT_EQ(ForegroundProcess::workingDirectory(-1), std::nullopt);
    EXPECT_EQ(ForegroundProcess::processGroupOf("/proc", ::getpid()), ::getpgrp());
    // A group of its own: the test runner's group may hold a real `claude`.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::pause();
        ::_exit(0);
    }
    ::setpgid(child, child);
    EXPECT_FALSE(ForegroundProcess::groupRuns(child, "claude"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // An invalid pid gives false from groupRuns and -1 from group.
    EXPECT_FALSE(ForegroundProcess::groupRuns(-1, "claude"));
    EXPECT_EQ(ForegroundProcess::group(-1), -1);
}

TEST(ForegroundProcessTest, MatchesProgramByNameOrScriptArgument) {
    using namespace std::string_literals;
    const std::string root = test::makeTempDir("vantorel-proc");
    // Writes a fake /proc entry under root: comm ends in a newline, cmdline holds NUL-separated
    // arguments, and stat starts with pid, (comm), state, ppid and process group.
    auto process = [&](int pid, const std::string& comm, const std::string& cmdline,
                       const std::string& stat) {
        const std::string dir = root + "/" + std::to_string(pid);
        test::writeFile(dir + "/comm", comm);
        test::writeFile(dir + "/cmdline", cmdline);
        test::writeFile(dir + "/stat", stat);
    };
    process(10, "claude\n", "claude\0"s, "10 (claude) S 1 10 10");
    process(11, "node\n", "node\0/usr/lib/x/bin/claude\0--resume\0"s,
            "11 (node) S 1 77 11");
    process(12, "node\n", "node\0/srv/app.js\0claude\0"s,
            "12 (we) (ird) S 1 42 12");
    process(13, "claudette\n", "claudette\0"s, "13 (claudette) R 1 13 13");
    // Pid 10 matches by its kernel name. Pid 11 matches because the script that node runs is named
    // claude. Pid 12 has claude only as a later argument, pid 13's name merely begins with claude,
    // and pid 99 has no entry, so none of those three match.
    EXPECT_TRUE(ForegroundProcess::processIs(root, 10, "claude"));
    EXPECT_TRUE(ForegroundProcess::processIs(root, 11, "claude"));
    EXPECT_FALSE(ForegroundProcess::processIs(root, 12, "claude"));
    EXPECT_FALSE(ForegroundProcess::processIs(root, 13, "claude"));
    EXPECT_FALSE(ForegroundProcess::processIs(root, 99, "claude"));
    EXPECT_EQ(ForegroundProcess::processGroupOf(root, 11), 77);
    // The comm field of pid 12 holds its own parentheses and a space, yet the group read after it
    // is still 42.
    EXPECT_EQ(ForegroundProcess::processGroupOf(root, 12), 42);
    EXPECT_EQ(ForegroundProcess::processGroupOf(root, 99), -1);

    // The title row's name: the kernel name, a script's name under an
    // interpreter, the interpreter itself when it runs no script file.
    process(14, "vim\n", "vim\0notes.md\0"s, "14 (vim) S 1 14 14");
    process(15, "python3\n", "python3\0-m\0http.server\0"s,
            "15 (python3) S 1 15 15");
    process(16, "node\n", "node\0"s, "16 (node) S 1 16 16");
    // Pid 12 shows its script "app.js" rather than node. Pid 15 stays python3, since "-m" names no
    // script file. Pid 16 has no argument, and vim shows itself rather than the file it edits.
    const std::pair<int, std::optional<std::string>> names[] = {
        {10, "claude"}, {11, "claude"},  {12, "app.js"}, {13, "claudette"},
        {14, "vim"},    {15, "python3"}, {16, "node"},   {99, std::nullopt},
    };
    for (const auto& [pid, name] : names)
        EXPECT_EQ(ForegroundProcess::programName(root, pid), name) << pid;
    test::removeTree(root);
}

} // namespace
} // namespace vantorel
