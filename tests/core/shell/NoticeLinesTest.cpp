#include "core/shell/NoticeLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vantorel;

namespace {

// What the strip's view is told, one entry a signal.
struct Told {
    std::vector<std::string> said;
    explicit Told(NoticeLines& lines) {
        lines.signalAdded().connect(
            [this](const NoticeLines::Line& l) { said.push_back("added " + l.text); });
        lines.signalRepeated().connect([this](const NoticeLines::Line& l) {
            said.push_back("repeated " + l.text + " x" + std::to_string(l.count));
        });
        lines.signalRemoved().connect(
            [this](uint64_t id) { said.push_back("removed " + std::to_string(id)); });
        lines.signalCleared().connect([this] { said.push_back("cleared"); });
    }
};

std::vector<std::string> texts(const NoticeLines& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines.lines())
        out.push_back(l.text + (l.count > 1 ? " x" + std::to_string(l.count) : ""));
    return out;
}

} // namespace

// The same notice again is one line that counts and comes to the end, told
// as one change to that line; a new one is one more line.
TEST(NoticeLines, ARepeatFoldsIntoItsLineAndBecomesTheNewest) {
    NoticeLines lines;
    Told told(lines);
    lines.add("store moved");
    lines.add("config set back");
    lines.add("store moved");
    lines.add("store moved");
    lines.add("config set back");
    lines.add("cannot open");
    EXPECT_EQ(texts(lines),
              (std::vector<std::string>{"store moved x3", "config set back x2", "cannot open"}));
    EXPECT_EQ(told.said,
              (std::vector<std::string>{"added store moved", "added config set back",
                                        "repeated store moved x2", "repeated store moved x3",
                                        "repeated config set back x2", "added cannot open"}));
    const uint64_t first = lines.lines()[0].id;
    lines.add("store moved");
    EXPECT_EQ(lines.lines().back().id, first) << "a line keeps its id when it moves";

    told.said.clear();
    lines.clear();
    lines.clear();
    EXPECT_TRUE(lines.lines().empty());
    EXPECT_EQ(told.said, std::vector<std::string>{"cleared"}) << "nothing to clear says nothing";
    lines.add("store moved");
    EXPECT_EQ(texts(lines), std::vector<std::string>{"store moved"}) << "counted afresh";
}

// Past the bound the oldest line goes, one at a time, and a repeat of a
// line still held does not drop anything.
TEST(NoticeLines, HoldAtMostTheBoundDroppingTheOldest) {
    NoticeLines lines;
    for (size_t i = 0; i < NoticeLines::kMaxLines; ++i)
        lines.add("notice " + std::to_string(i));
    const uint64_t oldest = lines.lines().front().id;
    Told told(lines);
    lines.add("notice 0");
    EXPECT_EQ(lines.lines().size(), NoticeLines::kMaxLines);
    lines.add("one more");
    ASSERT_EQ(lines.lines().size(), NoticeLines::kMaxLines);
    EXPECT_EQ(lines.lines().front().text, "notice 2");
    EXPECT_EQ(lines.lines().back().text, "one more");
    EXPECT_EQ(told.said, (std::vector<std::string>{"repeated notice 0 x2",
                                                   "removed " + std::to_string(oldest + 1),
                                                   "added one more"}));
}
