// Child environment, shell choice and the typed start line.
#include "core/terminal/ShellLaunch.h"
#include "core/FileTabRules.h"
#include "core/terminal/ShellEnvironment.h"
#include "platform/FileIO.h"
#include "support/TempHome.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace vantorel {
namespace {

TEST(ShellEnvironmentTest, ReplacesTerminalVariablesAndDropsClaudeOnes) {
    // TERM and COLORTERM are replaced, and HOME and LANG come from the arguments. CLAUDECODE,
    // CLAUDE_CODE and CLAUDE_CODE_SESSION are dropped while CLAUDE_CODE_ENTRYPOINT stays. An entry
    // without '=' is dropped, the first PATH wins over the second, and empty values survive.
    const std::vector<std::string> parent{
        "PATH=/usr/bin",   "TERM=dumb",  "CLAUDECODE=1",
        "CLAUDE_CODE=x",   "LANG=de_DE", "CLAUDE_CODE_SESSION=s",
        "HOME=/elsewhere", "COLORTERM=", "NOEQUALS",
        "PATH=/second",    "EMPTY=",     "CLAUDE_CODE_ENTRYPOINT=cli"};
    auto env = ShellEnvironment::build(parent, "/home/me", "C.UTF-8");
    // Sorted, so only the set of entries is compared, not their order.
    std::sort(env.begin(), env.end());
    const std::vector<std::string> expected{"CLAUDE_CODE_ENTRYPOINT=cli",
                                            "COLORTERM=truecolor",
                                            "EMPTY=",
                                            "HOME=/home/me",
                                            "LANG=C.UTF-8",
                                            "PATH=/usr/bin",
                                            "TERM=xterm-256color"};
    EXPECT_EQ(env, expected);
}

TEST(ShellEnvironmentTest, LangIsEnglishOnlyWhenThatLocaleExists) {
    EXPECT_TRUE(ShellEnvironment::localeInstalled("C.UTF-8"));
    EXPECT_FALSE(ShellEnvironment::localeInstalled("xx_NOPE.UTF-8"));
    // The preferred language is en_US.UTF-8 when that locale exists, otherwise C.UTF-8.
    EXPECT_EQ(ShellEnvironment::preferredLang(),
              ShellEnvironment::localeInstalled("en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8");
}

TEST(ShellLaunchTest, StartLinesTypeNoFolder) {
    // The start line joins clear and claude with &&, so claude starts only once clear succeeds.
    // With clearing off and no claude the line is empty. A session ID is quoted and is only passed
    // to claude, and no line ever holds a cd.
    EXPECT_EQ(ShellLaunch::startLine(false), "clear\n");
    EXPECT_EQ(ShellLaunch::startLine(true), "clear && claude\n");
    // A notice on screen is not cleared away.
    EXPECT_EQ(ShellLaunch::startLine(false, false), "");
    EXPECT_EQ(ShellLaunch::startLine(true, false), "claude\n");
    const std::string id = "0d5e7c1a-3b2f-4c6d-8e9f-a1b2c3d4e5f6";
    EXPECT_EQ(ShellLaunch::startLine(true, true, id), "clear && claude --session-id '" + id + "'\n");
    EXPECT_EQ(ShellLaunch::startLine(true, false, id), "claude --session-id '" + id + "'\n");
    EXPECT_EQ(ShellLaunch::startLine(false, true, id), "clear\n");
}

TEST(ShellLaunchTest, QuotingTakesBackslashAndQuoteOutOfTheQuotes) {
    // Text is single-quoted, but each backslash and quote is written outside the quotes, escaped
    // by a backslash, and no empty '' pair is left around them. For example, "it's" becomes
    // 'it'\''s', "ends\" becomes 'ends'\\, and a lone quote becomes just \'. Empty text gives ''.
    const std::pair<std::string, std::string> cases[] = {
        {"", "''"},
        {"/tmp/x", "'/tmp/x'"},
        {"it's", "'it'\\''s'"},
        {"x\\';touch PWNED;#", "'x'\\\\\\'';touch PWNED;#'"},
        {"ends\\", "'ends'\\\\"},
        {"'", "\\'"},
        {"~/a $b*", "'~/a $b*'"},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(ShellLaunch::shellEscaped(text), quoted) << text;
}

struct ShellRun {
    std::string output;
    bool ok = false;
};

// Runs the script with `argv... -c script` in the folder cwd.
ShellRun runShell(std::vector<std::string> argv, const std::string& script,
                  const std::string& cwd) {
    // Runs the shell with "-c script" through g_spawn_sync, searching PATH and capturing stdout.
    // ok is true only when the wait status shows a normal exit with status 0. If the spawn fails,
    // output holds the GLib error message and ok stays false.
    argv.push_back("-c");
    argv.push_back(script);
    // These pointers reach into argv's own strings, so argv must not change until the spawn
    // returns.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const gboolean spawned = g_spawn_sync(cwd.c_str(), args.data(), nullptr, G_SPAWN_SEARCH_PATH,
                                          nullptr, nullptr, &out, nullptr, &status, &error);
    ShellRun run;
    if (!spawned) {
        run.output = error ? error->message : "spawn failed";
        g_clear_error(&error);
        return run;
    }
    run.output = out ? out : "";
    g_free(out);
    run.ok = g_spawn_check_wait_status(status, nullptr);
    return run;
}

// Every shell a tab may run reads a quoted hostile name back as exactly that
// name, and runs nothing it holds. zsh with RC_QUOTES reads '' inside single
// quotes as a quote, so it runs too.
TEST(ShellLaunchTest, RealShellsReadQuotedHostileNamesLiterally) {
    const std::vector<std::vector<std::string>> shells{{"bash", "--norc"},
                                                       {"dash"},
                                                       {"zsh", "-f"},
                                                       {"zsh", "-f", "-o", "rcquotes"},
                                                       {"fish", "--no-config"}};
    // Every listed shell must be installed; the test stops at the first one missing.
    for (const auto& shell : shells) {
        gchar* found = g_find_program_in_path(shell[0].c_str());
        ASSERT_NE(found, nullptr) << shell[0] << " is missing: scripts/deps.sh --test installs it";
        g_free(found);
    }

    const std::string base = test::makeTempDir();
    const std::string names[] = {
        "x\\';touch PWNED;#",
        "ends\\",
        "it's",
        "a\\\\'b",
        "'",
        "\\",
        "''",
        "\\'",
        "$(touch PWNED)",
        "`touch PWNED`",
        "a;touch PWNED",
        "$HOME",
        "*",
        "~",
        "%self",
        "=ls",
        "{a,b}",
        "a\"b\\\"c",
        "!!",
        "#x",
        "caf\xc3\xa9 x",
        "a'\\''b",
        "x\\",
        "-n",
    };
    // Each hostile name becomes a real folder under base, then every shell must do three things.
    // It must print both the quoted folder path and the quoted name back unchanged. It must enter
    // the folder through shellEscaped. And it must leave no PWNED file, either in base or in the
    // folder.
    for (const auto& name : names) {
        const std::string dir = base + "/" + name;
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << name;
        for (const auto& shell : shells) {
            const std::string where =
                shell[0] + (shell.size() > 2 ? " rcquotes" : "") + ": " + name;
            // The dropped path as it is typed, and a start folder entered by name.
            const auto typed = runShell(shell,
                                        "printf '%s|' " + FileTabRules::shellQuoted(dir) + " " +
                                            FileTabRules::shellQuoted(name),
                                        base);
            EXPECT_TRUE(typed.ok) << where;
            EXPECT_EQ(typed.output, dir + "|" + name + "|") << where;
            const auto entered =
                runShell(shell, "cd " + ShellLaunch::shellEscaped(dir) + " && pwd", base);
            EXPECT_EQ(entered.output, dir + "\n") << where;
            EXPECT_FALSE(FileIO::exists(base + "/PWNED")) << where;
            EXPECT_FALSE(FileIO::exists(dir + "/PWNED")) << where;
        }
    }
    test::removeTree(base);
}

TEST(ShellLaunchTest, ShellsStartInTheirFolderElseAtHomeWithANotice) {
    test::TempHome home;
    const std::string project = home.file("development");
    // A missing start folder gives the home folder, with a notice naming both.
    const auto missing = ShellLaunch::startDirectory(project, home.path());
    EXPECT_EQ(missing.directory, home.path());
    EXPECT_EQ(missing.notice, "Vantorel started this shell in " + home.path() + ": " + project +
                                  " does not exist.");

    ASSERT_EQ(::mkdir(project.c_str(), 0700), 0);
    const auto found = ShellLaunch::startDirectory(project, home.path());
    EXPECT_EQ(found.directory, project);
    EXPECT_FALSE(found.notice);

    test::writeFile(home.file("file"), "x");
    EXPECT_EQ(ShellLaunch::startDirectory(home.file("file"), home.path()).directory, home.path())
        << "a file is no folder";
    // When neither the folder nor home exists, the shell starts in "/".
    EXPECT_EQ(ShellLaunch::startDirectory("/nonexistent", "/nonexistent-home").directory, "/");

    // A folder whose name would drive the terminal when a prompt echoes it.
    const std::string hostile = home.file("a\xc2\x9d"
                                          "0;title\xc2\x9c");
    ASSERT_EQ(::mkdir(hostile.c_str(), 0700), 0);
    // The folder exists but its name holds 0xC2 bytes, so the shell is started at home instead,
    // and the notice must not repeat those bytes.
    const auto refused = ShellLaunch::startDirectory(hostile, home.path());
    EXPECT_EQ(refused.directory, home.path());
    ASSERT_TRUE(refused.notice);
    EXPECT_EQ(refused.notice->find('\xc2'), std::string::npos) << "the notice never shows it";
}

TEST(ShellLaunchTest, ShellChoiceAndLoginFlag) {
    // An executable path is kept as given. A missing path or a folder gets the same fallback,
    // which must itself be executable.
    EXPECT_EQ(ShellLaunch::executable("/bin/sh"), "/bin/sh");
    const std::string fallback = ShellLaunch::executable("/nonexistent/zsh");
    EXPECT_NE(fallback, "/nonexistent/zsh");
    EXPECT_EQ(::access(fallback.c_str(), X_OK), 0);
    EXPECT_EQ(ShellLaunch::executable("/tmp"), fallback) << "a folder is no shell";

    using Args = std::vector<std::string>;
    // bash and zsh get --login, while sh and dash get -l.
    EXPECT_EQ(ShellLaunch::arguments("/bin/bash"), (Args{"/bin/bash", "--login"}));
    EXPECT_EQ(ShellLaunch::arguments("/usr/bin/zsh"), (Args{"/usr/bin/zsh", "--login"}));
    EXPECT_EQ(ShellLaunch::arguments("/bin/sh"), (Args{"/bin/sh", "-l"}));
    EXPECT_EQ(ShellLaunch::arguments("/usr/bin/dash"), (Args{"/usr/bin/dash", "-l"}));
}

} // namespace
} // namespace vantorel
