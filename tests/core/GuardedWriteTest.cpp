// The shared writer of files other programs write: it replaces a file only
// while it still holds what we saw, before the write and right before the
// rename, whoever wrote and however.
#include "platform/GuardedWrite.h"
#include "support/GuardedWriteHook.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace vantorel;
namespace fs = std::filesystem;

TEST(GuardedWrite, ReplacesOnlyWhatWasSeenWhoeverWroteInBetween) {
    using Outcome = GuardedWrite::Outcome;
    struct Case {
        const char* name;
        const char* before;     // on disk when we read (nullptr: no file)
        const char* meddle;     // another writer's content (nullptr: none)
        bool rightBeforeRename; // it writes after our flush, not before our write
        bool byRename;          // it renames its own copy over the file
        Outcome outcome;
    } cases[] = {
        {"nobody else", "ours", nullptr, false, false, Outcome::written},
        {"no file, nobody else", nullptr, nullptr, false, false, Outcome::written},
        {"changed before the write", "ours", "theirs", false, false, Outcome::changed},
        {"created before the write", nullptr, "theirs", false, false, Outcome::changed},
        {"renamed over before the rename", "ours", "theirs", true, true, Outcome::changed},
        {"rewritten in place before the rename", "ours", "theirs", true, false, Outcome::changed},
        // Same size, same inode, likely the same coarse timestamp: only the
        // content tells.
        {"same size in place before the rename", "ours", "OURS", true, false, Outcome::changed},
        {"created before the rename", nullptr, "theirs", true, false, Outcome::changed},
        {"rewritten with the same bytes", "ours", "ours", true, false, Outcome::written},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const std::string path = home.file("shared.json");
        if (c.before)
            test::writeFile(path, c.before);
        auto seen = GuardedWrite::read(path, 1024);
        ASSERT_TRUE(seen.ok());
        ASSERT_EQ(seen->has_value(), c.before != nullptr);
        const auto meddle = [&] {
            if (!c.byRename) {
                test::writeFile(path, c.meddle);
                return;
            }
            test::writeFile(path + ".theirs", c.meddle);
            fs::rename(path + ".theirs", path);
        };
        if (c.meddle && !c.rightBeforeRename)
            meddle();
        int calls = 0;
        test::GuardedWriteHook hook([&](const std::string& target) {
            ++calls;
            if (target == path && c.meddle && c.rightBeforeRename)
                meddle();
        });
        const auto written = GuardedWrite::write(path, *seen, "mine", 0600, 1024);
        EXPECT_EQ(written.outcome, c.outcome) << written.error;
        const std::string expected =
            c.outcome == Outcome::written ? "mine" : (c.meddle ? c.meddle : "");
        EXPECT_EQ(test::readFile(path), expected);
        EXPECT_EQ(calls, c.meddle && !c.rightBeforeRename ? 0 : 1)
            << "a change seen before the write stops it before any temporary file";
        for (const auto& entry : fs::directory_iterator(home.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "shared.json" || name.find("shared.json") == std::string::npos)
                << "a temporary file was left: " << name;
        }
    }
}

TEST(GuardedWrite, AFileThatCannotBeReadIsAFailureNotAChange) {
    test::TempHome home;
    const std::string path = home.file("folder");
    fs::create_directories(path);
    EXPECT_FALSE(GuardedWrite::read(path, 1024).ok());
    const auto written = GuardedWrite::write(path, std::nullopt, "mine", 0600, 1024);
    EXPECT_EQ(written.outcome, GuardedWrite::Outcome::failed);
    EXPECT_FALSE(written.error.empty());
    EXPECT_TRUE(fs::is_directory(path));
}
