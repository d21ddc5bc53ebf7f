// Child environment, shell choice and the typed start line.
#include "core/terminal/ShellLaunch.h"
#include "core/terminal/ShellEnvironment.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/stat.h>

namespace vantorel {
namespace {

TEST(ShellEnvironmentTest, ReplacesTerminalVariablesAndDropsClaudeOnes) {
    const std::vector<std::string> parent{
        "PATH=/usr/bin",   "TERM=dumb",  "CLAUDECODE=1",
        "CLAUDE_CODE=x",   "LANG=de_DE", "CLAUDE_CODE_SESSION=s",
        "HOME=/elsewhere", "COLORTERM=", "NOEQUALS",
        "PATH=/second",    "EMPTY=",     "CLAUDE_CODE_ENTRYPOINT=cli"};
    auto env = ShellEnvironment::build(parent, "/home/me", "C.UTF-8");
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
    EXPECT_EQ(ShellEnvironment::preferredLang(),
              ShellEnvironment::localeInstalled("en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8");
}

TEST(ShellLaunchTest, QuotedStartLines) {
    EXPECT_EQ(*ShellLaunch::startLine("/tmp/it's here", false),
              "cd '/tmp/it'\\''s here' && clear\n");
    EXPECT_EQ(*ShellLaunch::startLine("/tmp/x", true), "cd '/tmp/x' && clear && claude\n");
    EXPECT_EQ(ShellLaunch::shellEscaped("~/a $b*\\c"), "'~/a $b*\\c'");
}

// The quoted word must reach cd literally, whatever the directory holds.
TEST(ShellLaunchTest, ShellTakesQuotedDirectoryLiterally) {
    const std::string base = test::makeTempDir();
    for (const std::string name : {"it's here", "a $HOME b", "star*", "back\\slash", "''", "~"}) {
        const std::string dir = base + "/" + name;
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << name;
        const std::string script = "cd " + ShellLaunch::shellEscaped(dir) + " && pwd";
        const std::string command = "/bin/sh -c " + ShellLaunch::shellEscaped(script);
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::array<char, 4096> buffer{};
        std::string out;
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            out += buffer.data();
        ::pclose(pipe);
        EXPECT_EQ(out, dir + "\n") << name;
    }
    test::removeTree(base);
}

TEST(ShellLaunchTest, RefusesDirectoriesWithControlCharacters) {
    for (const std::string dir :
         {"/tmp/a\nrm -rf ~", "/tmp/\x15whoami", "/tmp/\x1b[2J", "/tmp/\x7f",
          "/tmp/\xc2\x9b"
          "31m",
          "/tmp/tab\there"}) {
        EXPECT_FALSE(ShellLaunch::startLine(dir, false).ok());
        EXPECT_FALSE(ShellLaunch::startLine(dir, true).ok());
    }
    // Other non-ASCII text is fine.
    EXPECT_TRUE(ShellLaunch::startLine("/tmp/caf\xc3\xa9 \xc2\xa0x", false).ok());
}

TEST(ShellLaunchTest, ShellChoiceAndLoginFlag) {
    EXPECT_EQ(ShellLaunch::executable("/bin/sh"), "/bin/sh");
    const std::string fallback = ShellLaunch::executable("/nonexistent/zsh");
    EXPECT_NE(fallback, "/nonexistent/zsh");
    EXPECT_EQ(::access(fallback.c_str(), X_OK), 0);
    EXPECT_EQ(ShellLaunch::executable("/tmp"), fallback) << "a folder is no shell";

    using Args = std::vector<std::string>;
    EXPECT_EQ(ShellLaunch::arguments("/bin/bash"), (Args{"/bin/bash", "--login"}));
    EXPECT_EQ(ShellLaunch::arguments("/usr/bin/zsh"), (Args{"/usr/bin/zsh", "--login"}));
    EXPECT_EQ(ShellLaunch::arguments("/bin/sh"), (Args{"/bin/sh", "-l"}));
    EXPECT_EQ(ShellLaunch::arguments("/usr/bin/dash"), (Args{"/usr/bin/dash", "-l"}));
}

} // namespace
} // namespace vantorel
