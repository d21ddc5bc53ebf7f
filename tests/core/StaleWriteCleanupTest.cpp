// Start-up removal of temporary files left by killed writes.
#include "core/StaleWriteCleanup.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vantorel;

TEST(StaleWriteCleanup, RemovesOnlyStaleTemporaryFilesOfOurFiles) {
    test::TempHome home;
    const auto make = [](const std::string& path, bool stale) {
        test::writeFile(path, "partial");
        if (stale) {
            const timespec old{time(nullptr) - 2 * 3600, 0};
            const timespec times[2] = {old, old};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    };
    const std::string support = SupportPaths::supportFolder();
    const std::string staleConfig = support + "/.config.json.tmp-a1B2c3";
    const std::string staleClaude = home.file("..claude.json.tmp-Zz9Yy8");
    const std::string staleSettings = home.file(".claude/.settings.json.tmp-000aaa");
    const std::string running = home.file("..claude.json.tmp-Qq1Ww2");
    const std::string foreign = home.file(".bashrc.tmp-a1B2c3");
    make(staleConfig, true);
    make(staleClaude, true);
    make(staleSettings, true);
    make(running, false);
    make(foreign, true);

    test::LogCapture logs;
    StaleWriteCleanup::run();
    EXPECT_FALSE(FileIO::exists(staleConfig));
    EXPECT_FALSE(FileIO::exists(staleClaude));
    EXPECT_FALSE(FileIO::exists(staleSettings));
    EXPECT_TRUE(FileIO::exists(running)) << "a write may still be running";
    EXPECT_TRUE(FileIO::exists(foreign)) << "not a file we write";
    ASSERT_EQ(logs.messages().size(), 1u);
    EXPECT_EQ(logs.messages()[0], "Removed 3 temporary files left by interrupted writes");
}
