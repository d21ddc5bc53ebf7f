#include "core/editor/MarkdownTextCoordinator.h"
#include "core/mcp/ClaudeConfigLock.h"
#include "support/GuardedWriteHook.h"
#include "support/LogCapture.h"
#include "support/ManualTimerScheduler.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <utility>

using namespace vantorel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// One open document: the coordinator plus the text its view would hold.
struct Editor {
    std::string text;
    int explicitSaves = 0;
    MarkdownTextCoordinator coordinator;

    Editor(const std::string& path, test::ManualTimerScheduler& timers, NotificationCenter& center)
        : coordinator(path, timers, center) {
        text = coordinator.load("# doc.md\n\n").text;
        coordinator.setTextSource([this] { return text; });
        coordinator.setOnSave([this] { ++explicitSaves; });
    }
    void type(const std::string& more) {
        text += more;
        coordinator.textDidChange();
    }
};

struct Fixture {
    test::TempHome home;
    test::ManualTimerScheduler timers;
    NotificationCenter center;
    std::string path = home.file("doc.md");
};

// A new JSON document, "{}" on disk, its view's text in `text`.
struct JsonEditor {
    std::string path;
    MarkdownTextCoordinator coordinator;
    std::string text;

    explicit JsonEditor(Fixture& f)
        : path(f.home.file("data.json")), coordinator(path, f.timers, f.center) {
        coordinator.setJsonDocument(true);
        text = coordinator.load("{\n}\n").text;
        coordinator.setTextSource([this] { return text; });
    }
};

} // namespace

TEST(MarkdownTextCoordinator, TypingWritesOnceTwoSecondsAfterTheLastChange) {
    Fixture f;
    Editor e(f.path, f.timers, f.center);
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\n");
    EXPECT_EQ(f.timers.pending(), 0u) << "loading is not a change";

    for (int i = 0; i < 5; ++i) {
        e.type("x");
        f.timers.advance(1999ms);
    }
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\n");
    f.timers.advance(1ms);
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\nxxxxx");
    EXPECT_EQ(e.explicitSaves, 0) << "auto-saves show no saved mark";
}

// The settings' Save Delay sets the wait, held to what the slider offers;
// Auto-Save off writes only on an explicit save or when the tab closes.
TEST(MarkdownTextCoordinator, AutoSaveFollowsTheSwitchAndTheDelay) {
    const std::pair<double, std::chrono::milliseconds> delays[] = {
        {5.0, 5000ms},   {0.5, 500ms},   {0.0, 500ms},           {-3.0, 500ms},
        {60.0, 10000ms}, {2.25, 2250ms}, {std::nan(""), 2000ms},
    };
    for (const auto& [seconds, expected] : delays)
        EXPECT_EQ(AutoSaveDebounce::delayFor(seconds), expected) << seconds;

    Fixture f;
    Editor e(f.path, f.timers, f.center);
    e.coordinator.setAutoSave(true, AutoSaveDebounce::delayFor(5.0));
    e.type("x");
    f.timers.advance(4999ms);
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\n");
    f.timers.advance(1ms);
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\nx");

    // Switched off while a wait runs: that wait is dropped too.
    e.type("y");
    e.coordinator.setAutoSave(false, AutoSaveDebounce::delayFor(5.0));
    e.type("z");
    EXPECT_EQ(f.timers.pending(), 0u);
    f.timers.advance(60s);
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\nx");
    e.coordinator.saveCommand();
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\nxyz");
    EXPECT_EQ(e.explicitSaves, 1);
    e.type("!");
    EXPECT_FALSE(e.coordinator.flushPending()) << "closing the tab still writes the text";
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\nxyz!");
}

TEST(MarkdownTextCoordinator, SaveRequestsMustNameThePathExactly) {
    Fixture f;
    Editor e(f.path, f.timers, f.center);
    e.text = "changed";
    const std::string home = f.home.path();
    for (const NotificationCenter::Object& other :
         {NotificationCenter::Object{}, NotificationCenter::Object{home + "//doc.md"},
          NotificationCenter::Object{f.path + "/"}, NotificationCenter::Object{home + "/doc.MD"}})
        f.center.post(Notifications::mdEditorSave, other);
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\n");
    EXPECT_EQ(e.explicitSaves, 0);

    f.center.post(Notifications::mdEditorSave, f.path);
    EXPECT_EQ(test::readFile(f.path), "changed");
    EXPECT_EQ(e.explicitSaves, 1);
}

// Both editors take the request; the first writes, and the second finds
// the file no longer what it read: it keeps its text and asks, rather than
// silently replacing the first one's.
TEST(MarkdownTextCoordinator, EveryEditorOfThePathTakesOneRequestButNoneOverwritesAnother) {
    Fixture f;
    Editor first(f.path, f.timers, f.center);
    Editor second(f.path, f.timers, f.center);
    first.text = "first";
    second.text = "second";
    f.center.post(Notifications::mdEditorSave, f.path);
    EXPECT_EQ(first.explicitSaves, 1);
    EXPECT_EQ(second.explicitSaves, 0);
    EXPECT_EQ(test::readFile(f.path), "first");
    EXPECT_TRUE(second.coordinator.hasConflict());
    EXPECT_TRUE(second.coordinator.keepMine());
    EXPECT_EQ(test::readFile(f.path), "second");
}

TEST(MarkdownTextCoordinator, AFileThatIsNoTextIsNeverWritten) {
    Fixture f;
    const std::string bytes = "caf\xe9 latin-1";
    test::writeFile(f.path, bytes);
    test::LogCapture log;
    Editor e(f.path, f.timers, f.center);
    EXPECT_TRUE(e.coordinator.isReadOnly());
    EXPECT_FALSE(e.coordinator.problem().empty());

    e.type("typed");
    f.timers.advance(5s);
    f.center.post(Notifications::mdEditorSave, f.path);
    e.coordinator.saveCommand();
    EXPECT_EQ(test::readFile(f.path), bytes);
    EXPECT_EQ(e.explicitSaves, 0) << "nothing was saved, so nothing shows as saved";
}

TEST(MarkdownTextCoordinator, FailedSaveIsLoggedAndNotShownAsSaved) {
    Fixture f;
    const std::string path = f.home.file("folder/doc.md");
    test::LogCapture log;
    Editor e(path, f.timers, f.center);
    EXPECT_EQ(log.messages().at(0).rfind("Failed to create new markdown file: ", 0), 0u);
    fs::remove(path);
    fs::create_directories(path); // a folder where the file should go

    e.coordinator.saveCommand();
    EXPECT_EQ(e.explicitSaves, 0);
    EXPECT_EQ(log.messages().back().rfind("Failed to save markdown file " + path + ": ", 0), 0u);
}

TEST(MarkdownTextCoordinator, PendingTextIsFlushedButNeverRecreatesARemovedFile) {
    Fixture f;
    Editor e(f.path, f.timers, f.center);
    e.type("pending");
    e.coordinator.flushPending();
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\npending");
    EXPECT_FALSE(e.coordinator.hasPendingChanges());

    e.type(" more");
    fs::remove(f.path);
    EXPECT_TRUE(e.coordinator.flushPending()) << "the text is not on disk: the close must ask";
    EXPECT_FALSE(fs::exists(f.path));
    EXPECT_EQ(e.coordinator.problem(), "Not saved: the file was removed from disk.");

    e.type(" again");
    e.coordinator.detach();
    f.timers.advance(5s);
    e.coordinator.saveCommand();
    EXPECT_FALSE(fs::exists(f.path)) << "a detached editor writes nothing";
}

TEST(MarkdownTextCoordinator, ATimerLeftAfterTearDownDoesNothing) {
    Fixture f;
    {
        Editor e(f.path, f.timers, f.center);
        e.type("lost");
    }
    f.timers.advance(5s);
    f.center.post(Notifications::mdEditorSave, f.path);
    EXPECT_EQ(test::readFile(f.path), "# doc.md\n\n");
}

// Another program rewrote the file after we read it: no save of ours, auto
// or explicit, writes over its change until the user chooses.
TEST(MarkdownTextCoordinator, AFileChangedOnDiskIsNeverWrittenOverUnasked) {
    for (const bool reload : {true, false}) {
        SCOPED_TRACE(reload ? "reload" : "keep mine");
        Fixture f;
        Editor e(f.path, f.timers, f.center);
        std::string shown;
        e.coordinator.setTextSink([&](const std::string& text) { shown = text; });
        int problems = 0;
        auto counted = e.coordinator.signalProblemChanged().connect([&] { ++problems; });
        test::writeFile(f.path, "theirs\n");

        e.type(" ");
        f.timers.advance(5s);
        e.coordinator.saveCommand();
        e.coordinator.flushPending();
        EXPECT_EQ(test::readFile(f.path), "theirs\n");
        EXPECT_TRUE(e.coordinator.hasConflict());
        EXPECT_FALSE(e.coordinator.problem().empty());
        EXPECT_EQ(problems, 1);
        EXPECT_EQ(e.explicitSaves, 0);

        if (reload) {
            ASSERT_TRUE(e.coordinator.reloadFromDisk());
            EXPECT_EQ(shown, "theirs\n");
            e.text = shown;
            e.type("ours");
            f.timers.advance(2s);
            EXPECT_EQ(test::readFile(f.path), "theirs\nours");
        } else {
            ASSERT_TRUE(e.coordinator.keepMine());
            EXPECT_EQ(test::readFile(f.path), "# doc.md\n\n ");
            EXPECT_EQ(shown, "");
        }
        EXPECT_FALSE(e.coordinator.hasConflict());
        EXPECT_TRUE(e.coordinator.problem().empty());
        EXPECT_EQ(problems, 2);

        // Our own writes are what we compare against next time.
        e.type("!");
        f.timers.advance(2s);
        EXPECT_EQ(test::readFile(f.path), e.text);
    }
}

// Another program writes the file right before the rename of each of many
// saves, by renaming its own copy over it or by rewriting it in place: no
// save goes ahead over it, each one turns into the reload-or-keep question
// instead, and every foreign write stays on disk.
TEST(MarkdownTextCoordinator, AWriteRightBeforeTheRenameStopsTheSave) {
    constexpr int kSaves = 60;
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in-place writer" : "rename writer");
        Fixture f;
        Editor e(f.path, f.timers, f.center);
        e.coordinator.setTextSink([&](const std::string& text) { e.text = text; });
        std::string theirs;
        bool armed = false;
        test::GuardedWriteHook hook([&](const std::string& target) {
            if (target != f.path || !std::exchange(armed, false))
                return;
            theirs = test::readFile(f.path) + "foreign\n";
            if (inPlace) {
                test::writeFile(f.path, theirs);
            } else {
                test::writeFile(f.path + ".other", theirs);
                fs::rename(f.path + ".other", f.path);
            }
        });
        int refused = 0;
        for (int i = 0; i < kSaves; ++i) {
            e.type("mine");
            armed = true;
            // Auto-saves and explicit saves alike.
            if (i % 2 == 0)
                f.timers.advance(2s);
            else
                e.coordinator.saveCommand();
            ASSERT_FALSE(armed) << i;
            refused += e.coordinator.hasConflict() ? 1 : 0;
            ASSERT_EQ(test::readFile(f.path), theirs) << "save " << i << " wrote over the change";
            // The user takes the other program's text and goes on.
            ASSERT_TRUE(e.coordinator.reloadFromDisk());
        }
        EXPECT_EQ(refused, kSaves);
        EXPECT_EQ(e.explicitSaves, 0);
        size_t lines = 0;
        for (char c : test::readFile(f.path))
            lines += c == '\n' ? 1 : 0;
        EXPECT_EQ(lines, 2u + kSaves) << "every foreign write is on disk";
    }
}

// The answers of the close and rename questions: saving anyway writes the
// text as it is, JSON that does not parse and a file changed on disk
// included; discarding shows the file as it is and leaves nothing pending.
TEST(MarkdownTextCoordinator, SaveAnywayAndDiscardAnswerTheUnsavedTextQuestion) {
    Fixture f;
    JsonEditor e(f);
    auto& [path, coordinator, text] = e;
    coordinator.setTextSink([&](const std::string& shown) { text = shown; });

    text = "{\"a\": 1,, oops";
    coordinator.textDidChange();
    EXPECT_TRUE(coordinator.flushPending());
    EXPECT_EQ(test::readFile(path), "{\n}\n");
    EXPECT_TRUE(coordinator.saveAnyway());
    EXPECT_EQ(test::readFile(path), "{\"a\": 1,, oops");
    EXPECT_FALSE(coordinator.flushPending());

    test::writeFile(path, "{\"theirs\": 1}");
    text = "{\"mine\": 1}";
    coordinator.textDidChange();
    EXPECT_TRUE(coordinator.flushPending());
    EXPECT_TRUE(coordinator.hasConflict());
    EXPECT_TRUE(coordinator.saveAnyway());
    EXPECT_EQ(test::readFile(path), "{\"mine\": 1}");

    text = "{\"dropped\": ";
    coordinator.textDidChange();
    EXPECT_TRUE(coordinator.flushPending());
    coordinator.discardPending();
    EXPECT_EQ(text, "{\"mine\": 1}");
    EXPECT_FALSE(coordinator.flushPending());
    EXPECT_FALSE(coordinator.hasPendingChanges());
    EXPECT_EQ(test::readFile(path), "{\"mine\": 1}");
}

TEST(MarkdownTextCoordinator, JsonThatDoesNotParseIsNotSaved) {
    Fixture f;
    JsonEditor e(f);
    auto& [path, coordinator, text] = e;

    text = "{\n  \"a\": \"sk-secret";
    coordinator.textDidChange();
    f.timers.advance(2s);
    EXPECT_EQ(test::readFile(path), "{\n}\n");
    coordinator.saveCommand();
    EXPECT_EQ(test::readFile(path), "{\n}\n");
    EXPECT_FALSE(coordinator.lastSaveSucceeded());
    EXPECT_EQ(coordinator.problem(), "Not saved: the text is not valid JSON (line 2, column 18).")
        << "the position only: the text near the error may be a secret";
    EXPECT_FALSE(coordinator.hasConflict());

    text = "{\"n\": 1e999}"; // the parser stops without a position
    coordinator.saveCommand();
    EXPECT_EQ(test::readFile(path), "{\n}\n");
    EXPECT_EQ(coordinator.problem(),
              "Not saved: the text is not valid JSON (a number out of range).");

    text = "{\n  \"a\": \"sk-secret\"}";
    coordinator.textDidChange();
    f.timers.advance(2s);
    EXPECT_EQ(test::readFile(path), text);
    EXPECT_TRUE(coordinator.problem().empty());

    // A file that was no strict JSON when opened (comments, say) has no
    // parser to protect: it is saved as typed, like any text.
    const std::string commented = f.home.file("tsconfig.json");
    test::writeFile(commented, "// options\n{}\n");
    MarkdownTextCoordinator other(commented, f.timers, f.center);
    other.setJsonDocument(true);
    std::string otherText = other.load("{\n}\n").text + "{";
    other.setTextSource([&] { return otherText; });
    other.textDidChange();
    f.timers.advance(2s);
    EXPECT_EQ(test::readFile(commented), otherText);
}

// ~/.claude.json in a tab, also through a link either way, is written only
// under Claude Code's lock. While Claude Code holds it, the save is tried
// again on main-loop timers, never waited for in the call; held past the
// lock's wait, the tab says so and keeps the text.
TEST(MarkdownTextCoordinator, ClaudeCodesGlobalFileIsSavedOnlyUnderItsLock) {
    const struct Case {
        const char* name;
        const char* open;     // the tab's file, in the home folder
        const char* linkFrom; // made a link to `linkTo` (nullptr: none)
        const char* linkTo;
    } cases[] = {
        {"the file itself", ".claude.json", nullptr, nullptr},
        {"a link to it", "work/claude.json", "work/claude.json", "../.claude.json"},
        {"the file it links to", "dotfiles/claude.json", ".claude.json", "dotfiles/claude.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const std::string real = c.linkFrom && std::string(c.linkFrom) == ".claude.json"
                                     ? f.home.file(c.linkTo)
                                     : f.home.file(".claude.json");
        test::writeFile(real, "{\"numStartups\": 1}\n");
        if (c.linkFrom) {
            fs::create_directories(fs::path(f.home.file(c.linkFrom)).parent_path());
            fs::create_symlink(c.linkTo, f.home.file(c.linkFrom));
        }
        const std::string lock = f.home.file(".claude.json.lock");
        MarkdownTextCoordinator coordinator(f.home.file(c.open), f.timers, f.center);
        coordinator.setJsonDocument(true);
        std::string text = coordinator.load("{\n}\n").text;
        ASSERT_EQ(text, "{\"numStartups\": 1}\n");
        coordinator.setTextSource([&] { return text; });
        int saves = 0;
        coordinator.setOnSave([&] { ++saves; });

        fs::create_directory(lock); // Claude Code is writing
        text = "{\"numStartups\": 1, \"mine\": 1}\n";
        coordinator.textDidChange();
        coordinator.saveCommand();
        EXPECT_TRUE(coordinator.isWaitingForLock());
        f.timers.advance(1s);
        EXPECT_TRUE(coordinator.isWaitingForLock());
        EXPECT_EQ(test::readFile(real), "{\"numStartups\": 1}\n");
        EXPECT_EQ(coordinator.problem(), "") << "nothing to say while it may still come";
        EXPECT_EQ(saves, 0);
        fs::remove(lock); // done
        f.timers.advance(FileLockFolder::kLongestRetry);
        EXPECT_FALSE(coordinator.isWaitingForLock());
        EXPECT_EQ(test::readFile(real), text);
        EXPECT_EQ(saves, 1) << "the save command's mark, once written";
        EXPECT_FALSE(fs::exists(lock)) << "ours is given back";
        if (c.linkFrom) {
            EXPECT_TRUE(fs::is_symlink(f.home.file(c.linkFrom)));
        }

        fs::create_directory(lock); // and writing past our wait
        text = "{\"numStartups\": 1, \"mine\": 2}\n";
        coordinator.textDidChange();
        f.timers.advance(AutoSaveDebounce::kDelay + FileLockFolder::kWaitLimit +
                         FileLockFolder::kLongestRetry);
        EXPECT_FALSE(coordinator.isWaitingForLock());
        EXPECT_EQ(coordinator.problem(), ClaudeConfigLock::kBusyMessage);
        EXPECT_EQ(test::readFile(real), "{\"numStartups\": 1, \"mine\": 1}\n");
        EXPECT_TRUE(fs::is_directory(lock)) << "Claude Code's lock stays";
        EXPECT_TRUE(coordinator.flushPending()) << "closing now would lose the text";
        EXPECT_EQ(coordinator.problem(), ClaudeConfigLock::kBusyMessage);

        fs::remove(lock);
        EXPECT_FALSE(coordinator.flushPending());
        EXPECT_EQ(test::readFile(real), text);
        EXPECT_EQ(coordinator.problem(), "");
    }
}
