// Start-up removal of temporary files left by killed writes.
#include "core/StaleWriteCleanup.h"
#include "core/settings/ClaudeSettingsManager.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"
#include "support/FolderWatch.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vantorel;

namespace {

// Only a save that hangs takes this long for one step.
constexpr std::chrono::seconds kStepWait{30};

void age(const std::string& path) {
    const timespec old{time(nullptr) - 2 * 3600, 0};
    const timespec times[2] = {old, old};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void make(const std::string& path, bool stale) {
    test::writeFile(path, "partial");
    if (stale)
        age(path);
}

// The temporary files under `folder` (not below it).
std::vector<std::string> temporaryFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->path().filename().string().find(".tmp-") != std::string::npos)
            found.push_back(it->path().string());
    return found;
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

// A killed save of Claude Code's settings left the temporary file of its
// backup: 15 after 200 kills, never removed.
TEST(StaleWriteCleanup, RemovesTheTemporaryFilesOfKilledSettingsBackups) {
    test::TempHome home;
    const std::string project = home.file("project");
    const std::string dotfiles = home.file("dotfiles");
    test::writeFile(dotfiles + "/claude-settings.json", "{}");
    std::filesystem::create_directories(home.file(".claude"));
    std::filesystem::create_symlink(dotfiles + "/claude-settings.json",
                                    home.file(".claude/settings.json"));
    const std::string ours[] = {
        dotfiles + "/.claude-settings.json.backup-1765700000123.tmp-a1B2c3",
        home.file(".claude/.settings.json.backup-1765700000123.tmp-a1B2c3"), // before the link
        project + "/.claude/.settings.local.json.backup-1765700000123.tmp-Zz9Yy8",
    };
    const std::string kept[] = {
        dotfiles + "/.claude-settings.json.backup-.tmp-a1B2c3",
        dotfiles + "/.claude-settings.json.backup-17657x0000123.tmp-a1B2c3",
        dotfiles + "/.claude-settings.json.backup-1765700000123-2.tmp-a1B2c3",
        dotfiles + "/.other.json.backup-1765700000123.tmp-a1B2c3",
        project + "/.claude/.settings.json.backup-1765700000123.tmp-a1B2c3",
        project + "/.claude/.settings.local.json.backup-1765700000123.old.tmp-a1B2c3",
    };
    for (const auto& path : ours)
        make(path, true);
    for (const auto& path : kept)
        make(path, true);
    const std::string fresh = dotfiles + "/.claude-settings.json.backup-1765700000999.tmp-Qq1Ww2";
    make(fresh, false);

    StaleWriteCleanup::run({project});
    for (const auto& path : ours)
        EXPECT_FALSE(FileIO::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(FileIO::exists(path)) << path;
    EXPECT_TRUE(FileIO::exists(fresh)) << "a save may still be running";
}

// Saves of both settings files killed again and again, each kill right
// after one of the steps the saves take on disk: once the temporary files
// are older than the clean-up's age, a start leaves none, and every
// settings file and backup is whole.
TEST(StaleWriteCleanup, AStartAfterKilledSavesLeavesNoTemporaryFileOfOurs) {
    test::TempHome home;
    const std::string project = home.file("project");
    ClaudeSettingsManager global(ConfigEditorTarget::claudeGlobal, {});
    ClaudeSettingsManager local(ConfigEditorTarget::claudeProject, project);
    const std::vector<std::string> folders = {home.file(".claude"), project + "/.claude"};
    int round = 0;
    auto saveBoth = [&] {
        ++round;
        for (auto* manager : {&global, &local}) {
            manager->load();
            manager->setModel("model-" + std::to_string(round));
            manager->save();
        }
    };
    // Both files exist from here on, so every save backs its file up first.
    saveBoth();

    // Each save takes four steps, seen as they happen: its backup's
    // temporary file made, the backup renamed into place, the settings'
    // temporary file made, the settings renamed into place. Each kill comes
    // one step later than the one before, over two rounds of both saves, so
    // the kills land in every step whether the machine runs them fast or
    // slowly; a timed kill missed the backups' writes on a loaded machine.
    constexpr int kStepsSpanned = 16;
    constexpr int kKills = 50;
    constexpr int kMostKills = 400;
    int kills = 0;
    bool backupLeft = false;
    while (kills < kMostKills && (kills < kKills || !backupLeft)) {
        // Entries made or renamed into the folders, one at a time as the
        // writes make them.
        test::FolderWatch steps(folders, IN_CREATE | IN_MOVED_TO);
        ASSERT_TRUE(steps.ok());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            for (;;)
                saveBoth();
        const int step = 1 + kills % kStepsSpanned;
        int seen = 0;
        while (seen < step && steps.next(kStepWait))
            ++seen;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_EQ(seen, step) << "the saves stopped";
        ++kills;
        for (const auto& folder : folders)
            for (const auto& temp : temporaryFilesIn(folder))
                backupLeft |= temp.find(".backup-") != std::string::npos;
    }
    ASSERT_TRUE(backupLeft) << "no kill of " << kills << " landed in a backup's write";

    for (const auto& folder : folders)
        for (const auto& temp : temporaryFilesIn(folder))
            age(temp);
    StaleWriteCleanup::run({project});
    for (const auto& folder : folders) {
        EXPECT_EQ(temporaryFilesIn(folder), std::vector<std::string>()) << kills << " kills";
        for (const auto& e : std::filesystem::directory_iterator(folder))
            EXPECT_FALSE(nlohmann::json::parse(test::readFile(e.path().string()), nullptr, false)
                             .is_discarded())
                << e.path();
    }
}
