/*
 * Checks which menu commands are enabled for each kind of window state. Each context is built from
 * a session, a front tab kind and the keyboard focus, then `MenuAvailability::canAct` is asked
 * about every command from `MenuCommands::all()`. The expected rows are strings with one character
 * per context column, in the same order as `columns`.
 */
#include "core/MenuAvailability.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace vantorel;

namespace {

using Case = TabKind::Case;
using Context = MenuAvailability::Context;
using TextFocus = MenuAvailability::TextFocus;

// Gives a context with a session open and the given tab kind in front; every other field keeps the
// default from `Context{}`.
Context front(Case kind) {
    Context c;
    c.hasSession = true;
    c.front = kind;
    return c;
}

// Edits a copy of the context and returns it; the lambdas below capture nothing, so they convert
// to this plain function pointer.
Context with(Context c, void (*change)(Context&)) {
    change(c);
    return c;
}

} // namespace

// Every command against what the window may show: '+' enabled, '.' disabled.
TEST(MenuAvailability, EachCommandIsOnExactlyWhereItCanAct) {
    // Column order is part of the expected strings: character i of each row belongs to entry i
    // here, so adding or moving a column means editing every row.
    const std::vector<std::pair<const char*, Context>> columns = {
        {"no session", Context{}},
        {"terminal", front(Case::terminal)},
        {"terminal running Claude Code",
         with(front(Case::terminal), [](Context& c) { c.claudeDetected = true; })},
        {"Claude Code tab", front(Case::claudeCode)},
        {"Markdown document", with(front(Case::markdown),
                                   [](Context& c) {
                                       // With both of these set, the Markdown column is the only
                                       // one where `save-file` is '+'.
                                       c.documentTakesEdits = true;
                                       c.textFocus = TextFocus::editable;
                                   })},
        // Still arriving in slices, or no text we may write: nothing to save,
        // but a name to change.
        {"JSON document shown read-only, keyboard in its text",
         with(front(Case::json), [](Context& c) { c.textFocus = TextFocus::readOnly; })},
        {"JSON document shown read-only, keyboard in its rename field",
         with(front(Case::json), [](Context& c) { c.textFocus = TextFocus::editable; })},
        {"settings editor", front(Case::configEditor)},
        {"settings editor, keyboard in a text field",
         with(front(Case::configEditor), [](Context& c) { c.textFocus = TextFocus::editable; })},
        {"MCP page", front(Case::mcpConfig)},
        {"MCP page, keyboard in a read-only field",
         with(front(Case::mcpConfig), [](Context& c) { c.textFocus = TextFocus::readOnly; })},
    };
    // Reading a row: `save-file` "....+......" is enabled only in column 5, the editable Markdown
    // document. `paste` is '.' wherever the focus is read-only.
    const std::map<std::string, std::string> expected = {
        {"new-session", "+++++++++++"},
        {"open-file", "+++++++++++"},
        {"save-file", "....+......"},
        {"rename-file", "....+++...."},
        {"close-session", ".++++++++++"},
        {"close-all", ".++++++++++"},
        {"save-sessions", ".++++++++++"},
        {"copy", ".++++++.+.+"},
        {"paste", ".++++.+.+.."},
        {"select-all", ".++++++.+.+"},
        {"clear-screen", ".+++......."},
        {"command-palette", "..++......."},
        {"activity-log", "..++......."},
        {"skills", "..++......."},
        {"about", "+++++++++++"},
        {"settings", "+++++++++++"},
        {"settings-window", "+++++++++++"},
        {"claude-config", "+++++++++++"},
        {"quit", "+++++++++++"},
        {"help", "+++++++++++"},
        {"feedback", "+++++++++++"},
        {"website", "+++++++++++"},
    };
    for (const auto& command : MenuCommands::all()) {
        // A command missing from this map stops the test, so any new command must come with a
        // checked row.
        ASSERT_TRUE(expected.count(command.action)) << "no rule checked for " << command.action;
        const std::string& row = expected.at(command.action);
        // A row shorter or longer than the column list would misalign every check after it, so the
        // length is asserted first.
        ASSERT_EQ(row.size(), columns.size()) << command.action;
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_EQ(MenuAvailability::canAct(command, columns[i].second), row[i] == '+')
                << command.action << " with " << columns[i].first;
    }
}
