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
    enum class When {
        beforeWrite, // before our temporary file is written
        beforeCheck, // after our flush, before the check at the rename
        afterCheck,  // once that check passed, before the replace itself
    };
    struct Case {
        const char* name;
        const char* before; // on disk when we read (nullptr: no file)
        const char* meddle; // another writer's content (nullptr: none)
        When when;
        bool byRename; // it renames its own copy over the file
        Outcome outcome;
    } cases[] = {
        {"nobody else", "ours", nullptr, When::beforeWrite, false, Outcome::written},
        {"no file, nobody else", nullptr, nullptr, When::beforeWrite, false, Outcome::written},
        {"changed before the write", "ours", "theirs", When::beforeWrite, false, Outcome::changed},
        {"created before the write", nullptr, "theirs", When::beforeWrite, false, Outcome::changed},
        {"renamed over before the rename", "ours", "theirs", When::beforeCheck, true,
         Outcome::changed},
        {"rewritten in place before the rename", "ours", "theirs", When::beforeCheck, false,
         Outcome::changed},
        // Same size, same inode, likely the same coarse timestamp: only the
        // content tells.
        {"same size in place before the rename", "ours", "OURS", When::beforeCheck, false,
         Outcome::changed},
        {"created before the rename", nullptr, "theirs", When::beforeCheck, false,
         Outcome::changed},
        {"rewritten with the same bytes", "ours", "ours", When::beforeCheck, false,
         Outcome::written},
        // The replace's own moment: what was put there comes back.
        {"renamed over after the check", "ours", "theirs", When::afterCheck, true,
         Outcome::changed},
        {"rewritten in place after the check", "ours", "theirs", When::afterCheck, false,
         Outcome::changed},
        {"created after the check", nullptr, "theirs", When::afterCheck, false, Outcome::changed},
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
        if (c.meddle && c.when == When::beforeWrite)
            meddle();
        int calls = 0;
        test::GuardedWriteHook hook(
            [&](const std::string& target) {
                ++calls;
                if (target == path && c.meddle && c.when != When::beforeWrite)
                    meddle();
            },
            c.when == When::afterCheck);
        const auto written = GuardedWrite::write(path, *seen, "mine", 0600, 1024);
        EXPECT_EQ(written.outcome, c.outcome) << written.error;
        const std::string expected =
            c.outcome == Outcome::written ? "mine" : (c.meddle ? c.meddle : "");
        EXPECT_EQ(test::readFile(path), expected);
        EXPECT_EQ(calls, c.meddle && c.when == When::beforeWrite ? 0 : 1)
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
