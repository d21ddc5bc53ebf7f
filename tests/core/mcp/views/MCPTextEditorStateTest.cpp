#include "core/mcp/views/MCPTextEditorState.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(MCPTextEditorStateTest, PlaceholderComesBackOnlyForBlankText) {
    const std::string example = "{\n  \"a\": 1\n}";
    MCPTextEditorState s(example, "");
    EXPECT_TRUE(s.isShowingPlaceholder());
    s.beginEditing();
    EXPECT_FALSE(s.isShowingPlaceholder());
    EXPECT_TRUE(s.endEditing(""));
    EXPECT_TRUE(s.isShowingPlaceholder());

    // The example is drawn over the empty box, never put into it: the same
    // text in the box is the user's own paste and stays.
    const std::vector<std::pair<std::string, bool>> leaving = {
        {" \n\t\n", true},
        {"\u00a0\n\u3000", true},
        {example, false},
        {"\n" + example + "  \n", false},
        {"\n\n{\"x\": \"a--b\"}\n", false},
    };
    for (const auto& [content, resets] : leaving) {
        MCPTextEditorState t(example, "");
        t.beginEditing();
        EXPECT_TRUE(t.contentChanged(content));
        EXPECT_EQ(t.text(), content) << "passed on untrimmed";
        EXPECT_EQ(t.endEditing(content), resets);
        EXPECT_EQ(t.text(), resets ? "" : content);
        EXPECT_EQ(t.isShowingPlaceholder(), resets);
    }
}

TEST(MCPTextEditorStateTest, HostChangesAreTakenOverOnlyWhenTheyDiffer) {
    MCPTextEditorState s("example", "initial");
    EXPECT_FALSE(s.isShowingPlaceholder());
    EXPECT_FALSE(s.setFromHost("initial"));
    s.beginEditing();
    EXPECT_TRUE(s.contentChanged("initial!"));
    EXPECT_FALSE(s.setFromHost("initial!")) << "own edits come back from the host unchanged";
    EXPECT_TRUE(s.setFromHost(""));
    EXPECT_TRUE(s.isShowingPlaceholder());
    EXPECT_FALSE(s.contentChanged("")) << "emptying the view for the placeholder is no edit";
    EXPECT_TRUE(s.contentChanged("typed"));
    EXPECT_FALSE(s.isShowingPlaceholder());
    EXPECT_TRUE(s.setFromHost("{}"));
    EXPECT_EQ(s.text(), "{}");
}
