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

namespace {

void make(const std::string& path, bool stale) {
    test::writeFile(path, "partial");
    if (stale) {
        const timespec old{time(nullptr) - 2 * 3600, 0};
        const timespec times[2] = {old, old};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

} // namespace

TEST(StaleWriteCleanup, RemovesOnlyStaleTemporaryFilesOfOurFiles) {
    test::TempHome home;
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

// Document saves and a project's local Claude Code settings write in the
// sessions' folders; their killed writes were never cleaned up.
TEST(StaleWriteCleanup, CleansTheSessionFoldersOfOurDocumentsAndLocalSettings) {
    test::TempHome home;
    const std::string project = home.file("project");
    const std::string ours[] = {
        project + "/.notes-1234.md.tmp-a1B2c3",
        project + "/.data-42.json.tmp-Zz9Yy8",
        project + "/.claude/.settings.local.json.tmp-000aaa",
        home.file("..claude.json.backup-1765700000.tmp-q1W2e3"),
        home.file("..claude.json.backup-1765700000-2.tmp-q1W2e3"),
    };
    const std::string kept[] = {
        project + "/.script.sh.tmp-a1B2c3",      // not a document of ours
        project + "/notes.md.tmp-a1B2c3",        // not our temporary name
        project + "/.notes.md.tmp-a1B2c3d4",     // nor this
        home.file("other/.notes.md.tmp-a1B2c3"), // no session works there
        home.file(".backup-1.tmp-a1B2c3"),
    };
    for (const auto& path : ours)
        make(path, true);
    for (const auto& path : kept)
        make(path, true);
    const std::string fresh = project + "/.draft.md.tmp-Qq1Ww2";
    make(fresh, false);

    test::LogCapture logs;
    StaleWriteCleanup::run({project, project});
    for (const auto& path : ours)
        EXPECT_FALSE(FileIO::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(FileIO::exists(path)) << path;
    EXPECT_TRUE(FileIO::exists(fresh)) << "a save may still be running";
    ASSERT_EQ(logs.messages().size(), 1u);
    EXPECT_EQ(logs.messages()[0], "Removed 5 temporary files left by interrupted writes");
}
