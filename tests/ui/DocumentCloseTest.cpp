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
#include "support/VisualOrder.h"
#include "support/WidgetTree.h"
#include "ui/editor/MarkdownEditorWrapper.h"
#include "ui/tabbar/TabPill.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include <filesystem>
#include <utility>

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

    // The tab's editor, typed into at the end of its text with the keyboard.
    MarkdownEditorWrapper* typeAtEnd(const SessionTab& tab, const std::string& typed) {
        auto* editor = shownEditor(tab);
        EXPECT_NE(editor, nullptr) << "the document's editor never showed";
        if (!editor)
            return nullptr;
        auto& text = editor->textView().textView();
        text.grab_focus();
        text.get_buffer()->place_cursor(text.get_buffer()->end());
        EXPECT_TRUE(test::typeInto(*window_, typed));
        EXPECT_TRUE(test::pumpUntilTrue([&] {
            return text.get_buffer()->get_text().raw().find(typed) != std::string::npos;
        })) << "the typed text never reached the editor";
        return editor;
    }

    // A new application-created Markdown document, typed into with the keyboard.
    SessionTab typeIntoNewDocument(const std::string& path, const std::string& typed) {
        auto session = manager().activeSession();
        const SessionTab tab =
            *manager().addTab(TabKind::markdown("notes.md", path), *session, true);
        typeAtEnd(tab, typed);
        return tab;
    }

    // A JSON file the user opens, "{}" on disk, typed into.
    std::pair<SessionTab, MarkdownEditorWrapper*> typeIntoOpenedJson(const std::string& name,
                                                                     const std::string& typed) {
        const std::string path = home_.file(name);
        test::writeFile(path, "{}\n");
        auto session = manager().activeSession();
        const SessionTab tab = *manager().addTab(TabKind::json(name, path), *session);
        return {tab, typeAtEnd(tab, typed)};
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

// A file named with U+202E read as another file in its editor and in the
// question before deleting it: both show the control and read in order.
TEST_F(DocumentClose, AFileNameShowsItsDirectionControlsInTheEditorAndTheQuestion) {
    const std::string name = "rlo-\u202e"
                             "dm.exe";
    const std::string shown = "rlo-<U+202E>dm.exe";
    const std::string path = home_.file(name);
    test::writeFile(path, "# old\n");
    auto session = manager().activeSession();
    const SessionTab tab = *manager().addTab(TabKind::markdown(name, path), *session);
    MarkdownEditorWrapper* editor = shownEditor(tab);
    ASSERT_NE(editor, nullptr) << "the document's editor never showed";
    auto* label = findIn<Gtk::Label>(
        *editor, [](Gtk::Label& l) { return l.has_css_class("vr-editor-name"); });
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(test::visualText(*label), shown);

    ASSERT_TRUE(test::clickWidget(*test::buttonLabelled(*editor, ":rm")));
    Gtk::Button* cancel = nullptr;
    ASSERT_TRUE(test::pumpUntilTrue([&] { return (cancel = sheetButton(*window_, "Cancel")); }));
    auto* sheet = dynamic_cast<Gtk::Window*>(cancel->get_root());
    ASSERT_NE(sheet, nullptr);
    auto* question = findIn<Gtk::Label>(
        *sheet, [](Gtk::Label& l) { return l.get_text().raw().starts_with("Delete "); });
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(test::visualText(*question), "Delete " + shown + "?");
    ASSERT_TRUE(test::clickWidget(*cancel));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return !editor->model().showDeleteConfirm(); }));
    EXPECT_TRUE(fs::exists(path)) << "the file keeps its name";
}

namespace {

constexpr const char* kInvalidJson = "{\"a\": 1,, oops";

// The pill of the tab, once the tab bar shows it.
TabPill* pillOf(Gtk::Window& window, const SessionTab& tab) {
    TabPill* pill = nullptr;
    test::pumpUntilTrue([&] {
        pill = findIn<TabPill>(window, [&](TabPill& p) { return p.tabID() == tab.id; });
        return pill != nullptr;
    });
    return pill;
}

} // namespace

// A JSON file the user opened, holding typed text that does not parse:
// ":w" refuses it, and closing the tab by its × asks instead of dropping the
// text. Each answer by a real click: Cancel keeps the tab and the text,
// Discard closes and leaves the file as it was, Save Anyway writes the text.
TEST_F(DocumentClose, ClosingAnOpenedFileWithTextThatCannotBeSavedAsks) {
    struct Case {
        const char* answer;
        bool tabOpen;
        std::string onDisk;
    } cases[] = {
        {"Cancel", true, "{}\n"},
        {"Discard", false, "{}\n"},
        {"Save Anyway", false, std::string("{}\n") + kInvalidJson},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string name = "data" + std::to_string(++n) + ".json";
        const std::string path = home_.file(name);
        auto session = manager().activeSession();
        const auto [tab, editor] = typeIntoOpenedJson(name, kInvalidJson);
        ASSERT_NE(editor, nullptr);
        auto& text = editor->textView().textView();
        ASSERT_TRUE(test::clickWidget(*test::buttonLabelled(*editor, ":w")));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return editor->problemLabel().get_mapped(); }));
        EXPECT_NE(editor->problemLabel().get_text().raw().find("not valid JSON"),
                  std::string::npos);

        TabPill* pill = pillOf(*window_, tab);
        ASSERT_NE(pill, nullptr);
        ASSERT_TRUE(test::clickWidget(pill->closeButton()));
        Gtk::Button* button = nullptr;
        ASSERT_TRUE(test::pumpUntilTrue([&] { return (button = sheetButton(*window_, c.answer)); }))
            << "closing must ask about the text that is not on disk";
        EXPECT_NE(test::buttonLabelled(*dynamic_cast<Gtk::Window*>(button->get_root()), "Discard"),
                  nullptr);
        ASSERT_TRUE(test::clickWidget(*button));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return !manager().pendingFileCleanup(); }));
        const auto tabs = manager().tabs(*session);
        const bool open =
            std::any_of(tabs.begin(), tabs.end(), [&](auto& t) { return t.id == tab.id; });
        EXPECT_EQ(open, c.tabOpen);
        EXPECT_EQ(test::readFile(path), c.onDisk);
        if (open) {
            EXPECT_NE(text.get_buffer()->get_text().raw().find(kInvalidJson), std::string::npos)
                << "the typed text is still there";
            manager().forceCloseTab(tab, *session, std::nullopt);
        }
        test::pumpFor(100);
    }
}

// The same file renamed with ":rn" and Return: the rename asks first;
// Cancel moves nothing, Save Anyway moves the file with the typed text, and
// Discard moves it as it was on disk, the new tab showing what it holds.
TEST_F(DocumentClose, RenamingAnOpenedFileWithTextThatCannotBeSavedAsks) {
    struct Case {
        const char* answer;
        bool moved;
        std::string onDisk; // at whichever path holds the file afterwards
    } cases[] = {
        {"Cancel", false, "{}\n"},
        {"Save Anyway", true, std::string("{}\n") + kInvalidJson},
        {"Discard", true, "{}\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string name = "cfg" + std::to_string(++n) + ".json";
        const std::string renamed = "moved" + std::to_string(n) + ".json";
        const std::string path = home_.file(name);
        auto session = manager().activeSession();
        const auto [tab, editor] = typeIntoOpenedJson(name, kInvalidJson);
        ASSERT_NE(editor, nullptr);
        auto& text = editor->textView().textView();

        ASSERT_TRUE(test::clickWidget(*test::buttonLabelled(*editor, ":rn")));
        ASSERT_TRUE(test::pumpUntilTrue([&] {
            auto* focus = window_->get_focus();
            return focus && focus->is_ancestor(editor->renameField());
        }));
        ASSERT_TRUE(test::pressKeysIn(*window_, "ctrl+a"));
        ASSERT_TRUE(test::typeInto(*window_, renamed));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return editor->model().newName() == renamed; }));
        ASSERT_TRUE(test::pressKeysIn(*window_, "Return"));
        Gtk::Button* button = nullptr;
        ASSERT_TRUE(test::pumpUntilTrue([&] { return (button = sheetButton(*window_, c.answer)); }))
            << "renaming must ask about the text that is not on disk";
        EXPECT_TRUE(fs::exists(path)) << "nothing moves before the answer";
        ASSERT_TRUE(test::clickWidget(*button));
        const std::string target = home_.file(renamed);
        ASSERT_TRUE(test::pumpUntilTrue([&] { return fs::exists(target) == c.moved; }));
        test::pumpFor(100);
        EXPECT_EQ(fs::exists(path), !c.moved);
        EXPECT_EQ(test::readFile(c.moved ? target : path), c.onDisk);
        if (!c.moved) {
            EXPECT_FALSE(editor->model().asksAboutUnsavedRename());
            EXPECT_NE(text.get_buffer()->get_text().raw().find(kInvalidJson), std::string::npos);
            manager().forceCloseTab(tab, *session, std::nullopt);
            test::pumpFor(100);
            continue;
        }
        // The new tab shows the moved file's content.
        const SessionTab added = *manager().activeTab(*session);
        EXPECT_EQ(added.kind.filename, renamed);
        MarkdownEditorWrapper* reopened = shownEditor(added);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->textView().textView().get_buffer()->get_text().raw(), c.onDisk);
        manager().forceCloseTab(added, *session, std::nullopt);
        test::pumpFor(100);
    }
}

// Closing the whole session while one of its documents holds text that
// cannot be saved: the session stays and the same question asks; Discard
// closes that tab, and the next close of the session goes through.
TEST_F(DocumentClose, ClosingASessionWithTextThatCannotBeSavedAsksFirst) {
    const auto session = manager().activeSession();
    const auto [tab, editor] = typeIntoOpenedJson("data.json", kInvalidJson);
    ASSERT_NE(editor, nullptr);
    const std::string path = home_.file("data.json");
    for (const char* answer : {"Discard", "Close"}) {
        SCOPED_TRACE(answer);
        actions_.set(AppActions::Flag::closeSession, true);
        Gtk::Button* close = nullptr;
        ASSERT_TRUE(test::pumpUntilTrue([&] { return (close = sheetButton(*window_, "Close")); }));
        ASSERT_TRUE(test::clickWidget(*close));
        if (std::string(answer) == "Close")
            break;
        Gtk::Button* button = nullptr;
        ASSERT_TRUE(test::pumpUntilTrue([&] { return (button = sheetButton(*window_, answer)); }))
            << "closing the session must ask about the text that is not on disk";
        EXPECT_TRUE(manager().session(session->id)) << "the session waits for the answer";
        ASSERT_TRUE(test::clickWidget(*button));
        ASSERT_TRUE(test::pumpUntilTrue([&] {
            const auto tabs = manager().tabs(*session);
            return std::none_of(tabs.begin(), tabs.end(), [&](auto& t) { return t.id == tab.id; });
        }));
        EXPECT_TRUE(manager().session(session->id));
    }
    ASSERT_TRUE(test::pumpUntilTrue([&] { return !manager().session(session->id); }));
    EXPECT_EQ(test::readFile(path), "{}\n");
}
