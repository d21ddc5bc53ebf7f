/*
 * Exercises MCPTextEditorState, which decides when an editor shows its example as a placeholder.
 * The calls run in the order beginEditing, contentChanged for each edit, then endEditing with the
 * final text. endEditing returns true and clears the text when what is left, trimmed of blanks at
 * both ends, is empty or the example. setFromHost takes over a host value and returns true only
 * when it differs from the current text.
 */
#include "core/mcp/views/MCPTextEditorState.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace vantorel;

TEST(MCPTextEditorStateTest, PlaceholderComesBackForBlankTextOrTheExampleItself) {
    const std::string example = "{\n  \"a\": 1\n}";
    MCPTextEditorState s(example, "");
    EXPECT_TRUE(s.isShowingPlaceholder());
    s.beginEditing();
    EXPECT_FALSE(s.isShowingPlaceholder());
    EXPECT_TRUE(s.endEditing(""));
    EXPECT_TRUE(s.isShowingPlaceholder());

    // Left behind as it stands (blanks at its ends aside, Unicode ones
    // too), the example goes; anything else typed into it stays.
    const std::vector<std::pair<std::string, bool>> leaving = {
        {" \n\t\n", true},
        {"\u00a0\n\u3000", true},
        {example, true},
        {"\n" + example + "  \n", true},
        {"\u00a0" + example + "\u3000\r\n", true},
        {example + ",", false},
        {"{\n  \"a\": 2\n}", false},
        {"{ \"a\": 1 }", false},
        {"\n\n{\"x\": \"a--b\"}\n", false},
    };
    // contentChanged stores each content untrimmed, and the trim matters only inside endEditing;
    // "{ \"a\": 1 }" stays because the example's inner newlines and spacing must match exactly.
    for (const auto& [content, resets] : leaving) {
        SCOPED_TRACE(content);
        MCPTextEditorState t(example, "");
        t.beginEditing();
        EXPECT_TRUE(t.contentChanged(content));
        EXPECT_EQ(t.text(), content) << "passed on untrimmed";
        EXPECT_EQ(t.endEditing(content), resets);
        EXPECT_EQ(t.text(), resets ? "" : content);
        EXPECT_EQ(t.isShowingPlaceholder(), resets);
    }

    // The example's own blanks at its ends count for nothing either.
    MCPTextEditorState padded("\n  " + example + "\n\n", "");
    padded.beginEditing();
    padded.contentChanged(example);
    EXPECT_TRUE(padded.endEditing(example));
    EXPECT_EQ(padded.text(), "");
}

TEST(MCPTextEditorStateTest, HostChangesAreTakenOverOnlyWhenTheyDiffer) {
    MCPTextEditorState s("example", "initial");
    EXPECT_FALSE(s.isShowingPlaceholder());
    EXPECT_FALSE(s.setFromHost("initial"));
    s.beginEditing();
    EXPECT_TRUE(s.contentChanged("initial!"));
    EXPECT_FALSE(s.setFromHost("initial!")) << "own edits come back from the host unchanged";
    // An empty host value differs from the typed text, so it is taken and the placeholder comes
    // back.
    EXPECT_TRUE(s.setFromHost(""));
    EXPECT_TRUE(s.isShowingPlaceholder());
    EXPECT_FALSE(s.contentChanged("")) << "emptying the view for the placeholder is no edit";
    EXPECT_TRUE(s.contentChanged("typed"));
    EXPECT_FALSE(s.isShowingPlaceholder());
    // Typed text gives way to the host as well, since any difference is taken over.
    EXPECT_TRUE(s.setFromHost("{}"));
    EXPECT_EQ(s.text(), "{}");
}
