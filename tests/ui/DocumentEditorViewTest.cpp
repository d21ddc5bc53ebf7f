// The document editor and help views built in-process: what they show and
// what reaches the disk through them.
#include "core/SessionManager.h"
#include "core/TerminalRegistry.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/editor/MarkdownEditorWrapper.h"
#include "ui/sheets/HelpView.h"
#include "ui/theme/SymbolIcons.h"

#include <gtkmm/icontheme.h>

#include <gtest/gtest.h>

#include <memory>

using namespace vantorel;

using test::buttonLabelled;
using test::initGtk;
using test::labelTexts;

TEST(MarkdownEditorWrapper, NewDocumentIsCreatedEditedAndSavedThroughTheView) {
    initGtk();
    test::TempHome home;
    TerminalRegistry registry;
    SessionManager::Dependencies deps;
    deps.registry = &registry;
    deps.shellPath = [] { return std::string("/bin/sh"); };
    SessionManager manager(deps);
    auto session = manager.createSession("work", home.path());
    const SessionTab tab = *manager.addTab(TabKind::markdown("notes.md"), *session, true);

    auto editor = std::make_unique<MarkdownEditorWrapper>(manager, tab, session->id, home.path());
    EXPECT_EQ(test::readFile(home.file("notes.md")), "# notes.md\n\n");
    const auto texts = labelTexts(*editor);
    for (const char* expected : {"\u276F", "notes.md"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;

    auto buffer = editor->textView().textView().get_buffer();
    buffer->insert(buffer->end(), "first line\n");
    ASSERT_NE(buttonLabelled(*editor, ":w"), nullptr);
    g_signal_emit_by_name(buttonLabelled(*editor, ":w")->gobj(), "clicked");
    EXPECT_EQ(test::readFile(home.file("notes.md")), "# notes.md\n\nfirst line\n");
    EXPECT_TRUE(editor->model().savedFlash());

    // Text typed just before the view goes away is not lost.
    buffer->insert(buffer->end(), "second line\n");
    editor.reset();
    EXPECT_EQ(test::readFile(home.file("notes.md")), "# notes.md\n\nfirst line\nsecond line\n");
}

TEST(HelpView, ListsEverySectionWithLinuxKeys) {
    initGtk();
    test::TempHome home;
    HelpView view;
    const auto texts = labelTexts(view);
    for (const char* expected :
         {"Vantorel Help", "Sessions", "Configuration", "Feedback", "Ctrl+Shift+T", "Alt+1-9",
          "Report Bug", "Request Feature", "Website",
          "Pre-release software. No telemetry. No warranty. vantorel.dev"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Ctrl+,"), 2);
}

// A JSON tab shows braces, an icon we ship, not the theme's letter glyph.
TEST(SymbolIcons, JsonDocumentsShowTheBracesIconWeShip) {
    initGtk();
    auto theme = Gtk::IconTheme::get_for_display(Gdk::Display::get_default());
    theme->add_search_path(VANTOREL_SOURCE_DIR "/resources/icons");
    const std::string name = SymbolIcons::iconName(TabKind::json("data.json").icon());
    EXPECT_EQ(name, "vantorel-curlybraces-symbolic");
    EXPECT_TRUE(theme->has_icon(name));
}
