// A new document closed a moment after typing, in the real window with real
// pointer and key input: through the tab's close button and through closing
// its session, nothing typed is lost. And an editor whose file another
// program changed offers Reload instead of writing over it.
#include "app/MainWindow.h"
#include "app/MainWindowActions.h"
#include "core/SessionManagerWorkspace.h"
#include "core/SessionStore.h"
#include "platform/SupportPaths.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/editor/MarkdownEditorWrapper.h"
#include "ui/tabbar/TabPill.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include <filesystem>

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

template <typename T> T* findIn(Gtk::Widget& root, const std::function<bool(T&)>& match) {
    T* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (auto* hit = dynamic_cast<T*>(&w); hit && !found && match(*hit))
            found = hit;
    });
    return found;
}

// The button labelled text in any top-level window but the main one.
Gtk::Button* sheetButton(Gtk::Window& main, const std::string& text) {
    for (auto* window : Gtk::Window::list_toplevels())
        if (window != &main && window->get_visible())
            if (auto* button = test::buttonLabelled(*window, text))
                return button;
    return nullptr;
}

class DocumentClose : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app_ = Gtk::Application::create("dev.vantorel.test.documents",
                                        Gio::Application::Flags::NON_UNIQUE);
        test::initGtk();
    }
    void SetUp() override {
        test::writeFile(SupportPaths::userDefaultsPath(),
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        store_ = SessionStore::openInMemory();
        window_ = std::make_unique<MainWindow>(actions_, *store_);
        window_->set_default_size(1200, 800);
        // Wired as the application wires its window: the menu flags and sheets.
        workspace_ = std::make_unique<SessionManagerWorkspace>(manager());
        windowActions_ = std::make_unique<MainWindowActions>(*window_, actions_, *workspace_,
                                                             window_->shell().state());
        window_->present();
        windowActions_->windowAppeared();
        test::pumpFor(300);
    }
    void TearDown() override {
        windowActions_.reset();
        window_->destroy();
        window_.reset();
        test::pumpFor(100);
    }
    SessionManager& manager() { return window_->shell().sessionManager(); }

    // The tab's editor once the stage shows it; null if it never does.
    MarkdownEditorWrapper* shownEditor(const SessionTab& tab) {
        MarkdownEditorWrapper* editor = nullptr;
        const bool shown = test::pumpUntilTrue([&] {
            auto* view = window_->shell().stage().viewFor(tab.id);
            editor =
                view ? findIn<MarkdownEditorWrapper>(*view, [](auto&) { return true; }) : nullptr;
            return editor && editor->get_mapped();
        });
        return shown ? editor : nullptr;
    }

    // A new application-created Markdown document, typed into with the keyboard.
    SessionTab typeIntoNewDocument(const std::string& path, const std::string& typed) {
        auto session = manager().activeSession();
        const SessionTab tab =
            *manager().addTab(TabKind::markdown("notes.md", path), *session, true);
        auto* editor = shownEditor(tab);
        EXPECT_NE(editor, nullptr) << "the document's editor never showed";
        if (!editor)
            return tab;
        auto& text = editor->textView().textView();
        text.grab_focus();
        text.get_buffer()->place_cursor(text.get_buffer()->end());
        EXPECT_TRUE(test::typeInto(*window_, typed));
        EXPECT_TRUE(test::pumpUntilTrue([&] {
            return text.get_buffer()->get_text().raw().find(typed) != std::string::npos;
        })) << "the typed text never reached the editor";
        return tab;
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    test::TempHome home_;
    AppActions actions_;
    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<SessionManagerWorkspace> workspace_;
    std::unique_ptr<MainWindowActions> windowActions_;
};

} // namespace

TEST_F(DocumentClose, ClosingThePillRightAfterTypingAsksAndKeepsTheText) {
    const std::string path = home_.file("notes.md");
    const SessionTab tab = typeIntoNewDocument(path, "important notes");
    TabPill* pill = nullptr;
    ASSERT_TRUE(test::pumpUntilTrue([&] {
        pill = findIn<TabPill>(*window_, [&](TabPill& p) { return p.tabID() == tab.id; });
        return pill != nullptr;
    }));
    ASSERT_NE(pill, nullptr);
    ASSERT_TRUE(test::clickWidget(pill->closeButton()));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return manager().pendingFileCleanup().has_value(); }))
        << "closing a document with typed text must ask Keep file?";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(test::readFile(path), "# notes.md\n\nimportant notes");

    Gtk::Button* keep = nullptr;
    ASSERT_TRUE(test::pumpUntilTrue([&] { return (keep = sheetButton(*window_, "Keep")); }));
    ASSERT_TRUE(test::clickWidget(*keep));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return !manager().pendingFileCleanup().has_value(); }));
    test::pumpFor(100);
    EXPECT_EQ(test::readFile(path), "# notes.md\n\nimportant notes");
}

TEST_F(DocumentClose, ClosingTheSessionRightAfterTypingKeepsTheText) {
    const std::string path = home_.file("notes.md");
    const auto session = manager().activeSession();
    typeIntoNewDocument(path, "session notes");
    actions_.set(AppActions::Flag::closeSession, true);
    Gtk::Button* close = nullptr;
    ASSERT_TRUE(test::pumpUntilTrue([&] { return (close = sheetButton(*window_, "Close")); }));
    ASSERT_TRUE(test::clickWidget(*close));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return !manager().session(session->id); }));
    test::pumpFor(100);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(test::readFile(path), "# notes.md\n\nsession notes");
}

TEST_F(DocumentClose, AFileChangedOnDiskIsOfferedForReloadNotOverwritten) {
    const std::string path = home_.file("shared.md");
    test::writeFile(path, "ours\n");
    auto session = manager().activeSession();
    const SessionTab tab = *manager().addTab(TabKind::markdown("shared.md", path), *session);
    MarkdownEditorWrapper* editor = shownEditor(tab);
    ASSERT_NE(editor, nullptr) << "the document's editor never showed";
    EXPECT_FALSE(editor->problemLabel().get_mapped());
    test::writeFile(path, "theirs\n");
    auto& text = editor->textView().textView();
    text.grab_focus();
    ASSERT_TRUE(test::typeInto(*window_, "x"));
    auto* write = test::buttonLabelled(*editor, ":w");
    ASSERT_NE(write, nullptr);
    ASSERT_TRUE(test::pumpUntilTrue(
        [&] { return text.get_buffer()->get_text().raw().find('x') != std::string::npos; }));
    ASSERT_TRUE(test::clickWidget(*write));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return editor->reloadButton().get_mapped(); }));
    EXPECT_EQ(test::readFile(path), "theirs\n");
    EXPECT_TRUE(editor->keepMineButton().get_mapped());

    ASSERT_TRUE(test::clickWidget(editor->reloadButton()));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return !editor->problemLabel().get_mapped(); }));
    EXPECT_EQ(text.get_buffer()->get_text().raw(), "theirs\n");
    EXPECT_EQ(test::readFile(path), "theirs\n");
}

// ":rm" asks in the same padded sheet as the window's other questions;
// "Cancel" keeps everything, "Delete" removes the file and closes the tab.
TEST_F(DocumentClose, RemoveAsksInASheetThenDeletesTheFileAndClosesTheTab) {
    const std::string path = home_.file("old.md");
    test::writeFile(path, "# old\n");
    auto session = manager().activeSession();
    const SessionTab tab = *manager().addTab(TabKind::markdown("old.md", path), *session);
    MarkdownEditorWrapper* editor = shownEditor(tab);
    ASSERT_NE(editor, nullptr) << "the document's editor never showed";
    const auto isOpen = [&] {
        for (const auto& t : manager().tabs(*session))
            if (t.id == tab.id)
                return true;
        return false;
    };
    for (const char* answer : {"Cancel", "Delete"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(test::clickWidget(*test::buttonLabelled(*editor, ":rm")));
        Gtk::Button* button = nullptr;
        ASSERT_TRUE(test::pumpUntilTrue([&] { return (button = sheetButton(*window_, answer)); }));
        auto* sheet = dynamic_cast<Gtk::Window*>(button->get_root());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->get_child()->get_margin_start(), 20) << "padded like the other sheets";
        EXPECT_NE(test::buttonLabelled(*sheet, "Delete"), nullptr);
        ASSERT_TRUE(test::clickWidget(*button));
        if (std::string(answer) == "Cancel") {
            ASSERT_TRUE(test::pumpUntilTrue([&] { return !editor->model().showDeleteConfirm(); }));
            EXPECT_TRUE(fs::exists(path));
            EXPECT_TRUE(isOpen());
        } else {
            ASSERT_TRUE(test::pumpUntilTrue([&] { return !isOpen(); }));
            EXPECT_FALSE(fs::exists(path));
        }
    }
}
