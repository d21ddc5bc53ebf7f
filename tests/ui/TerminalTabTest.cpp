// Terminal and Claude Code tabs with the real VTE widget and real shells.
#include "core/NotificationCenter.h"
#include "core/TerminalRegistry.h"
#include "core/skins/SkinFontRegistry.h"
#include "core/terminal/ShellEnvironment.h"
#include "core/terminal/TerminalTabServices.h"
#include "support/LogCapture.h"
#include "support/LoginPathClaude.h"
#include "support/LoopWakeups.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/terminal/ClaudeCodeView.h"
#include "ui/terminal/StageContainerView.h"
#include "ui/terminal/TerminalHostView.h"
#include "ui/terminal/TerminalSkinSource.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>
#include <vte/vte.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace vantorel {
namespace {

using namespace std::chrono_literals;

// Upper bound for a shell to start and answer; a wait, not a timing check.
constexpr auto kPatience = 30s;
// VTE's redraw timer, left running for a terminal nobody sees, wakes the
// main loop this often.
constexpr long kRedrawTimerWakeupsPerSecond = 30;
// Seconds watched for the quietest one: a one-off burst of wake-ups fills
// one of them, a running timer every one.
constexpr int kQuietSeconds = 3;

template <typename Pred> bool waitUntil(Pred pred) {
    return test::runMainLoopUntil(pred, kPatience);
}

void drainIdle() {
    test::drainMainLoop();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string windowTitle(const StageContainerView* c) {
    const char* t = vte_terminal_get_window_title(c->terminal()->terminal());
    return t ? t : "";
}

std::string screen(const StageContainerView* c) {
    char* text = vte_terminal_get_text(c->terminal()->terminal(), nullptr, nullptr, nullptr);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

struct FakeManager : TerminalTabServices {
    std::vector<std::pair<std::string, std::string>> tabDirectories;
    std::vector<std::tuple<std::string, std::string, bool>> detections;
    std::vector<std::string> closed;
    int sessionChanges = 0;
    void setTabWorkingDirectory(const std::string& tab, const std::string& dir) override {
        tabDirectories.emplace_back(tab, dir);
    }
    void setClaudeDetected(const std::string& tab, const std::string& session, bool d) override {
        detections.emplace_back(tab, session, d);
    }
    void sessionDidChange(const TerminalSession&) override { ++sessionChanges; }
    void closeTab(const std::string& tab) override { closed.push_back(tab); }
};

class TerminalTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gtk_init();
        Gtk::init_gtkmm_internals();
        work_ = test::makeTempDir("vantorel-tab");
        window_ = std::make_unique<Gtk::Window>();
        window_->set_default_size(800, 600);
        stack_ = Gtk::make_managed<Gtk::Stack>();
        window_->set_child(*stack_);
        window_->present();
    }
    void TearDown() override {
        TerminalSkinSource::setOverrideForTesting(nullptr);
        window_->destroy();
        window_.reset();
        drainIdle();
        test::removeTree(work_);
    }

    std::shared_ptr<TerminalSession> session(const std::string& name, const std::string& shell,
                                             const std::string& dir) {
        return std::make_shared<TerminalSession>(name, dir, shell, 1);
    }
    StageContainerView* mount(StageContainerView* view, const std::string& name,
                              bool waitForChild = true) {
        stack_->add(*view, name);
        stack_->set_visible_child(name);
        // Text typed before the child exists is lost.
        if (waitForChild) {
            EXPECT_TRUE(waitUntil([&] { return view->terminal()->childPid() > 0; })) << name;
        }
        return view;
    }
    // Types a command and waits for the file it writes last.
    void run(StageContainerView* view, const std::string& command, const std::string& done) {
        view->terminal()->sendText(command + "\n");
        ASSERT_TRUE(waitUntil([&] { return exists(done); })) << command << "\n" << screen(view);
    }

    test::TempHome home_;
    std::string work_;
    std::unique_ptr<Gtk::Window> window_;
    Gtk::Stack* stack_ = nullptr;
    std::shared_ptr<FakeManager> manager_ = std::make_shared<FakeManager>();
};

TEST_F(TerminalTabTest, ShellStartsInItsFolderAndEnvironmentIsOurs) {
    const std::string dir = work_ + "/it's a $dir";
    ::mkdir(dir.c_str(), 0700);
    setenv("CLAUDECODE", "1", 1);
    setenv("CLAUDE_CODE", "1", 1);
    setenv("CLAUDE_CODE_SESSION", "abc", 1);
    setenv("TERM", "dumb", 1);
    auto s = session("Session 1", "/bin/bash", "/nonexistent");
    TerminalHostView host{s, manager_, "tab-a", dir};
    auto* view = mount(host.makeView(), "a");
    unsetenv("CLAUDECODE");
    unsetenv("CLAUDE_CODE");
    unsetenv("CLAUDE_CODE_SESSION");

    run(view,
        "pwd > '" + work_ + "/pwd'; env > '" + work_ + "/env.tmp'; mv '" + work_ + "/env.tmp' '" +
            work_ + "/env'",
        work_ + "/env");
    EXPECT_EQ(slurp(work_ + "/pwd"), dir + "\n");
    const std::string env = "\n" + slurp(work_ + "/env");
    for (const char* gone : {"\nCLAUDECODE=", "\nCLAUDE_CODE=", "\nCLAUDE_CODE_SESSION="})
        EXPECT_EQ(env.find(gone), std::string::npos) << gone;
    EXPECT_NE(env.find("\nTERM=xterm-256color\n"), std::string::npos);
    EXPECT_NE(env.find("\nCOLORTERM=truecolor\n"), std::string::npos);
    EXPECT_NE(env.find("\nLANG=" + ShellEnvironment::preferredLang() + "\n"), std::string::npos);
    EXPECT_NE(env.find("\nHOME=" + home_.path() + "\n"), std::string::npos);

    // The session id names the latest terminal tab of the session.
    TerminalHostView second{s, manager_, "tab-b", std::nullopt};
    auto* other = mount(second.makeView(), "b");
    EXPECT_EQ(TerminalRegistry::shared().terminal("tab-a"), view->terminal());
    EXPECT_EQ(TerminalRegistry::shared().terminal("tab-b"), other->terminal());
    EXPECT_EQ(TerminalRegistry::shared().terminal(s->id), other->terminal());
    for (const char* id : {"tab-a", "tab-b"})
        TerminalRegistry::shared().unregister(id);
    TerminalRegistry::shared().unregister(s->id);
}

// The shell starts in its folder, so even its first directory report names
// that folder: the session never moves to the launch folder or home.
TEST_F(TerminalTabTest, FirstDirectoryReportIsTheTabsOwnFolder) {
    const std::string dir = work_ + "/proj";
    ::mkdir(dir.c_str(), 0700);
    auto s = session("Terminal 9", "/bin/bash", dir);
    auto* view = mount(TerminalHostView{s, manager_, "tab-f", std::nullopt}.makeView(), "f");
    // bash --login reports its directory at every prompt (the system's vte.sh).
    ASSERT_TRUE(waitUntil([&] { return !manager_->tabDirectories.empty(); })) << screen(view);
    run(view, "touch '" + work_ + "/prompted'", work_ + "/prompted");
    drainIdle();
    for (const auto& [tab, reported] : manager_->tabDirectories)
        EXPECT_EQ(reported, dir) << tab;
    EXPECT_EQ(s->workingDirectory, dir);
    TerminalRegistry::shared().unregister("tab-f");
    TerminalRegistry::shared().unregister(s->id);
}

// A folder that is gone: the shell starts at home and says so in one line;
// no "cd: ... No such file or directory".
TEST_F(TerminalTabTest, MissingFolderStartsAtHomeWithANotice) {
    const std::string gone = work_ + "/development";
    auto s = session("Terminal 8", "/bin/bash", gone);
    auto* view = mount(TerminalHostView{s, manager_, "tab-m", std::nullopt}.makeView(), "m");
    run(view, "pwd > '" + work_ + "/pwd'", work_ + "/pwd");
    EXPECT_EQ(slurp(work_ + "/pwd"), home_.path() + "\n");
    // The terminal reads what it was fed on its own timer, so the screen may
    // still be blank when the shell has already run the command: wait for the
    // command's echo, which comes after the notice.
    const std::string notice =
        "Vantorel started this shell in " + home_.path() + ": " + gone + " does not exist.";
    EXPECT_TRUE(waitUntil([&] { return screen(view).find("pwd >") != std::string::npos; }))
        << screen(view);
    const std::string text = screen(view);
    EXPECT_NE(text.find(notice), std::string::npos) << text;
    EXPECT_LT(text.find(notice), text.find("pwd >")) << text;
    EXPECT_EQ(text.find("No such file"), std::string::npos) << text;
    TerminalRegistry::shared().unregister("tab-m");
    TerminalRegistry::shared().unregister(s->id);

    // A shell that never reports its folder (dash) still shows where it
    // really is from the start, not the folder that does not exist.
    auto d = session("Terminal 9", "/bin/sh", gone);
    mount(TerminalHostView{d, manager_, "tab-n", std::nullopt}.makeView(), "n");
    EXPECT_TRUE(waitUntil([&] { return d->workingDirectory == home_.path(); }))
        << d->workingDirectory;
    TerminalRegistry::shared().unregister("tab-n");
    TerminalRegistry::shared().unregister(d->id);
}

TEST_F(TerminalTabTest, TitleAndDirectoryReachTheSessionManager) {
    const std::string sub = work_ + "/sub dir";
    ::mkdir(sub.c_str(), 0700);
    auto s = session("Terminal 1", "/bin/bash", work_);
    auto* view = mount(TerminalHostView{s, manager_, "tab-t", std::nullopt}.makeView(), "t");

    // bash --login reports its directory itself (OSC 7 from the system's vte.sh).
    view->terminal()->sendText("cd '" + sub + "'\n");
    ASSERT_TRUE(waitUntil([&] { return s->workingDirectory == sub; }));
    EXPECT_EQ(manager_->tabDirectories.back(), (std::pair<std::string, std::string>{"tab-t", sub}));

    TerminalRegistry::shared().unregister("tab-t");
    TerminalRegistry::shared().unregister(s->id);

    // dash sets no titles of its own, so the test's titles are the only ones.
    auto d = session("Terminal 2", "/bin/sh", work_);
    auto* dash = mount(TerminalHostView{d, manager_, "tab-u", std::nullopt}.makeView(), "u");
    dash->terminal()->sendText("printf '\\033]0;Claude Code\\007'\n");
    ASSERT_TRUE(waitUntil([&] { return d->name == "Claude Code"; }));
    EXPECT_EQ(manager_->detections.back(), std::make_tuple("tab-u", d->id, true));
    dash->terminal()->sendText("printf '\\033]0;Terminal zsh\\007'\n");
    ASSERT_TRUE(waitUntil([&] { return !std::get<2>(manager_->detections.back()); }));
    EXPECT_EQ(d->name, "Claude Code") << "a renamed session follows titles no more";
    TerminalRegistry::shared().unregister("tab-u");
    TerminalRegistry::shared().unregister(d->id);
}

TEST_F(TerminalTabTest, ShellWithoutDirectoryReportsFallsBackToProc) {
    const std::string sub = work_ + "/dash dir";
    ::mkdir(sub.c_str(), 0700);
    auto s = session("Session 2", "/bin/sh", work_);
    auto* view = mount(TerminalHostView{s, manager_, "tab-d", std::nullopt}.makeView(), "d");
    run(view, "cd '" + sub + "' && touch '" + work_ + "/moved'", work_ + "/moved");
    // The command's own process may still lead the foreground group for a
    // moment after its file appears; ask until the shell is back in front.
    ASSERT_TRUE(waitUntil([&] {
        view->terminal()->reportDirectoryFallback();
        return s->workingDirectory == sub;
    }));
    EXPECT_EQ(view->terminal()->currentDirectory(), sub);
    TerminalRegistry::shared().unregister("tab-d");
    TerminalRegistry::shared().unregister(s->id);
}

// A new tab draws in the skin's terminal font at once, not only after the
// next theme change; a font this machine lacks falls back to monospace.
TEST_F(TerminalTabTest, NewTabsUseTheSkinsTerminalFont) {
    const std::string fonts = work_ + "/fonts";
    test::writeFile(
        fonts + "/VantorelFixtureMono.ttf",
        test::readFile(std::string(VANTOREL_FIXTURES_DIR) + "/fonts/VantorelFixtureMono.ttf"));
    ASSERT_TRUE(SkinFontRegistry::registerFonts(fonts));
    struct Case {
        std::string skinFont;
        std::string shown;
    } cases[] = {
        {"Vantorel Fixture Mono", "Vantorel Fixture Mono"},
        {"No Such Font Anywhere", "Monospace"},
    };
    int n = 0;
    for (const auto& c : cases) {
        TerminalSkinValues skin = TerminalSkinSource::current();
        skin.terminalFontName = c.skinFont;
        TerminalSkinSource::setOverrideForTesting([&] { return skin; });
        auto s = session("Session F", "/bin/bash", work_);
        const std::string tab = "tab-f" + std::to_string(++n);
        auto* view = mount(TerminalHostView{s, manager_, tab, std::nullopt}.makeView(), tab, false);
        const PangoFontDescription* font = vte_terminal_get_font(view->terminal()->terminal());
        ASSERT_TRUE(font);
        EXPECT_EQ(std::string(pango_font_description_get_family(font)), c.shown) << c.skinFont;
        TerminalRegistry::shared().unregister(tab);
        TerminalRegistry::shared().unregister(s->id);
    }
    SkinFontRegistry::unregisterAll();
}

TEST_F(TerminalTabTest, PaletteIsAppliedAndRemembered) {
    TerminalSkinValues skin = TerminalSkinSource::current();
    skin.termAnsi = std::vector<RGBA>(16, RGBA{0, 0, 0, 1});
    (*skin.termAnsi)[1] = {0.5, 0, 1, 1};
    skin.scanlines = true;
    skin.scanlineOpacity = 0.3;
    TerminalSkinSource::setOverrideForTesting([&] { return skin; });

    auto s = session("Session 3", "/bin/bash", work_);
    auto* view = mount(TerminalHostView{s, manager_, "tab-p", std::nullopt}.makeView(), "p");
    EXPECT_TRUE(view->hasScanlineOverlay());
    ASSERT_TRUE(waitUntil([&] { return view->get_width() > 200; }));
    graphene_rect_t bounds;
    ASSERT_TRUE(
        gtk_widget_compute_bounds(view->terminal()->widget(), GTK_WIDGET(view->gobj()), &bounds));
    EXPECT_EQ(bounds.origin.x, StageContainerView::padLeft);
    EXPECT_EQ(bounds.origin.y, StageContainerView::padTop);
    EXPECT_EQ(view->get_width() - bounds.size.width,
              StageContainerView::padLeft + StageContainerView::padRight);

    // A skin without a palette keeps the installed one (VTE would reset it).
    skin.termAnsi.reset();
    skin.scanlines = false;
    NotificationCenter::defaultCenter().post(Notifications::themeChanged);
    EXPECT_FALSE(view->hasScanlineOverlay());

    // Ask the terminal for colour 1 from inside the shell (OSC 4 query).
    const std::string out = work_ + "/color";
    run(view,
        "stty -echo; printf '\\033]4;1;?\\007'; IFS= read -rs -d $'\\a' r; printf '%s' \"${r#*]}\" "
        "> '" +
            out + ".tmp'; mv '" + out + ".tmp' '" + out + "'",
        out);
    EXPECT_EQ(slurp(out), "4;1;rgb:7fff/0000/ffff");
    TerminalRegistry::shared().unregister("tab-p");
    TerminalRegistry::shared().unregister(s->id);
}

TEST_F(TerminalTabTest, ClaudeCodeTabRunsClaudeAndClosesWhenItEnds) {
    // A fake claude first on PATH. It sets a title, then one without the
    // word while it still runs, then ends.
    test::putClaudeOnLoginPath(home_.path(), work_ + "/bin",
                               "#!/bin/sh\n"
                               "printf '\\033]0;Claude Code\\007'\n"
                               "read a\n"
                               "printf '\\033]0;thinking\\007'\n"
                               "read b\n");
    const std::string dir = work_ + "/proj";
    ::mkdir(dir.c_str(), 0700);

    auto s = session("Session 4", "/bin/bash", "/nonexistent");
    ClaudeCodeView tab{s, "tab-c", manager_, dir};
    auto* view = mount(tab.makeView(), "c");
    EXPECT_EQ(TerminalRegistry::shared().terminal("tab-c"), view->terminal());
    EXPECT_EQ(TerminalRegistry::shared().terminal(s->id), nullptr);

    ASSERT_TRUE(waitUntil([&] { return windowTitle(view) == "Claude Code"; }));
    EXPECT_EQ(view->terminal()->currentDirectory(), dir);
    view->terminal()->sendText("\n");
    ASSERT_TRUE(waitUntil([&] { return windowTitle(view) == "thinking"; }));
    drainIdle();
    EXPECT_TRUE(manager_->closed.empty()) << "claude still runs in the foreground";

    view->terminal()->sendText("\n");
    ASSERT_TRUE(waitUntil([&] { return !manager_->closed.empty(); }));
    EXPECT_EQ(manager_->closed.front(), "tab-c");
    EXPECT_EQ(s->name, "Session 4");
    TerminalRegistry::shared().unregister("tab-c");
}

TEST_F(TerminalTabTest, HiddenTabsKeepRunningAndOnlyVisibleOnesTakeFocus) {
    auto s = session("Session 5", "/bin/bash", work_);
    auto* a = mount(TerminalHostView{s, manager_, "tab-1", std::nullopt}.makeView(), "1");
    auto* b = mount(TerminalHostView{s, manager_, "tab-2", std::nullopt}.makeView(), "2");
    stack_->set_visible_child("1");
    run(b, "echo hidden > '" + work_ + "/b'", work_ + "/b");
    stack_->set_visible_child("2");
    run(a, "echo hidden > '" + work_ + "/a'", work_ + "/a");

    a->terminal()->focus();
    EXPECT_NE(window_->gobj() ? gtk_window_get_focus(window_->gobj()) : nullptr,
              a->terminal()->widget());
    b->terminal()->focus();
    EXPECT_EQ(gtk_window_get_focus(window_->gobj()), b->terminal()->widget());
    for (const char* id : {"tab-1", "tab-2"})
        TerminalRegistry::shared().unregister(id);
    TerminalRegistry::shared().unregister(s->id);
}

// A tab that prints while it is off screen (another tab in front, the
// window hidden or minimised) lets the application sleep once the output is
// read: VTE would otherwise wake the main loop every 30 ms or more for good,
// waiting to draw a terminal nobody sees. Shown again, the tab shows what it
// printed and takes typing as before.
TEST_F(TerminalTabTest, TabThatPrintsOffScreenLetsTheApplicationSleep) {
    const std::string xid = test::xWindowOf(*window_);
    struct OffScreen {
        const char* what;
        std::function<void()> hide;
        std::function<void()> show;
    };
    const OffScreen ways[] = {
        {"another tab in front", [&] { stack_->set_visible_child("front"); },
         [&] { stack_->set_visible_child("back"); }},
        {"window hidden", [&] { window_->set_visible(false); }, [&] { window_->present(); }},
        // Minimised by the desktop, the widgets stay mapped.
        {"window minimised", [&] { ASSERT_TRUE(test::minimiseByTheDesktop(xid)); },
         [&] { ASSERT_TRUE(test::restoreByTheDesktop(xid)); }},
    };
    auto s = session("Session 6", "/bin/bash", work_);
    mount(TerminalHostView{s, manager_, "tab-front", std::nullopt}.makeView(), "front");
    auto* back = mount(TerminalHostView{s, manager_, "tab-back", std::nullopt}.makeView(), "back");
    run(back, "true > '" + work_ + "/ready'", work_ + "/ready");
    int round = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        const std::string word = "printed-while-away-" + std::to_string(++round);
        const std::string done = work_ + "/" + word;
        // The output comes once the tab is off screen.
        back->terminal()->sendText("sleep 0.5; for i in 1 2 3; do echo " + word +
                                   "; done; true > '" + done + "'\n");
        way.hide();
        ASSERT_TRUE(waitUntil([&] {
            return exists(done) && screen(back).find(word + "\n" + word) != std::string::npos;
        })) << screen(back);
        // Left alone now, nothing needs the application. The terminal's
        // redraw timer would wake it thirty times in every second for good;
        // the prompt's last output, X and the shell may still wake it a
        // handful of times in one of them. So the quietest of a few seconds
        // counts, against half the timer's rate.
        drainIdle();
        long quietest = std::numeric_limits<long>::max();
        for (int second = 0; second < kQuietSeconds; ++second)
            quietest = std::min(quietest, test::wakeupsDuring(*window_, 1000ms).loop);
        EXPECT_LT(quietest, kRedrawTimerWakeupsPerSecond / 2);

        way.show();
        ASSERT_TRUE(waitUntil([&] { return gtk_widget_get_mapped(back->terminal()->widget()); }));
        EXPECT_NE(screen(back).find(word), std::string::npos);
        run(back, "true > '" + done + "-typed'", done + "-typed");
    }
    for (const char* id : {"tab-front", "tab-back"})
        TerminalRegistry::shared().unregister(id);
    TerminalRegistry::shared().unregister(s->id);
}

TEST_F(TerminalTabTest, ShellThatCannotStartIsLoggedAndShown) {
    test::LogCapture log;
    const std::string shell = work_ + "/broken-shell";
    test::writeFile(shell, "#!/nonexistent/interpreter\n");
    ::chmod(shell.c_str(), 0755);
    auto s = session("Session 6", shell, work_);
    auto* view = mount(TerminalHostView{s, manager_, "tab-x", std::nullopt}.makeView(), "x", false);
    ASSERT_TRUE(waitUntil([&] { return !log.messages().empty(); }));
    EXPECT_EQ(log.messages().front().rfind("Failed to start shell " + shell, 0), 0u);
    EXPECT_TRUE(waitUntil([&] {
        return screen(view).find("could not start") != std::string::npos;
    })) << screen(view);
    TerminalRegistry::shared().unregister("tab-x");
    TerminalRegistry::shared().unregister(s->id);
}

} // namespace
} // namespace vantorel
