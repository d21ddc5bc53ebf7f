// Generated names of new documents and their creation in the session folder.
#include "core/tabbar/NewDocument.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {
// The extra 999 ms means a name built from this time must drop the fraction rather than round it.
// For example, 1700000123.999 s must still give "-123".
TimePoint at(long long seconds) {
    return TimePoint(std::chrono::seconds(seconds)) + std::chrono::milliseconds(999);
}
// The clock is frozen at the given second, and `draw` returns the given index whatever the list
// size is, so index 0 always picks the first word.
NewDocument::Options fixed(long long seconds, size_t index) {
    NewDocument::Options o;
    o.clock = [seconds] { return at(seconds); };
    o.draw = [index](size_t) { return index; };
    return o;
}
} // namespace

TEST(NewDocument, NamesAreTheLowerCasedWordAndTheSecondModuloTenThousand) {
    using K = TabKind::Case;
    // A name is the lower-cased word with '.' and '/' removed, then '-', the seconds modulo 10000,
    // and the kind's extension. For example, 1700010000 % 10000 is 0, giving "scroll-0.md", and
    // "..../" strips to nothing, leaving "-42.md".
    const std::tuple<std::string, K, long long, std::string> cases[] = {
        {"Scroll", K::markdown, 1700000123, "scroll-123.md"},
        {"Scroll", K::markdown, 1700010000, "scroll-0.md"},
        {"Blueprint", K::json, 1700009999, "blueprint-9999.json"},
        {"Ma..ni/fest", K::json, 5, "manifest-5.json"},
        {"..../", K::markdown, 42, "-42.md"},
    };
    for (const auto& [word, kase, seconds, expected] : cases)
        EXPECT_EQ(NewDocument::generatedName(word, kase, at(seconds)), expected) << word;
}

// A trailing slash and "~" are both accepted as the folder. The files hold the untouched templates
// "# <name>\n\n" and "{}\n". A missing folder, a relative path and a terminal kind all make
// `create` fail.
TEST(NewDocument, CreatesTheUntouchedTemplateInTheSessionFolder) {
    test::TempHome home;
    // "Scroll" is the first Markdown word, "Schema" the first JSON word.
    auto md = NewDocument::create(TabKind::Case::markdown, home.path() + "/", fixed(1700000123, 0));
    ASSERT_TRUE(md) << md.error();
    EXPECT_EQ(*md, TabKind::markdown("scroll-123.md", home.path() + "/scroll-123.md"));
    EXPECT_EQ(test::readFile(md->filePath), "# scroll-123.md\n\n");

    auto json = NewDocument::create(TabKind::Case::json, "~", fixed(7, 0));
    ASSERT_TRUE(json) << json.error();
    EXPECT_EQ(*json, TabKind::json("schema-7.json", home.path() + "/schema-7.json"));
    EXPECT_EQ(test::readFile(json->filePath), "{}\n");
    // Only the permission bits (mode & 0777) are compared with `kFileMode`.
    struct stat st {};
    ASSERT_EQ(stat(json->filePath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, NewDocument::kFileMode);

    EXPECT_FALSE(NewDocument::create(TabKind::Case::markdown, home.path() + "/missing"));
    EXPECT_FALSE(NewDocument::create(TabKind::Case::markdown, "relative/dir"));
    EXPECT_FALSE(NewDocument::create(TabKind::Case::terminal, home.path()));
}

// An existing file with the generated name is left alone, and the next word in the list is used
// with the same second.
TEST(NewDocument, NeverAdoptsAFileThatAlreadyHoldsTheName) {
    test::TempHome home;
    test::writeFile(home.file("scroll-123.md"), "somebody's notes");
    auto doc = NewDocument::create(TabKind::Case::markdown, home.path(), fixed(1700000123, 0));
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->filename, "tome-123.md") << "the next word of the list";
    EXPECT_EQ(test::readFile(home.file("scroll-123.md")), "somebody's notes");

    // A folder holding every name that would be tried gives up untouched.
    const auto& words = SessionTab::nicknames(TabKind::Case::json);
    // Attempt i is filled with word i % n at second 9999 + i / n, where n is the number of words.
    // So once every word has been tried at one second, the next attempt moves on a second, and
    // from 9999 the suffix wraps to 0.
    for (int attempt = 0; attempt < NewDocument::kMaxAttempts; ++attempt)
        test::writeFile(home.file(NewDocument::generatedName(
                            words[attempt % words.size()], TabKind::Case::json,
                            at(9999 + attempt / static_cast<long long>(words.size())))),
                        "x");
    // Counting the folder's entries before and after shows that the failed `create` left no file
    // of any name behind.
    const auto before = std::distance(fs::directory_iterator(home.path()), {});
    EXPECT_FALSE(NewDocument::create(TabKind::Case::json, home.path(), fixed(9999, 0)));
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), {}), before);
}
