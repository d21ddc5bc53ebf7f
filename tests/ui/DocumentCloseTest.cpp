// A new document closed a moment after typing, in the real window with real
// pointer and key input: through the tab's close button and through closing
// its session, nothing typed is lost. And an editor whose file another
// program changed offers Reload instead of writing over it. Documents closed
// while they hold the keyboard leave nothing behind that later focus
// changes could reach.
#include "support/DocumentWindow.h"
#include "support/VisualOrder.h"

#include <glibmm/main.h>

#include <filesystem>
#include <utility>

using namespace vantorel;
namespace fs = std::filesystem;
using test::findIn;
using test::pillOf;
using test::sheetButton;

namespace {

class DocumentClose : public test::DocumentWindow {
  protected:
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

// The keyboard in a document's text when its tab closes, then a terminal tab
// taking the keyboard: an untouched new document goes without a question,
// an edited one after Keep or Discard. Round after round, nothing of a closed
// editor is reached by the focus moving on (the sanitizer build aborts on
// the first freed handler it runs).
TEST_F(DocumentClose, ClosingDocumentsThatHoldTheKeyboardWhileFocusMovesOn) {
    auto session = manager().activeSession();
    constexpr int kRounds = 9;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const bool edited = round % 3 != 0;
        const char* answer = round % 3 == 1 ? "Keep" : "Discard";
        const auto added = addFromMenu("New Markdown");
        ASSERT_TRUE(added);
        const SessionTab tab = *added;
        MarkdownEditorWrapper* editor = shownEditor(tab);
        ASSERT_NE(editor, nullptr);
        const std::string path = editor->model().filePath();
        auto& text = editor->textView().textView();
        ASSERT_TRUE(test::clickWidget(text));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return holdsKeyboard(text); }));
        if (edited) {
            ASSERT_TRUE(test::typeInto(*window_, "kept words"));
            ASSERT_TRUE(test::pumpUntilTrue([&] {
                return text.get_buffer()->get_text().raw().find("kept words") != std::string::npos;
            }));
        }

        TabPill* pill = pillOf(*window_, tab);
        ASSERT_NE(pill, nullptr);
        ASSERT_TRUE(test::pointAt(*pill));
        ASSERT_TRUE(test::pumpUntilTrue([&] { return pill->closeButton().get_mapped(); }));
        ASSERT_TRUE(test::clickOn(pill->closeButton()));
        if (edited) {
            Gtk::Button* button = nullptr;
            ASSERT_TRUE(test::pumpUntilTrue([&] {
                return (button = sheetButton(*window_, answer));
            })) << "an edited document asks before it goes";
            ASSERT_TRUE(test::clickWidget(*button));
        }
        ASSERT_TRUE(test::pumpUntilTrue([&] {
            const auto tabs = manager().tabs(*session);
            return std::none_of(tabs.begin(), tabs.end(), [&](auto& t) { return t.id == tab.id; });
        }));
        EXPECT_EQ(fs::exists(path), edited && std::string(answer) == "Keep");

        // The focus moves on at once: a new terminal takes the keyboard.
        const auto terminal = addFromMenu("Terminal");
        ASSERT_TRUE(terminal);
        ASSERT_TRUE(test::pumpUntilTrue([&] {
            auto* view = window_->shell().stage().viewFor(terminal->id);
            return view && holdsKeyboard(*view);
        })) << "the new terminal takes the keyboard";
        test::pumpFor(50);
    }
}
