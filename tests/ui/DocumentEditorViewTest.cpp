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
#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include <memory>

using namespace vantorel;

using test::buttonLabelled;
using test::initGtk;
using test::labelTexts;

namespace {

// A session in a fresh home, as the main window would hold it.
struct Workspace {
    test::TempHome home;
    TerminalRegistry registry;
    SessionManager manager{[this] {
        SessionManager::Dependencies deps;
        deps.registry = &registry;
        deps.shellPath = [] { return std::string("/bin/sh"); };
        return deps;
    }()};
    SessionManager::SessionRef session = manager.createSession("work", home.path());
};

} // namespace

TEST(MarkdownEditorWrapper, NewDocumentIsCreatedEditedAndSavedThroughTheView) {
    initGtk();
    Workspace w;
    auto& home = w.home;
    auto& manager = w.manager;
    auto& session = w.session;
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

// A large document arrives in slices, one per turn of the main loop, so the
// window keeps answering; until the last slice it is neither editable nor
// saved, then it is saved whole.
TEST(MarkdownEditorWrapper, LargeDocumentLoadsInSlicesAndIsSavedWhole) {
    initGtk();
    Workspace w;
    auto& home = w.home;
    auto& manager = w.manager;
    auto& session = w.session;
    std::string text;
    for (int i = 0; text.size() < 6 * MarkdownTextView::kSliceBytes; ++i)
        text += "Line " + std::to_string(i) + " of a long document, déjà vu → ファイル.\n";
    test::writeFile(home.file("big.md"), text);
    const SessionTab tab = *manager.addTab(TabKind::markdown("big.md"), *session, false);

    auto editor = std::make_unique<MarkdownEditorWrapper>(manager, tab, session->id, home.path());
    auto& view = editor->textView();
    auto buffer = view.textView().get_buffer();
    ASSERT_TRUE(view.isLoading());
    EXPECT_FALSE(view.textView().get_editable());
    const std::string first = buffer->get_text(true);
    EXPECT_FALSE(first.empty()) << "the start shows at once";
    EXPECT_LE(first.size(), MarkdownTextView::kSliceBytes);
    EXPECT_EQ(text.compare(0, first.size(), first), 0);
    EXPECT_EQ(first.back(), '\n') << "slices end after a line";

    // Leaving the view while it loads writes nothing.
    editor->model().text().flushPending();
    EXPECT_EQ(test::readFile(home.file("big.md")), text);

    int turns = 0;
    while (view.isLoading() && turns < 10000) {
        g_main_context_iteration(nullptr, false);
        ++turns;
    }
    ASSERT_FALSE(view.isLoading());
    EXPECT_GT(turns, 5) << "one slice per turn";
    buffer = view.textView().get_buffer();
    EXPECT_EQ(std::string(buffer->get_text(true)), text);
    EXPECT_TRUE(view.textView().get_editable());
    EXPECT_FALSE(buffer->get_can_undo()) << "loading is nothing to undo";

    buffer->insert(buffer->end(), "appended\n");
    ASSERT_NE(buttonLabelled(*editor, ":w"), nullptr);
    g_signal_emit_by_name(buttonLabelled(*editor, ":w")->gobj(), "clicked");
    EXPECT_EQ(test::readFile(home.file("big.md")), text + "appended\n");
}

// The window keeps a reference to the widget with the keyboard, so an
// editor's text widget can outlive the editor for a moment after its tab
// closed; the focus leaving it then reaches nothing of the freed editor
// (the sanitizer build aborts on a freed handler).
TEST(MarkdownEditorWrapper, ATextWidgetOutlivingItsEditorReachesNothingOfIt) {
    initGtk();
    Workspace w;
    const SessionTab tab = *w.manager.addTab(TabKind::markdown("notes.md"), *w.session, true);
    Gtk::Window window;
    auto editor =
        std::make_unique<MarkdownEditorWrapper>(w.manager, tab, w.session->id, w.home.path());
    window.set_child(*editor);
    window.present();
    auto& text = editor->textView().textView();
    text.grab_focus();
    auto buffer = text.get_buffer();
    buffer->insert(buffer->end(), "typed");
    GtkWidget* outliving = GTK_WIDGET(g_object_ref(text.gobj()));
    std::vector<GObject*> focusControllers;
    GListModel* controllers = gtk_widget_observe_controllers(outliving);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_FOCUS(controller))
            focusControllers.push_back(controller);
        else
            g_object_unref(controller);
    }
    g_object_unref(controllers);
    ASSERT_FALSE(focusControllers.empty());

    window.unset_child();
    editor.reset();
    for (auto* controller : focusControllers) {
        g_signal_emit_by_name(controller, "leave");
        g_object_unref(controller);
    }
    g_object_unref(outliving);
    window.destroy();
    EXPECT_EQ(test::readFile(w.home.file("notes.md")), "# notes.md\n\ntyped");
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

// A name the theme lacks draws GTK's broken-image icon in its place.
TEST(SymbolIcons, EverySymbolResolvesInTheThemeOrAmongTheIconsWeShip) {
    initGtk();
    auto theme = Gtk::IconTheme::get_for_display(Gdk::Display::get_default());
    theme->add_search_path(VANTOREL_SOURCE_DIR "/resources/icons");
    for (const auto& [symbol, icon] : SymbolIcons::table())
        EXPECT_TRUE(theme->has_icon(std::string(icon))) << symbol << " -> " << icon;
}
