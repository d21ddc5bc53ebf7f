/*
 * Drives MarkdownEditorModel inside a real SessionManager whose files live in a temporary home. A
 * manual timer scheduler makes auto-saves and the saved mark fire only when a test advances time.
 * Each editor reads its text through a source that returns Workspace::text, so a test types by
 * assigning that string and then calling textDidChange. The tests cover rename, delete, the saved
 * mark and the shared rename request. They also cover what closing a tab, a session or the whole
 * window does with text that was typed but not yet written, or that cannot be written because it
 * is not valid JSON.
 */
#include "core/editor/MarkdownEditorModel.h"
#include "core/TerminalRegistry.h"
#include "support/LogCapture.h"
#include "support/ManualTimerScheduler.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace vantorel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Members are built in declaration order. The manager's initializer calls deps(), which takes the
// registry's address, so registry must stay declared before manager.
struct Workspace {
    test::TempHome home;
    TerminalRegistry registry;
    test::ManualTimerScheduler timers;
    NotificationCenter center;
    SessionManager manager{deps()};
    SessionManager::SessionRef session;

    // The session's working directory is the temporary home, so documents named without a path are
    // created inside it.
    Workspace() { session = manager.createSession("work", home.path()); }
    SessionManager::Dependencies deps() {
        SessionManager::Dependencies d;
        d.registry = &registry;
        d.shellPath = [] { return std::string("/bin/sh"); };
        return d;
    }

    // An editor for a new document tab, built as the stage builds one.
    std::unique_ptr<MarkdownEditorModel> open(const TabKind& kind, bool created = false) {
        // The created flag marks a tab the application made. The close tests below show it
        // changing what a discard does with a file still holding its template.
        const SessionTab tab = *manager.addTab(kind, *session, created);
        auto model = std::make_unique<MarkdownEditorModel>(
            MarkdownEditorModel::Dependencies{manager, timers, center}, tab, session->id,
            session->workingDirectory);
        // load() writes the template when the file is missing. Its text seeds w.text, so the
        // source returns the loaded text until a test assigns something else.
        text = model->load().text;
        // The source captures this, so an editor must not outlive its Workspace.
        model->text().setTextSource([this] { return text; });
        return model;
    }
    std::vector<SessionTab> tabs() const { return manager.tabs(*session); }

    std::string text;
};

} // namespace

TEST(MarkdownEditorModel, RenameMovesTheFileAndReplacesTheTab) {
    Workspace w;
    auto editor = w.open(TabKind::json("data.json"));
    const std::string oldId = w.tabs().back().id;
    w.text = "{\"a\": 1}";
    editor->text().textDidChange(); // typed, not yet auto-saved

    // Running the rename command enters renaming mode with the current file name filled in as the
    // new name.
    editor->run(EditorCommand::rename);
    EXPECT_TRUE(editor->isRenaming());
    EXPECT_EQ(editor->newName(), "data.json");
    editor->setNewName("data2.json");
    MarkdownEditorModel* raw = editor.release(); // the tab's close would tear it down
    // The rename writes the typed-but-unsaved text before moving, so the new file holds {"a": 1}.
    raw->performRename();
    delete raw;

    EXPECT_FALSE(fs::exists(w.home.file("data.json")));
    EXPECT_EQ(test::readFile(w.home.file("data2.json")), "{\"a\": 1}") << "pending text moved too";
    const auto tabs = w.tabs();
    EXPECT_TRUE(std::none_of(tabs.begin(), tabs.end(), [&](auto& t) { return t.id == oldId; }));
    const SessionTab& added = tabs.back();
    // The replacement tab is expected to carry the markdown kind and the new path, to be unmarked
    // as created, and to become the active tab.
    EXPECT_EQ(added.kind, TabKind::markdown("data2.json", w.home.file("data2.json")));
    EXPECT_FALSE(added.isCreatedByVantorel);
    EXPECT_EQ(w.manager.activeTab(*w.session)->id, added.id);
    // Advancing time lets any pending auto-save timer fire. Such a save must not recreate the file
    // at the old path.
    w.timers.advance(5s);
    EXPECT_FALSE(fs::exists(w.home.file("data.json"))) << "the old path is never written again";
}

TEST(MarkdownEditorModel, RefusedRenamesLeaveFileAndTabAlone) {
    struct Case {
        const char* newName;
        const char* logged; // prefix of the one error, or null for none
    };
    const Case cases[] = {
        {"", nullptr},
        {"notes.md", nullptr},
        {"~notes.md", "Unsafe rename blocked: ~notes.md"},
        {"../notes.md", "Unsafe rename blocked: ../notes.md"},
        {"taken.md", "Failed to rename file: "},
    };
    // Each case gets a fresh Workspace, so a rename in one case cannot leave files or tabs behind
    // for the next.
    for (const auto& c : cases) {
        Workspace w;
        // taken.md exists before the editor opens, so renaming onto it fails at the move itself
        // and logs a failure.
        test::writeFile(w.home.file("taken.md"), "other");
        auto editor = w.open(TabKind::markdown("notes.md"));
        const auto before = w.tabs();
        test::LogCapture log;
        editor->startRename();
        editor->setNewName(c.newName);
        editor->performRename();

        EXPECT_FALSE(editor->isRenaming()) << c.newName;
        // notes.md still holds the template written by load, so it was neither moved nor
        // rewritten.
        EXPECT_EQ(test::readFile(w.home.file("notes.md")), "# notes.md\n\n");
        EXPECT_EQ(test::readFile(w.home.file("taken.md")), "other");
        EXPECT_EQ(w.tabs().size(), before.size());
        const auto messages = log.messages();
        if (c.logged) {
            ASSERT_EQ(messages.size(), 1u) << c.newName;
            // rfind(prefix, 0) == 0 checks only that the message starts with the prefix. The
            // failure text for taken.md goes on with details the test does not pin.
            EXPECT_EQ(messages[0].rfind(c.logged, 0), 0u) << messages[0];
        } else {
            EXPECT_TRUE(messages.empty()) << c.newName;
        }
    }
}

TEST(MarkdownEditorModel, RenameRequestReachesEveryEditorWithItsOwnName) {
    Workspace w;
    auto first = w.open(TabKind::markdown("one.md"));
    auto second = w.open(TabKind::markdown("two.md"));
    second->startRename();
    second->setNewName("half-typed");
    int renamingSignals = 0;
    // The handler is connected while second is already renaming, so any signal it counts would
    // come from the request posted next.
    second->signalRenamingChanged().connect([&](bool) { ++renamingSignals; });

    // The request puts every editor into renaming mode and resets each one's new name to its own
    // file name. This replaces the half-typed text in second.
    w.center.post(Notifications::renameFile);
    EXPECT_TRUE(first->isRenaming());
    EXPECT_EQ(first->newName(), "one.md");
    EXPECT_TRUE(second->isRenaming());
    EXPECT_EQ(second->newName(), "two.md");
    EXPECT_EQ(renamingSignals, 0) << "already renaming: no change";

    second->cancelRename();
    EXPECT_FALSE(second->isRenaming());
    // Cancelling leaves the name at the value the request set, not the half-typed one.
    EXPECT_EQ(second->newName(), "two.md");
}

TEST(MarkdownEditorModel, SavedMarkHidesOneAndAHalfSecondsAfterTheFirstSave) {
    Workspace w;
    auto editor = w.open(TabKind::markdown("notes.md"));
    w.text = "typed";
    // The write command saves at once, without waiting for the auto-save timer.
    editor->run(EditorCommand::write);
    EXPECT_EQ(test::readFile(w.home.file("notes.md")), "typed");
    EXPECT_TRUE(editor->savedFlash());
    // The second save at 1000 ms does not restart the mark's timer. It still shows at 1000 + 499 =
    // 1499 ms and is gone at 1500 ms, which is 1.5 s after the first save.
    w.timers.advance(1000ms);
    editor->run(EditorCommand::write);
    w.timers.advance(499ms);
    EXPECT_TRUE(editor->savedFlash());
    w.timers.advance(1ms);
    EXPECT_FALSE(editor->savedFlash());

    // A save request from the menu names the same path and shows the mark too.
    w.timers.advance(5s);
    w.center.post(Notifications::mdEditorSave, w.home.file("notes.md"));
    EXPECT_TRUE(editor->savedFlash());
}

TEST(MarkdownEditorModel, DeleteRemovesTheFileAndClosesTheTab) {
    // Runs once with the file present and once with it already deleted. Neither run may log
    // anything.
    for (const bool alreadyGone : {false, true}) {
        Workspace w;
        auto editor = w.open(TabKind::markdown("notes.md"));
        const std::string id = w.tabs().back().id;
        if (alreadyGone)
            fs::remove(w.home.file("notes.md"));
        w.text = "unsaved";
        editor->text().textDidChange();
        test::LogCapture log;

        // The command only asks; the file and tab go when the deletion is confirmed.
        editor->run(EditorCommand::remove);
        EXPECT_TRUE(editor->showDeleteConfirm());
        MarkdownEditorModel* raw = editor.release();
        raw->confirmDelete();
        delete raw;

        // After time passes, no pending auto-save of the unsaved text may bring the file back.
        w.timers.advance(5s);
        EXPECT_FALSE(fs::exists(w.home.file("notes.md"))) << alreadyGone;
        const auto tabs = w.tabs();
        EXPECT_TRUE(std::none_of(tabs.begin(), tabs.end(), [&](auto& t) { return t.id == id; }));
        EXPECT_TRUE(log.messages().empty());
    }
}

// Closing a new document a moment after typing, before its auto-save: the
// close judges the typed text, never the template still on disk.
TEST(MarkdownEditorModel, ClosingRightAfterTypingNeverLosesTheText) {
    enum class Close { tab, session };
    struct Case {
        const char* what;
        bool json;
        std::string typed;
        Close close;
        std::string onDisk; // after the close
        bool asked;         // the keep-or-delete question
    } cases[] = {
        {"markdown, tab", false, "# notes.md\n\nimportant notes", Close::tab,
         "# notes.md\n\nimportant notes", true},
        {"json, tab", true, "{\"a\": 1}", Close::tab, "{\"a\": 1}", true},
        // Half-typed JSON is not written, but it is not thrown away unasked.
        {"half json, tab", true, "{\"a\": ", Close::tab, "{\n}\n", true},
        {"markdown, session", false, "# notes.md\n\nimportant notes", Close::session,
         "# notes.md\n\nimportant notes", false},
        {"json, session", true, "{\"b\": 2}", Close::session, "{\"b\": 2}", false},
        // The session stays open and asks about the text it cannot write.
        {"half json, session", true, "{\"a\": ", Close::session, "{\n}\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w;
        const std::string name = c.json ? "data.json" : "notes.md";
        const std::string path = w.home.file(name);
        const TabKind kind = c.json ? TabKind::json(name, path) : TabKind::markdown(name, path);
        // Passing created as true marks the tab as made by the application, as a new document's
        // tab is.
        auto editor = w.open(kind, true);
        const SessionTab tab = w.tabs().back();
        w.text = c.typed;
        editor->text().textDidChange();
        // 200 ms is assumed to be short of the auto-save, so only the close can write the typed
        // text.
        w.timers.advance(200ms);

        // A tab close and a session close are checked separately, because the expected question
        // and session survival differ between them.
        if (c.close == Close::tab)
            w.manager.closeTab(tab, *w.session);
        else
            w.manager.destroySession(*w.session);
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(test::readFile(path), c.onDisk);
        // Only the half-typed JSON, which cannot be written, leaves a cleanup question waiting
        // after a session close. Every tab close in the table expects one.
        EXPECT_EQ(w.manager.pendingFileCleanup().has_value(), c.asked);
        // The session survives a tab close, and a session close that is waiting on a question;
        // otherwise it is gone.
        EXPECT_EQ(w.manager.session(w.session->id) != nullptr, c.close == Close::tab || c.asked);
        editor.reset();
        // Destroying the editor after the close must not write anything more.
        EXPECT_EQ(test::readFile(path), c.onDisk) << "tearing the editor down changes nothing";
    }
}

// A JSON file holding text that does not parse (so it cannot be saved), in
// a tab the user opened or one the application created: closing or renaming
// it asks, and each answer does what it says; nothing is dropped unasked.
TEST(MarkdownEditorModel, CloseOrRenameWithTextNotOnDiskAsksAndDoesWhatTheAnswerSays) {
    enum class Action { close, rename };
    enum class Answer { saveAnyway, discard, cancel };
    struct Case {
        bool created;
        Action action;
        Answer answer;
        bool tabOpen;          // the original tab afterwards
        const char* onDisk;    // at the original path (nullptr: no file)
        const char* renamedTo; // at the new path (nullptr: no file)
    } cases[] = {
        {false, Action::close, Answer::cancel, true, "{}\n", nullptr},
        {false, Action::close, Answer::saveAnyway, false, "{\"a\": 1,, oops", nullptr},
        {false, Action::close, Answer::discard, false, "{}\n", nullptr},
        {true, Action::close, Answer::saveAnyway, false, "{\"a\": 1,, oops", nullptr},
        // The file as it is on disk is the untouched template: it goes.
        {true, Action::close, Answer::discard, false, nullptr, nullptr},
        {false, Action::rename, Answer::cancel, true, "{}\n", nullptr},
        {false, Action::rename, Answer::saveAnyway, false, nullptr, "{\"a\": 1,, oops"},
        {false, Action::rename, Answer::discard, false, nullptr, "{}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.created ? "created " : "opened ")
                                          << (c.action == Action::close ? "close " : "rename ")
                                          << static_cast<int>(c.answer));
        Workspace w;
        const std::string path = w.home.file("data.json");
        const std::string renamed = w.home.file("data2.json");
        // An opened tab finds its file already on disk; a created one gets its file only after
        // open.
        if (!c.created)
            test::writeFile(path, "{}\n");
        auto editor = w.open(TabKind::json("data.json", path), c.created);
        if (c.created)
            test::writeFile(path, "{}\n"); // as the new-document template leaves it
        // Loading "{}\n" sets the text baseline to match the disk, so only the invalid typing
        // differs from it.
        editor->text().load("{}\n");
        const SessionTab tab = w.tabs().back();
        w.text = "{\"a\": 1,, oops";
        editor->text().textDidChange();
        editor->text().saveCommand(); // refused: not valid JSON
        ASSERT_FALSE(editor->text().problem().empty());

        MarkdownEditorModel* raw = editor.release(); // a close tears it down
        // Both paths start from the same refused save, so the question always carries the "not
        // valid JSON" problem.
        if (c.action == Action::close) {
            w.manager.closeTab(tab, *w.session);
            ASSERT_TRUE(w.manager.pendingFileCleanup());
            EXPECT_EQ(w.manager.pendingFileCleanup()->question,
                      SessionManager::PendingFileCleanup::Question::unsavedText);
            EXPECT_NE(w.manager.pendingFileCleanup()->problem.find("not valid JSON"),
                      std::string::npos);
            switch (c.answer) {
            case Answer::saveAnyway:
                w.manager.closePendingSavingAnyway();
                break;
            case Answer::discard:
                w.manager.closePendingDiscardingText();
                break;
            case Answer::cancel:
                w.manager.cancelPendingFileCleanup();
                break;
            }
            EXPECT_FALSE(w.manager.pendingFileCleanup());
        } else {
            raw->startRename();
            raw->setNewName("data2.json");
            raw->performRename();
            // The rename asks instead of moving, because the held text cannot be saved as it
            // stands.
            ASSERT_TRUE(raw->asksAboutUnsavedRename());
            EXPECT_TRUE(fs::exists(path)) << "nothing moves before the answer";
            switch (c.answer) {
            case Answer::saveAnyway:
                raw->renameSavingAnyway();
                break;
            case Answer::discard:
                raw->renameDiscardingText();
                break;
            case Answer::cancel:
                raw->cancelUnsavedRename();
                break;
            }
            EXPECT_FALSE(raw->asksAboutUnsavedRename());
        }
        // The table's expectations: whether the original tab survives, and which of the two paths
        // hold a file and with what bytes.
        const auto tabs = w.tabs();
        EXPECT_EQ(std::any_of(tabs.begin(), tabs.end(), [&](auto& t) { return t.id == tab.id; }),
                  c.tabOpen);
        EXPECT_EQ(fs::exists(path), c.onDisk != nullptr);
        if (c.onDisk) {
            EXPECT_EQ(test::readFile(path), c.onDisk);
        }
        EXPECT_EQ(fs::exists(renamed), c.renamedTo != nullptr);
        if (c.renamedTo) {
            EXPECT_EQ(test::readFile(renamed), c.renamedTo);
        }
        // A tab left open must still hold the typed text; flushPending reports true for it.
        if (c.tabOpen) {
            EXPECT_TRUE(raw->text().flushPending()) << "the typed text is still held";
        }
        // raw is freed in every case, whether or not the tab closed.
        delete raw;
    }
}

// Closing the window asks first when a document holds text its file did not
// take; documents whose text could be written are written on the way out.
TEST(MarkdownEditorModel, QuitCountsOnlyDocumentsWhoseTextCouldNotBeWritten) {
    Workspace w;
    const std::string path = w.home.file("data.json");
    test::writeFile(path, "{}\n");
    auto editor = w.open(TabKind::json("data.json", path), false);
    editor->text().load("{}\n");
    // Text that matches the disk leaves nothing to ask about, so the count is zero.
    EXPECT_EQ(w.manager.flushDocumentsBeforeQuit(), 0);

    w.text = "{\"a\": 1,, oops";
    editor->text().textDidChange();
    // Invalid JSON counts as one document that could not be written; the file and the tab count
    // stay as they were.
    EXPECT_EQ(w.manager.flushDocumentsBeforeQuit(), 1);
    EXPECT_EQ(test::readFile(path), "{}\n") << "invalid text never reaches the file";
    EXPECT_EQ(w.tabs().size(), 2u) << "asking closes nothing";

    w.text = "{\"a\": 1}";
    editor->text().textDidChange();
    // Once the text parses, it is written out on the way and the count falls back to zero.
    EXPECT_EQ(w.manager.flushDocumentsBeforeQuit(), 0);
    EXPECT_EQ(test::readFile(path), "{\"a\": 1}");
}
