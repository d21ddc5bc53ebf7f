#include "platform/FileIO.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;

class FileIOTest : public testing::Test {
  protected:
    std::string dir = test::makeTempDir();
    ~FileIOTest() override { test::removeTree(dir); }
};

TEST_F(FileIOTest, AtomicWriteKeepsPermissionBitsAndLinks) {
    const std::string real = dir + "/real.json";
    test::writeFile(real, "old");
    chmod(real.c_str(), 0640);
    const std::string link = dir + "/link.json";
    ASSERT_EQ(symlink("real.json", link.c_str()), 0);

    ASSERT_TRUE(FileIO::writeAtomically(link, "new").ok());

    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(test::readFile(real), "new");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileIOTest, NewFilesGetTheGivenModeAndNoTemporaryFileRemains) {
    const std::string path = dir + "/fresh";
    ASSERT_TRUE(FileIO::writeAtomically(path, "x", 0600).ok());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        (void)e, ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(FileIOTest, ReadRefusesSpecialAndOversizedFiles) {
    const std::string fifo = dir + "/x.jsonl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(FileIO::readRegularFile(fifo).ok());
    EXPECT_FALSE(FileIO::readRegularFile(dir).ok());
    test::writeFile(dir + "/big", std::string(100, 'a'));
    EXPECT_FALSE(FileIO::readRegularFile(dir + "/big", 99).ok());
    auto ok = FileIO::readRegularFile(dir + "/big", 100);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->size(), 100u);
}

TEST_F(FileIOTest, ExclusiveCreationNeverOverwrites) {
    const std::string path = dir + "/backup";
    ASSERT_TRUE(FileIO::createExclusively(path, "first", 0600).ok());
    EXPECT_FALSE(FileIO::createExclusively(path, "second", 0600).ok());
    EXPECT_EQ(test::readFile(path), "first");
}
