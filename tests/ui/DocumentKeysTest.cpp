// Keys in documents, in the real window with the real pointer and keyboard:
// of several documents opened together each takes only the keys typed while
// it is shown, and Ctrl+S saves only that one.
#include "core/FileTabRules.h"
#include "support/DocumentWindow.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

using namespace vantorel;
namespace fs = std::filesystem;
using test::findIn;

namespace {

// Not UTF-8: a lone continuation byte and a byte no UTF-8 text holds.
const std::string kNotUtf8 = std::string("caf\xe9 \x80\xff bytes\n");

class DocumentKeys : public test::DocumentWindow {
  protected:
    // The files, opened together as the Open File panel opens its choice.
    std::vector<SessionTab> openTogether(const std::vector<std::string>& paths) {
        const auto session = manager().activeSession();
        const size_t before = manager().tabs(*session).size();
        for (const auto& path : paths)
            workspace_->addTab(FileTabRules::documentTab(path), session->id, false);
        const auto tabs = manager().tabs(*session);
        EXPECT_EQ(tabs.size(), before + paths.size());
        return {tabs.begin() + static_cast<long>(before), tabs.end()};
    }

    // Shows the tab by its pill and waits for its text to take the keyboard.
    MarkdownEditorWrapper* showByPill(const SessionTab& tab) {
        clickPill(tab);
        auto* editor = shownEditor(tab);
        EXPECT_NE(editor, nullptr) << tab.kind.filename;
        if (!editor)
            return nullptr;
        EXPECT_TRUE(test::pumpUntilTrue([&] { return holdsKeyboard(editor->textView()); }))
            << "the keyboard never went to " << tab.kind.filename;
        auto buffer = editor->textView().textView().get_buffer();
        buffer->place_cursor(buffer->end());
        return editor;
    }

    static bool showsSaved(MarkdownEditorWrapper& editor) {
        return findIn<Gtk::Label>(editor, [](Gtk::Label& l) {
                   return l.get_text().raw() == " saved" && l.get_mapped();
               }) != nullptr;
    }

    std::string bufferOf(MarkdownEditorWrapper& editor) {
        return editor.textView().textView().get_buffer()->get_text().raw();
    }
};

} // namespace

// Files chosen together: a not-UTF-8 read-only file, an empty one and three
// with text. Each shown in turn by its pill and typed into, then Ctrl+S:
// each file on disk holds exactly its own typing; the not-UTF-8 file is
// never written, and its editor says why.
TEST_F(DocumentKeys, DocumentsOpenedTogetherEachTakeOnlyTheirOwnKeys) {
    const std::string bin = home_.file("bin.md");
    test::writeFile(bin, kNotUtf8);
    ASSERT_EQ(::chmod(bin.c_str(), 0444), 0);
    std::vector<std::string> paths = {bin, home_.file("e.md"), home_.file("a.md"),
                                      home_.file("b.md"), home_.file("c.json")};
    std::map<std::string, std::string> expected = {
        {paths[1], ""}, {paths[2], "alpha\n"}, {paths[3], "beta\n"}, {paths[4], "{\"c\": 1}"}};
    for (const auto& [path, content] : expected)
        test::writeFile(path, content);
    const auto tabs = openTogether(paths);
    ASSERT_EQ(tabs.size(), paths.size());

    // The read-only, not-UTF-8 file first, as it was seen going wrong.
    auto* binEditor = showByPill(tabs[0]);
    ASSERT_NE(binEditor, nullptr);
    ASSERT_TRUE(test::typeInto(*window_, "abc"));
    ASSERT_TRUE(test::pressKeysIn(*window_, "ctrl+s"));
    test::pumpFor(300);
    EXPECT_EQ(bufferOf(*binEditor).find("abc"), std::string::npos);
    EXPECT_TRUE(binEditor->problemLabel().get_mapped());
    EXPECT_NE(binEditor->problemLabel().get_text().raw().find("not UTF-8"), std::string::npos)
        << binEditor->problemLabel().get_text().raw();
    for (const auto& [path, content] : expected)
        EXPECT_EQ(test::readFile(path), content) << path << " took keys meant for bin.md";

    // Then the others, out of their order.
    for (size_t i : {3u, 1u, 4u, 2u}) {
        const std::string& path = paths[i];
        SCOPED_TRACE(path);
        auto* editor = showByPill(tabs[i]);
        ASSERT_NE(editor, nullptr);
        auto& text = editor->textView().textView();
        // At the end of the text: JSON stays valid when typed at its start.
        const bool json = path.ends_with(".json");
        text.get_buffer()->place_cursor(json ? text.get_buffer()->begin()
                                             : text.get_buffer()->end());
        const std::string typed = json ? " " : "typed into " + fs::path(path).filename().string();
        ASSERT_TRUE(test::typeInto(*window_, typed));
        ASSERT_TRUE(test::pressKeysIn(*window_, "ctrl+s"));
        expected[path] = json ? typed + expected[path] : expected[path] + typed;
        EXPECT_TRUE(test::pumpUntilTrue([&] { return test::readFile(path) == expected[path]; }))
            << test::readFile(path);
        EXPECT_TRUE(showsSaved(*editor));
        test::pumpFor(100);
        // Every editor, shown or not, holds what its file holds.
        for (size_t j = 1; j < tabs.size(); ++j) {
            EXPECT_EQ(test::readFile(paths[j]), expected[paths[j]]) << paths[j];
            auto* view = window_->shell().stage().viewFor(tabs[j].id);
            auto* other =
                view ? findIn<MarkdownEditorWrapper>(*view, [](auto&) { return true; }) : nullptr;
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(bufferOf(*other), expected[paths[j]]) << paths[j];
        }
    }
    EXPECT_EQ(test::readFile(bin), kNotUtf8);
}

// Rename... puts every open document into rename mode, but only the one in
// front takes the keyboard: the name typed and Return rename that one, and
// the document behind keeps its name and file.
TEST_F(DocumentKeys, RenameTakesTheKeyboardOnlyInTheDocumentInFront) {
    const std::string behind = home_.file("behind.md");
    const std::string front = home_.file("front.md");
    test::writeFile(behind, "behind\n");
    test::writeFile(front, "front\n");
    // The one behind opened last: its editor hears the rename after the
    // one in front.
    const auto tabs = openTogether({front, behind});
    ASSERT_EQ(tabs.size(), 2u);
    auto* shown = showByPill(tabs[0]);
    ASSERT_NE(shown, nullptr);
    auto* view = window_->shell().stage().viewFor(tabs[1].id);
    auto* hidden =
        view ? findIn<MarkdownEditorWrapper>(*view, [](auto&) { return true; }) : nullptr;
    ASSERT_NE(hidden, nullptr);

    actions_.set(AppActions::Flag::renameFile, true);
    ASSERT_TRUE(test::pumpUntilTrue(
        [&] { return shown->model().isRenaming() && hidden->model().isRenaming(); }));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return holdsKeyboard(shown->renameField()); }))
        << "the rename field in front takes the keyboard";
    EXPECT_FALSE(holdsKeyboard(hidden->renameField()));
    ASSERT_TRUE(test::pressKeysIn(*window_, "ctrl+a"));
    ASSERT_TRUE(test::typeInto(*window_, "renamed.md"));
    ASSERT_TRUE(test::pressKeysIn(*window_, "Return"));
    ASSERT_TRUE(test::pumpUntilTrue([&] { return fs::exists(home_.file("renamed.md")); }));
    test::pumpFor(100);
    EXPECT_EQ(test::readFile(home_.file("renamed.md")), "front\n");
    EXPECT_FALSE(fs::exists(front));
    EXPECT_EQ(test::readFile(behind), "behind\n");
    EXPECT_EQ(hidden->model().newName(), "behind.md");
}
