/*
 * Tests FileIO's file helpers on real files in a fresh temporary folder per fixture test.
 * writeAtomically must write through symlinks, keep permission bits and leave no temporary file.
 * readRegularFile must refuse FIFOs, folders and files over a size limit. createExclusively must
 * never overwrite, never follow a link and never leave a partial file even when killed.
 * removeStaleTemporaryFiles must delete only old regular files matching its own hidden
 * temporary-name pattern.
 */
#include "platform/FileIO.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantorel;

// The destructor removes the folder, so each test starts empty and the entry counts below see only
// that test's files.
class FileIOTest : public testing::Test {
  protected:
    std::string dir = test::makeTempDir();
    ~FileIOTest() override { test::removeTree(dir); }
};

TEST(FileIO, FolderOfAPath) {
    EXPECT_EQ(FileIO::folderOf("/x/y/config.json"), "/x/y");
    EXPECT_EQ(FileIO::folderOf("/a.md"), "/");
    // A bare name with no slash has the current folder "." as its folder, and a file at the root
    // has "/".
    EXPECT_EQ(FileIO::folderOf("a.md"), ".");
}

TEST_F(FileIOTest, AtomicWriteKeepsPermissionBitsAndLinks) {
    const std::string real = dir + "/real.json";
    test::writeFile(real, "old");
    chmod(real.c_str(), 0640);
    const std::string link = dir + "/link.json";
    // The link target is relative, so it resolves against the link's own folder to real.json.
    ASSERT_EQ(symlink("real.json", link.c_str()), 0);

    ASSERT_TRUE(FileIO::writeAtomically(link, "new").ok());

    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(test::readFile(real), "new");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // 07777 masks off the file-type bits, leaving the permission, setuid, setgid and sticky bits
    // to compare with 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileIOTest, NewFilesGetTheGivenModeAndNoTemporaryFileRemains) {
    const std::string path = dir + "/fresh";
    // The third argument is the mode a newly created file receives.
    ASSERT_TRUE(FileIO::writeAtomically(path, "x", 0600).ok());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        (void)e, ++count;
    // A count of 1 means the write left no temporary file beside the result.
    EXPECT_EQ(count, 1);
}

TEST_F(FileIOTest, ReadRefusesSpecialAndOversizedFiles) {
    const std::string fifo = dir + "/x.jsonl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO would block an ordinary read until a writer appears, so it must be refused.
    EXPECT_FALSE(FileIO::readRegularFile(fifo).ok());
    EXPECT_FALSE(FileIO::readRegularFile(dir).ok());
    test::writeFile(dir + "/big", std::string(100, 'a'));
    // The limit is inclusive: 100 bytes fail with a limit of 99 and pass with a limit of 100.
    EXPECT_FALSE(FileIO::readRegularFile(dir + "/big", 99).ok());
    auto ok = FileIO::readRegularFile(dir + "/big", 100);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->size(), 100u);
}

TEST_F(FileIOTest, ExclusiveCreationNeverOverwrites) {
    const std::string path = dir + "/backup";
    ASSERT_TRUE(FileIO::createExclusively(path, "first", 0600).ok());
    // The failed second call must leave the first content untouched.
    EXPECT_FALSE(FileIO::createExclusively(path, "second", 0600).ok());
    EXPECT_EQ(test::readFile(path), "first");
}

TEST_F(FileIOTest, ExclusiveCreationRefusesLinksAndLeavesNoTemporaryFile) {
    const std::string target = dir + "/elsewhere";
    const std::string link = dir + "/backup";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(FileIO::createExclusively(link, "data", 0600).ok()) << "a dangling link is taken";
    // If the dangling link had been followed, the target would now exist.
    EXPECT_FALSE(FileIO::exists(target));

    const std::string fresh = dir + "/fresh";
    ASSERT_TRUE(FileIO::createExclusively(fresh, "data", 0640).ok());
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        (void)e, ++count;
    EXPECT_EQ(count, 2) << "the link and the new file, no temporary file";
}

// A backup killed at any moment of its write is either whole or absent.
TEST_F(FileIOTest, KilledExclusiveCreationNeverLeavesAPartialFile) {
    // A 4 MiB payload makes the write long enough for a kill to land during it. The twelve delays
    // run from 0 to 16.5 ms, in 1.5 ms steps.
    const std::string data(4 * 1024 * 1024, 'b');
    for (int attempt = 0; attempt < 12; ++attempt) {
        const std::string path = dir + "/copy-" + std::to_string(attempt);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)FileIO::createExclusively(path, data, 0600);
            _exit(0);
        }
        usleep(static_cast<useconds_t>(attempt * 1500));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // Absent is a pass, so the test only fails when a file exists with the wrong size.
        if (FileIO::exists(path)) {
            EXPECT_EQ(test::readFile(path).size(), data.size()) << attempt;
        }
    }
}

TEST_F(FileIOTest, StaleTemporaryFilesOfOurWritesAreRemoved) {
    const std::string real = dir + "/store/real.json";
    test::writeFile(real, "{}");
    const std::string link = dir + "/link.json";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    const std::string folder = dir + "/store/";
    test::writeFile(dir + "/outside", "kept");

    const auto age = [](const std::string& path, int seconds) {
        // Both access and modification times move back by the given seconds. AT_SYMLINK_NOFOLLOW
        // ages a link itself rather than its target.
        const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    // The expected pattern is a dot, the target's name, ".tmp-" and exactly six letters or digits.
    // With the 30-minute limit below, 60 s is kept while 3600 s and 7200 s are removed.
    struct Case {
        std::string name;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {".real.json.tmp-Ab3xYz", 7200, true},   {".real.json.tmp-q1W2e3", 3600, true},
        {".real.json.tmp-Ab3xY0", 60, false},    // a write may still be running
        {".real.json.tmp-Ab3xY", 7200, false},   // not our pattern
        {".real.json.tmp-Ab3xYzz", 7200, false}, // not our pattern
        {".real.json.tmp-Ab3.Yz", 7200, false},  // not our pattern
        {".other.json.tmp-Ab3xYz", 7200, false}, // another file's
        {"real.json.tmp-Ab3xYz", 7200, false},   // not hidden: not ours
    };
    for (const auto& c : cases) {
        test::writeFile(folder + c.name, "partial");
        age(folder + c.name, c.ageSeconds);
    }
    // A link or a folder with our name is never ours, nor followed.
    ASSERT_EQ(symlink((dir + "/outside").c_str(), (folder + ".real.json.tmp-Link01").c_str()), 0);
    age(folder + ".real.json.tmp-Link01", 7200);
    std::filesystem::create_directory(folder + ".real.json.tmp-Dir001");
    age(folder + ".real.json.tmp-Dir001", 7200);

    // Given the link, removal looks in the target's folder, store/. Only the two old matching
    // regular files count.
    EXPECT_EQ(FileIO::removeStaleTemporaryFiles(link, std::chrono::minutes(30)), 2);
    for (const auto& c : cases)
        EXPECT_EQ(FileIO::exists(folder + c.name), !c.removed) << c.name;
    EXPECT_TRUE(FileIO::exists(folder + ".real.json.tmp-Link01"));
    EXPECT_TRUE(FileIO::isDirectory(folder + ".real.json.tmp-Dir001"));
    // The outside file still holding "kept" shows the matching link was neither removed nor
    // followed.
    EXPECT_EQ(test::readFile(dir + "/outside"), "kept");
    EXPECT_EQ(test::readFile(real), "{}");
}
