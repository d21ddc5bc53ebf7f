// The main window as the application builds it (menu bar, key table, sheets),
// driven through the X server with real key presses and pointer clicks; the
// effects are read back from the terminals' text, the clipboard, the tabs
// and the user defaults.
#include "app/AppMenu.h"
#include "app/MainWindow.h"
#include "app/MainWindowActions.h"
#include "app/WindowCommands.h"
#include "core/SessionManagerWorkspace.h"
#include "core/SessionStore.h"
#include "core/help/HelpContent.h"
#include "core/panels/CheatSheet.h"
#include "core/shell/QuitConfirmation.h"
#include "platform/WindowFrame.h"
#include "support/AppProcess.h"
#include "support/DesktopDriver.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/FocusReturn.h"
#include "ui/MenuKeyLabels.h"
#include "ui/tabbar/TabBar.h"
#include "ui/terminal/VteTerminalView.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <vte/vte.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

// From GDK's X11 backend; its header pulls in Xlib macros that break gtest.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

template <typename Pred> bool runUntil(Pred pred, std::chrono::milliseconds patience = 30s) {
    return test::runMainLoopUntil(pred, patience);
}

void drain() {
    test::drainMainLoop();
}

// Runs a command while the main loop keeps going: xdotool waits for the
// focus to move, and the window must answer the X server meanwhile.
void runCommand(const std::string& command) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        test::capture(command);
        done = true;
    });
    runUntil([&] { return done.load(); });
    worker.join();
    drain();
}

std::string clipboardText() {
    GdkClipboard* clipboard = gdk_display_get_clipboard(gdk_display_get_default());
    std::optional<std::string> text;
    gdk_clipboard_read_text_async(
        clipboard, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            char* value = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            *static_cast<std::optional<std::string>*>(data) = value ? value : "";
            g_free(value);
        },
        &text);
    runUntil([&] { return text.has_value(); }, 5s);
    return text.value_or("");
}

void setClipboard(const std::string& text) {
    gdk_clipboard_set_text(gdk_display_get_clipboard(gdk_display_get_default()), text.c_str());
    drain();
}

std::string screen(VteTerminalView& view) {
    char* text = vte_terminal_get_text(view.terminal(), nullptr, nullptr, nullptr);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The last line of the text that is not blank, without trailing blanks.
std::string lastLine(const std::string& text) {
    const auto end = text.find_last_not_of(" \n");
    if (end == std::string::npos)
        return {};
    const auto begin = text.rfind('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

bool fileHolds(const std::string& path, const std::string& text) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    auto data = test::readFile(path);
    while (!data.empty() && data.back() == '\n')
        data.pop_back();
    return data == text;
}

bool hasFile(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// One application for the whole suite, as the executable builds it; each
// test gets a fresh window, store and home.
class DesktopWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app_ = Gtk::Application::create("dev.vantorel.desktoptest",
                                        Gio::Application::Flags::NON_UNIQUE);
        app_->register_application();
        AppMenu::install(*app_, actions_, [](MenuCommands::WindowCommand command) {
            if (!current_)
                return;
            if (command == MenuCommands::WindowCommand::quit)
                current_->close();
            else
                current_->perform(command);
        });
    }
    static void TearDownTestSuite() { app_.reset(); }

    void SetUp() override {
        // The acknowledgement sheet would hold the keyboard until accepted.
        test::writeFile(home_.file(".local/share/dev.vantorel/user-defaults.ini"),
                        "[Defaults]\nalphaDisclaimerAccepted=true\n");
        openWindow();
    }

    void openWindow() {
        store_ = SessionStore::openInMemory();
        window_ = new MainWindow(actions_, *store_);
        window_->set_show_menubar(true);
        app_->add_window(*window_);
        auto& shell = window_->shell();
        workspace_ = std::make_unique<SessionManagerWorkspace>(shell.sessionManager());
        windowActions_ =
            std::make_unique<MainWindowActions>(*window_, actions_, *workspace_, shell.state());
        windowActions_->presenter().setFocusTerminal([&shell] { shell.focusActiveTerminal(); });
        window_->setCloseQuestion([this](int running, std::function<void()> close) {
            windowActions_->presenter().presentCloseWindowConfirm(running, std::move(close));
        });
        closed_ = false;
        window_->signal_hide().connect([this] { closed_ = true; });
        current_ = window_;
        window_->present();
        MenuKeyLabels::follow(GTK_WIDGET(window_->gobj()),
                              [w = window_] { FocusReturn::request(*w); });
        windowActions_->windowAppeared();
        ASSERT_TRUE(runUntil([&] {
            auto view = terminal();
            return view && view->childRunning() &&
                   gtk_window_get_focus(GTK_WINDOW(window_->gobj())) == view->widget();
        })) << "the first session's shell never started or took the keyboard";
        xid_ = std::to_string(
            gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window_->gobj()))));
    }

    void closeWindow() {
        current_ = nullptr;
        windowActions_.reset();
        if (window_ && !closed_)
            window_->destroy();
        drain();
        delete window_;
        window_ = nullptr;
        workspace_.reset();
        drain();
    }

    void TearDown() override { closeWindow(); }

    std::shared_ptr<VteTerminalView> terminal() {
        return std::dynamic_pointer_cast<VteTerminalView>(window_->shell().activeTerminal());
    }

    // Real key presses through the X server, to whatever has the focus.
    void press(const std::string& keys) {
        runCommand("xdotool windowfocus --sync " + xid_ + " key --clearmodifiers " + keys);
    }
    void type(const std::string& text) {
        runCommand("xdotool windowfocus --sync " + xid_ + " type --delay 2 " +
                   test::shellWord(text));
    }
    // A line typed into the focused terminal; waits until its file appears.
    void runLine(const std::string& line, const std::string& file) {
        type(line);
        press("Return");
        ASSERT_TRUE(runUntil([&] { return hasFile(file); }))
            << line << "\n"
            << (terminal() ? screen(*terminal()) : "");
    }
    // A click in the middle of the widget, by X pointer events on the
    // surface that shows it (a popover has its own).
    void click(GtkWidget* widget, int button) {
        GtkNative* native = gtk_widget_get_native(widget);
        graphene_point_t at{};
        const graphene_point_t middle{gtk_widget_get_width(widget) / 2.0f,
                                      gtk_widget_get_height(widget) / 2.0f};
        ASSERT_TRUE(gtk_widget_compute_point(widget, GTK_WIDGET(native), &middle, &at));
        double dx = 0, dy = 0;
        gtk_native_get_surface_transform(native, &dx, &dy);
        const auto xid = gdk_x11_surface_get_xid(gtk_native_get_surface(native));
        runCommand("xdotool mousemove --window " + std::to_string(xid) + " " +
                   std::to_string(static_cast<int>(at.x + dx)) + " " +
                   std::to_string(static_cast<int>(at.y + dy)) + " click " +
                   std::to_string(button));
    }
    void clickTerminal(int button) { click(terminal()->widget(), button); }
    // The visible menu item titled so under root, or null.
    static GtkWidget* menuItem(GtkWidget* root, const std::string& title) {
        static const GType itemType = g_type_from_name("GtkModelButton");
        if (G_TYPE_CHECK_INSTANCE_TYPE(root, itemType) && gtk_widget_is_drawable(root)) {
            gchar* text = nullptr;
            g_object_get(root, "text", &text, nullptr);
            const bool hit = text && title == text;
            g_free(text);
            if (hit)
                return root;
        }
        for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
            if (GtkWidget* hit = menuItem(c, title))
                return hit;
        return nullptr;
    }
    // The window's keyboard focus: without a window manager under Xvfb no
    // one hands the X focus back to the window when a sheet closes.
    bool terminalFocused() {
        auto view = terminal();
        return view && gtk_window_get_focus(GTK_WINDOW(window_->gobj())) == view->widget();
    }
    // The tab bar's + button as the strip shows it now.
    Gtk::MenuButton* addMenuButton() {
        Gtk::MenuButton* add = nullptr;
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (auto* button = dynamic_cast<Gtk::MenuButton*>(&w);
                button && w.has_css_class("vr-add-menu") && w.get_mapped())
                add = button;
        });
        return add;
    }
    // The visible windows of this process with the title.
    Gtk::Window* windowTitled(const std::string& title) {
        for (auto* w : Gtk::Window::list_toplevels())
            if (w->get_visible() && w->get_title() == Glib::ustring(title))
                return w;
        return nullptr;
    }
    // The menu item rows of the menu bar menus now built: title and key.
    std::map<std::string, std::string> menuKeyLabels() {
        std::map<std::string, std::string> labels;
        const GType itemType = g_type_from_name("GtkModelButton");
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
            if (G_TYPE_CHECK_INSTANCE_TYPE(w, itemType)) {
                gchar* text = nullptr;
                g_object_get(w, "text", &text, nullptr);
                for (GtkWidget* c = gtk_widget_get_first_child(w); c;
                     c = gtk_widget_get_next_sibling(c))
                    if (GTK_IS_LABEL(c) && std::string(gtk_widget_get_css_name(c)) == "accelerator")
                        labels[text ? text : ""] = gtk_label_get_label(GTK_LABEL(c));
                g_free(text);
            }
            for (GtkWidget* c = gtk_widget_get_first_child(w); c;
                 c = gtk_widget_get_next_sibling(c))
                walk(c);
        };
        walk(GTK_WIDGET(window_->gobj()));
        return labels;
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    static inline AppActions actions_;
    static inline MainWindow* current_ = nullptr;
    test::TempHome home_;
    std::unique_ptr<SessionStore> store_;
    MainWindow* window_ = nullptr;
    bool closed_ = false;
    std::unique_ptr<SessionManagerWorkspace> workspace_;
    std::unique_ptr<MainWindowActions> windowActions_;
    std::string xid_;
};

} // namespace

// Copy a command's output in one session, paste it into another: the
// right-click menu's Select All, Ctrl+Shift+C, Ctrl+Shift+V and Shift+Insert;
// Ctrl+Shift+C without a selection sends nothing to the shell.
TEST_F(DesktopWindow, CopyAndPasteBetweenSessionsWithKeysAndTheRightClickMenu) {
    const std::string out = home_.path();
    EXPECT_EQ(vte_terminal_get_scrollback_lines(terminal()->terminal()), 10000);
    runLine("clear; echo COPY''ME; touch " + out + "/shown", out + "/shown");
    ASSERT_TRUE(runUntil([&] { return screen(*terminal()).find("COPYME") != std::string::npos; }));

    clickTerminal(3);
    GtkWidget* selectAll = nullptr;
    ASSERT_TRUE(runUntil([&] {
        return (selectAll = menuItem(terminal()->widget(), "Select All")) != nullptr;
    })) << "no right-click menu";
    click(selectAll, 1);
    ASSERT_TRUE(runUntil([&] { return terminal()->hasSelection(); })) << "Select All";
    ASSERT_TRUE(runUntil([&] { return terminalFocused(); })) << "the menu kept the keyboard";
    press("ctrl+shift+c");
    ASSERT_TRUE(runUntil([&] { return clipboardText().find("COPYME") != std::string::npos; }))
        << "clipboard: " << clipboardText();

    // No selection: Ctrl+Shift+C must not interrupt the half-typed line.
    clickTerminal(1);
    ASSERT_TRUE(runUntil([&] { return !terminal()->hasSelection(); }));
    type("echo kept");
    press("ctrl+shift+c");
    runLine(" > " + out + "/kept", out + "/kept");
    EXPECT_TRUE(runUntil([&] { return fileHolds(out + "/kept", "kept"); }));

    // Another session: what was copied is pasted with Ctrl+Shift+V.
    auto* first = terminal().get();
    press("ctrl+shift+t");
    ASSERT_TRUE(runUntil([&] {
        return terminal() && terminal().get() != first && terminal()->childRunning() &&
               terminalFocused();
    })) << "Ctrl+Shift+T opened no session with a shell";
    setClipboard("echo pasted > " + out + "/pasted");
    press("ctrl+shift+v");
    press("Return");
    EXPECT_TRUE(runUntil([&] { return fileHolds(out + "/pasted", "pasted"); }))
        << screen(*terminal());
    setClipboard("echo inserted > " + out + "/inserted");
    press("shift+Insert");
    press("Return");
    EXPECT_TRUE(runUntil([&] { return fileHolds(out + "/inserted", "inserted"); }))
        << screen(*terminal());
}

// File > Open File... through the real chooser: Ctrl+Shift+O, the path typed
// into the chooser, Return; the file opens as a tab of the active session.
// Closing the chooser gives the keyboard back to the new tab.
TEST_F(DesktopWindow, OpenFileKeyOpensTheChosenFileAsATab) {
    const std::string file = home_.path() + "/notes.md";
    test::writeFile(file, "# Notes\n");
    auto& manager = window_->shell().sessionManager();
    const auto session = manager.activeSession();
    press("ctrl+shift+o");
    Gtk::Window* chooser = nullptr;
    ASSERT_TRUE(runUntil([&] { return (chooser = windowTitled("Open File")) != nullptr; }));
    const auto chooserId = std::to_string(
        gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(chooser->gobj()))));
    runCommand("xdotool windowfocus --sync " + chooserId + " type --delay 5 " +
               test::shellWord(file));
    runUntil([] { return false; }, 500ms); // the location entry completes as it goes
    runCommand("xdotool windowfocus --sync " + chooserId + " key Return");
    ASSERT_TRUE(runUntil([&] {
        const auto tab = manager.activeTab(*session);
        return tab && tab->kind.filePath == file;
    })) << "the chosen file opened no tab";
    EXPECT_EQ(manager.activeTab(*session)->kind.filename, "notes.md");
    EXPECT_FALSE(windowTitled("Open File"));
}

// The busy-tab question: an idle shell closes without one; a running
// command asks "Close Window?" with the count, Cancel keeps everything,
// Close Window closes. The window's size comes back on the next start.
TEST_F(DesktopWindow, ClosingAsksWhileCommandsRunAndTheSizeIsKept) {
    // Resized as the user would, through the X server.
    runCommand("xdotool windowsize --sync " + xid_ + " 1234 777");
    ASSERT_TRUE(runUntil([&] { return window_->get_width() > 1200; })) << window_->get_width();
    const int width = window_->get_width(), height = window_->get_height();
    runLine("sleep 60 & touch " + home_.path() + "/idle", home_.path() + "/idle");
    ASSERT_TRUE(runUntil([&] { return !terminal()->runsCommand(); }));
    EXPECT_EQ(WindowCommands::runningTabCount(window_->shell()), 0) << "a background job is idle";

    type("sleep 60");
    press("Return");
    // The title row names the foreground program.
    EXPECT_TRUE(runUntil([&] { return terminal()->foregroundProgram() == "sleep"; }));
    EXPECT_TRUE(terminal()->runsCommand());
    press("ctrl+shift+q");
    Gtk::Window* question = nullptr;
    ASSERT_TRUE(runUntil([&] { return (question = windowTitled(QuitConfirmation::kTitle)); }));
    const auto texts = test::labelTexts(*question);
    EXPECT_NE(std::find(texts.begin(), texts.end(), QuitConfirmation::message(1)), texts.end());
    const auto questionId = std::to_string(
        gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(question->gobj()))));
    runCommand("xdotool windowfocus --sync " + questionId + " key Escape");
    ASSERT_TRUE(runUntil([&] { return !windowTitled(QuitConfirmation::kTitle); }));
    EXPECT_FALSE(closed_) << "Cancel keeps the window";
    EXPECT_TRUE(runUntil([&] { return terminalFocused(); })) << "the keyboard went nowhere";

    press("ctrl+shift+q");
    ASSERT_TRUE(runUntil([&] { return (question = windowTitled(QuitConfirmation::kTitle)); }));
    auto* closeButton = test::buttonLabelled(*question, QuitConfirmation::kButton);
    ASSERT_TRUE(closeButton);
    ASSERT_TRUE(runUntil([&] { return closeButton->get_mapped(); }));
    click(GTK_WIDGET(closeButton->gobj()), 1);
    ASSERT_TRUE(runUntil([&] { return closed_; })) << "Close Window did not close it";
    const auto frame = WindowFrame::load(1, 1);
    ASSERT_TRUE(frame) << "the size was not stored";
    EXPECT_FALSE(frame->maximized);
    closeWindow();

    openWindow();
    EXPECT_TRUE(runUntil([&] { return window_->get_width() == width; }, 5s))
        << window_->get_width() << " instead of " << width;
    EXPECT_EQ(window_->get_height(), height);
}

// Every application key the menus, the help sheet and the cheat sheet show,
// pressed in the window, does what they say; menus write the keys as the
// sheets do; after a menu or a sheet the keyboard is back in the terminal.
TEST_F(DesktopWindow, EveryShownKeyDoesWhatTheMenusAndSheetsSay) {
    auto& shell = window_->shell();
    auto& manager = shell.sessionManager();
    const std::string out = home_.path();

    const auto labels = menuKeyLabels();
    for (const auto& command : MenuCommands::all()) {
        if (!command.accelerator.empty()) {
            EXPECT_EQ(labels.count(command.title) ? labels.at(command.title) : "",
                      MenuCommands::keyText(command.accelerator))
                << command.title;
        }
    }

    // F10 opens the menu bar; Escape twice leaves it, and typing reaches
    // the shell again.
    press("F10");
    ASSERT_TRUE(runUntil([&] { return !terminalFocused(); })) << "F10 opened no menu";
    press("Escape Escape");
    ASSERT_TRUE(runUntil([&] { return terminalFocused(); })) << "the menu kept the keyboard";

    // The tab bar's + menu, opened with the pointer and left with Escape.
    ASSERT_TRUE(runUntil([&] { return addMenuButton() != nullptr; }));
    click(GTK_WIDGET(addMenuButton()->gobj()), 1);
    ASSERT_TRUE(runUntil([&] {
        auto* add = addMenuButton();
        return add && add->get_popover()->get_visible();
    })) << "no + menu";
    press("Escape");
    ASSERT_TRUE(runUntil([&] { return terminalFocused(); })) << "the + menu kept the keyboard";

    runLine("echo MARK''ER; touch " + out + "/marker", out + "/marker");
    ASSERT_TRUE(runUntil([&] { return screen(*terminal()).find("MARKER") != std::string::npos; }));

    // Clear Screen empties screen and scrollback; the shell draws its prompt.
    press("ctrl+shift+k");
    ASSERT_TRUE(runUntil([&] { return screen(*terminal()).find("MARKER") == std::string::npos; }));
    // The shell answers the redraw key by drawing its prompt on the empty
    // screen; the scrollback is looked at once that answer is in.
    std::string prompt;
    ASSERT_TRUE(runUntil([&] { return !(prompt = lastLine(screen(*terminal()))).empty(); }))
        << "the shell drew no prompt after Clear Screen";
    GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(terminal()->terminal()));
    EXPECT_TRUE(runUntil([&] {
        return gtk_adjustment_get_upper(scroll) <= gtk_adjustment_get_page_size(scroll) + 1;
    })) << "the scrollback kept its lines";
    runLine("touch " + out + "/after-clear", out + "/after-clear");

    // Select All; Ctrl+C interrupts a command. Output changing the selected
    // text drops a selection, so the shell's next prompt must be drawn first.
    ASSERT_TRUE(runUntil([&] { return lastLine(screen(*terminal())) == prompt; }))
        << screen(*terminal());
    press("ctrl+shift+a");
    EXPECT_TRUE(runUntil([&] { return terminal()->hasSelection(); }));
    type("sleep 60");
    press("Return");
    ASSERT_TRUE(runUntil([&] { return terminal()->foregroundProgram() == "sleep"; }));
    TabBar* bar = nullptr;
    test::walk(*window_, [&](Gtk::Widget& w) {
        if (auto* b = dynamic_cast<TabBar*>(&w))
            bar = b;
    });
    ASSERT_TRUE(bar);
    EXPECT_TRUE(runUntil([&] { return bar->title().labelText() == "sleep"; }))
        << "the title row says " << bar->title().labelText();
    press("ctrl+c");
    EXPECT_TRUE(runUntil([&] { return !terminal()->runsCommand(); })) << "Ctrl+C";
    const std::string shellName = fs::path(manager.activeSession()->shellPath).filename();
    EXPECT_TRUE(runUntil([&] { return bar->title().labelText() == shellName; }))
        << "the title row says " << bar->title().labelText();

    // The Claude Code keys type into Claude Code only: a stand-in named
    // claude records what it reads, and says so in the terminal's title.
    test::writeFile(out + "/bin/claude",
                    "#!/bin/bash\nprintf '\\033]0;claude\\007'\n"
                    "while IFS= read -r -n 1 c; do printf %s \"$c\" >> \"$HOME/claude-read\"; "
                    "done\n");
    ::chmod((out + "/bin/claude").c_str(), 0755);
    press("ctrl+shift+p"); // a shell: nothing typed
    type(out + "/bin/claude");
    press("Return");
    ASSERT_TRUE(runUntil([&] { return terminal()->foregroundProgram() == "claude"; }));
    press("ctrl+shift+p");
    press("ctrl+shift+alt+k");
    EXPECT_TRUE(runUntil([&] { return fileHolds(out + "/claude-read", "//skills"); }))
        << (hasFile(out + "/claude-read") ? test::readFile(out + "/claude-read") : "nothing");
    ASSERT_TRUE(runUntil([&] { return shell.activeTabState().isClaudeCodeTabActive; }));
    const bool collapsed = shell.state().infoPanelCollapsed();
    press("ctrl+shift+l");
    EXPECT_TRUE(runUntil([&] { return shell.state().infoPanelCollapsed() != collapsed; }))
        << "Activity Log";
    press("ctrl+c");
    ASSERT_TRUE(runUntil([&] { return !terminal()->runsCommand(); }));

    // Sheets and questions; each gives the keyboard back when it closes.
    const std::pair<const char*, const char*> sheets[] = {
        {"F1", HelpContent::kTitle},
        {"ctrl+shift+w", "Close Session?"},
        {"ctrl+shift+alt+w", "Close All Sessions?"},
    };
    for (const auto& [keys, title] : sheets) {
        press(keys);
        Gtk::Window* sheet = nullptr;
        ASSERT_TRUE(runUntil([&, t = title] { return (sheet = windowTitled(t)); })) << keys;
        const auto id = std::to_string(
            gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(sheet->gobj()))));
        runCommand("xdotool windowfocus --sync " + id + " key Escape");
        ASSERT_TRUE(runUntil([&, t = title] { return !windowTitled(t); })) << title;
        EXPECT_TRUE(runUntil([&] { return terminalFocused(); })) << "after " << title;
    }

    // Sessions: a new one, then Alt+1 and Alt+2 switch; Save All Sessions
    // stores them.
    press("ctrl+shift+t");
    ASSERT_TRUE(runUntil([&] { return manager.sessions().size() == 2; }));
    const auto first = manager.sessions()[0], second = manager.sessions()[1];
    press("alt+1");
    EXPECT_TRUE(runUntil([&] { return manager.activeSession()->id == first->id; })) << "Alt+1";
    press("alt+2");
    EXPECT_TRUE(runUntil([&] { return manager.activeSession()->id == second->id; })) << "Alt+2";
    press("ctrl+shift+alt+s");
    EXPECT_TRUE(runUntil([&] {
        auto stored = store_->fetchAll();
        return stored && stored->size() == 2;
    }));

    // Ctrl+, opens config.json in the editor.
    press("ctrl+comma");
    EXPECT_TRUE(runUntil([&] {
        const auto tab = manager.activeTab(*manager.activeSession());
        return tab && tab->kind.filename == "config.json";
    })) << "Ctrl+,";
    // The editor takes the keyboard, as a terminal does.
    EXPECT_TRUE(runUntil([&] {
        auto* view = shell.stage().viewFor(manager.activeTab(*manager.activeSession())->id);
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_->gobj()));
        return view && focus && GTK_IS_TEXT_VIEW(focus) &&
               gtk_widget_is_ancestor(focus, GTK_WIDGET(view->gobj()));
    })) << "the config.json editor did not get the keyboard";

    // Ctrl+D ends the shell of a terminal.
    press("alt+1");
    ASSERT_TRUE(runUntil([&] { return terminalFocused(); }));
    auto view = terminal();
    press("ctrl+d");
    EXPECT_TRUE(runUntil([&] { return !view->childRunning(); })) << "Ctrl+D";
}
