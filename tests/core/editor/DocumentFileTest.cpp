/*
 * Runs the static DocumentFile helpers against files in a temporary home. loadOrCreate writes the
 * initial text to a missing path or loads an existing file, and reports what happened as a Loaded
 * state. moveWithoutReplacing renames only onto a free name, and remove deletes files but not
 * folders. Each test builds its own TempHome, so no files carry over from one test to the next.
 */
#include "core/editor/DocumentFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantorel;
using State = DocumentFile::Loaded::State;
namespace fs = std::filesystem;

TEST(DocumentFile, MissingFileIsCreatedWithTheInitialText) {
    test::TempHome home;
    const auto path = home.file("new.md");
    const auto loaded = DocumentFile::loadOrCreate(path, "# new.md\n\n");
    EXPECT_EQ(loaded.state, State::created);
    EXPECT_EQ(loaded.text, "# new.md\n\n");
    EXPECT_EQ(test::readFile(path), "# new.md\n\n");

    // The parent folder "gone" does not exist, so creation fails. The state is createFailed, yet
    // text still holds the initial text and error is filled in.
    const auto failed = DocumentFile::loadOrCreate(home.file("gone/new.md"), "# x\n\n");
    EXPECT_EQ(failed.state, State::createFailed);
    EXPECT_EQ(failed.text, "# x\n\n");
    EXPECT_FALSE(failed.error.empty());
}

TEST(DocumentFile, ExistingFilesAreNeverChangedByLoading) {
    test::TempHome home;
    struct Case {
        const char* name;
        std::string bytes;
        State state;
    };
    // An empty file loads as empty text and is not replaced by the initial text. A lone non-UTF-8
    // byte or an embedded NUL makes the file unreadable. In every case the bytes on disk must come
    // back unchanged.
    const Case cases[] = {
        {"empty.md", "", State::loaded},
        {"text.md", "caf\xc3\xa9\n", State::loaded},
        {"latin1.md", "caf\xe9\n", State::unreadable},
        {"nul.md", std::string("a\0b", 3), State::unreadable},
    };
    for (const auto& c : cases) {
        const auto path = home.file(c.name);
        test::writeFile(path, c.bytes);
        const auto loaded = DocumentFile::loadOrCreate(path, "# heading\n\n");
        EXPECT_EQ(loaded.state, c.state) << c.name;
        if (c.state == State::loaded) {
            EXPECT_EQ(loaded.text, c.bytes);
        }
        EXPECT_EQ(test::readFile(path), c.bytes) << c.name;
    }
    // A folder at the document's path is reported as unreadable and is left standing as a folder.
    fs::create_directory(home.file("folder.md"));
    EXPECT_EQ(DocumentFile::loadOrCreate(home.file("folder.md"), "x").state, State::unreadable);
    EXPECT_TRUE(fs::is_directory(home.file("folder.md")));
}

TEST(DocumentFile, MoveNeverReplacesAnExistingFile) {
    test::TempHome home;
    test::writeFile(home.file("a.md"), "A");
    test::writeFile(home.file("b.md"), "B");
    // b.md already exists, so the move is refused and both files keep their own contents.
    EXPECT_FALSE(DocumentFile::moveWithoutReplacing(home.file("a.md"), home.file("b.md")));
    EXPECT_EQ(test::readFile(home.file("a.md")), "A");
    EXPECT_EQ(test::readFile(home.file("b.md")), "B");

    EXPECT_TRUE(DocumentFile::moveWithoutReplacing(home.file("a.md"), home.file("c.md")));
    EXPECT_FALSE(fs::exists(home.file("a.md")));
    EXPECT_EQ(test::readFile(home.file("c.md")), "A");
    // a.md was moved away just above, so a missing source also makes the move return false.
    EXPECT_FALSE(DocumentFile::moveWithoutReplacing(home.file("a.md"), home.file("d.md")));
}

TEST(DocumentFile, RemoveTakesFilesButNeverFolders) {
    test::TempHome home;
    test::writeFile(home.file("folder/inner.md"), "keep");
    // Removing a folder returns false even when it has content, and the file inside is kept.
    EXPECT_FALSE(DocumentFile::remove(home.file("folder")));
    EXPECT_EQ(test::readFile(home.file("folder/inner.md")), "keep");

    EXPECT_TRUE(DocumentFile::remove(home.file("folder/inner.md")));
    EXPECT_FALSE(DocumentFile::exists(home.file("folder/inner.md")));
    // A second removal of a file that is already gone returns false.
    EXPECT_FALSE(DocumentFile::remove(home.file("folder/inner.md")));
}
