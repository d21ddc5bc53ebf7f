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
#include "core/UserNotices.h"
#include "core/help/HelpContent.h"
#include "core/panels/CheatSheet.h"
#include "core/shell/QuitConfirmation.h"
#include "core/shell/ShellLayout.h"
#include "platform/SupportPaths.h"
#include "platform/WindowFrame.h"
#include "support/AppProcess.h"
#include "support/BusyCores.h"
#include "support/DesktopDriver.h"
#include "support/FaultyDisk.h"
#include "support/GtkWarnings.h"
#include "support/LoginPathClaude.h"
#include "support/Peers.h"
#include "support/PointerDriver.h"
#include "support/StoreFiles.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/FocusReturn.h"
#include "ui/MenuKeyLabels.h"
#include "ui/editor/MarkdownEditorWrapper.h"
#include "ui/sheets/AlertSheet.h"
#include "ui/tabbar/TabBar.h"
#include "ui/tabbar/TabPill.h"
#include "ui/terminal/VteTerminalView.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/textview.h>
#include <vte/vte.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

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

// What a prompt line holds after these keys, edited as Claude Code does:
// Ctrl+U deletes back to the line's start; Ctrl+E, Escape and line ends
// change no text.
std::string promptLine(const std::string& keys) {
    std::string line;
    for (char c : keys) {
        if (c == '\x15')
            line.clear();
        else if (static_cast<unsigned char>(c) >= 0x20)
            line += c;
    }
    return line;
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
        // As the executable is named: GTK's recent-files list wants a name.
        if (!g_get_prgname())
            g_set_prgname("vantorel");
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

    // With the given store, else one in memory.
    void openWindow(std::unique_ptr<SessionStore> store = nullptr) {
        store_ = store ? std::move(store) : SessionStore::openInMemory();
        window_ = new MainWindow(actions_, *store_);
        window_->set_show_menubar(true);
        app_->add_window(*window_);
        auto& shell = window_->shell();
        workspace_ = std::make_unique<SessionManagerWorkspace>(shell.sessionManager());
        windowActions_ =
            std::make_unique<MainWindowActions>(*window_, actions_, *workspace_, shell.state());
        windowActions_->presenter().setFocusTerminal([&shell] { shell.focusActiveTerminal(); });
        window_->setCloseQuestion(
            {[this](int running, int unsaved, std::function<void(bool)> answered) {
                 windowActions_->presenter().presentCloseWindowConfirm(running, unsaved,
                                                                       std::move(answered));
             },
             [this] { windowActions_->presenter().dismissCloseWindowConfirm(); }});
        window_->setSessionsQuestion(
            {[this](const QuitConfirmation::Loss& loss, std::function<void(bool)> answered) {
                 windowActions_->presenter().presentUnsavedSessionsConfirm(loss,
                                                                           std::move(answered));
             },
             [this] { windowActions_->presenter().dismissUnsavedSessionsConfirm(); }});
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
        return test::visibleMenuItem(root, title);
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

    SessionManager& manager() { return window_->shell().sessionManager(); }
    void pressIn(Gtk::Window& window, const std::string& keys) {
        runCommand("xdotool windowfocus --sync " + test::xWindowOf(window) +
                   " key --clearmodifiers " + keys);
    }
    // Opens a menu of the menu bar with the pointer and clicks its item.
    void chooseMenuItem(const std::string& menu, const std::string& item) {
        GtkWidget* entry = openMenu(menu, item);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(test::clickOn(*Glib::wrap(entry)));
    }
    // Opens a menu of the menu bar with the pointer; its item as drawn.
    GtkWidget* openMenu(const std::string& menu, const std::string& item) {
        GtkWidget* title = nullptr;
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (auto* label = dynamic_cast<Gtk::Label*>(&w);
                label && label->get_mapped() && label->get_text().raw() == menu && !title)
                for (auto* p = w.get_parent(); p; p = p->get_parent())
                    if (std::string(gtk_widget_get_css_name(p->gobj())) == "item") {
                        title = p->gobj();
                        break;
                    }
        });
        EXPECT_TRUE(title) << "no menu " << menu;
        if (!title || !test::clickOn(*Glib::wrap(title)))
            return nullptr;
        GtkWidget* entry = nullptr;
        EXPECT_TRUE(runUntil([&] {
            return (entry = test::visibleMenuItem(GTK_WIDGET(window_->gobj()), item)) != nullptr;
        })) << "no item "
            << item;
        return entry;
    }
    // Clicks the widget in its own window, raised first: there is no window
    // manager under Xvfb to keep a transient window above its parent.
    void clickIn(Gtk::Window& window, Gtk::Widget& widget, int button = 1) {
        ASSERT_TRUE(runUntil([&] { return widget.get_mapped() && widget.get_width() > 0; }));
        runCommand("xdotool windowraise " + test::xWindowOf(window));
        ASSERT_TRUE(test::clickOn(widget, button));
    }
    // Ctrl+Shift+Alt+W and the question's "Close All", as a person closes
    // every session.
    void closeAllSessions() {
        press("ctrl+shift+alt+w");
        Gtk::Window* question = nullptr;
        ASSERT_TRUE(runUntil([&] { return (question = windowTitled("Close All Sessions?")); }));
        auto* closeAll = test::buttonLabelled(*question, "Close All");
        ASSERT_TRUE(closeAll);
        clickIn(*question, *closeAll);
        ASSERT_TRUE(runUntil([&] { return manager().sessions().empty(); }));
        ASSERT_TRUE(runUntil([&] { return !windowTitled("Close All Sessions?"); }));
    }
    // The active tab of the only session, once there is one.
    std::optional<SessionTab> soleSessionTab() {
        if (manager().sessions().size() != 1 || !manager().activeSession())
            return std::nullopt;
        return manager().activeTab(*manager().activeSession());
    }
    Gtk::Widget* widgetWithClass(const std::string& cssClass) {
        Gtk::Widget* found = nullptr;
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (!found && w.get_mapped() && w.has_css_class(cssClass))
                found = &w;
        });
        return found;
    }
    TabBar* tabBar() {
        TabBar* found = nullptr;
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (auto* bar = dynamic_cast<TabBar*>(&w))
                found = bar;
        });
        return found;
    }
    // Ctrl+Shift+O, the path typed into the chooser, Return.
    void openWithChooser(const std::string& path) {
        press("ctrl+shift+o");
        Gtk::Window* chooser = nullptr;
        ASSERT_TRUE(runUntil([&] { return (chooser = windowTitled("Open File")) != nullptr; }))
            << "no chooser; windows: " << [] {
                   std::string titles;
                   for (auto* w : Gtk::Window::list_toplevels())
                       titles += "'" + w->get_title() + "' " +
                                 (w->get_visible() ? "shown, " : "hidden, ");
                   return titles;
               }();
        const auto id = test::xWindowOf(*chooser);
        runCommand("xdotool windowfocus --sync " + id + " type --delay 5 " + test::shellWord(path));
        test::pumpFor(500); // the location entry completes as it goes
        runCommand("xdotool windowfocus --sync " + id + " key Return");
        ASSERT_TRUE(runUntil([&] { return !windowTitled("Open File"); }));
    }
    bool menuItemEnabled(const std::string& action) {
        auto a = app_->lookup_action(action);
        return a && a->get_enabled();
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

// Ctrl+S in a document saves it at once and shows " saved", as Ctrl+Shift+S
// (the menu's Save) does; auto-save is off, so only the keys write. Back in
// the terminal Ctrl+S is the shell's: with flow control off the terminal
// echoes it as ^S and cat prints it, and the document is not written.
TEST_F(DesktopWindow, CtrlSSavesTheDocumentInFrontAndStaysTheShellsInATerminal) {
    test::writeFile(SupportPaths::configPath(), R"({"autoSaveMarkdown": false})");
    const std::string file = home_.path() + "/keys.md";
    test::writeFile(file, "start");
    auto& manager = window_->shell().sessionManager();
    const auto session = manager.activeSession();
    const SessionTab terminalTab = *manager.activeTab(*session);
    openWithChooser(file);
    MarkdownEditorWrapper* editor = nullptr;
    ASSERT_TRUE(runUntil([&] {
        const auto tab = manager.activeTab(*session);
        editor =
            tab ? dynamic_cast<MarkdownEditorWrapper*>(window_->shell().stage().viewFor(tab->id))
                : nullptr;
        auto* focus = window_->get_focus();
        return editor && focus && focus->is_ancestor(editor->textView());
    })) << "the opened document never took the keyboard";
    ASSERT_FALSE(editor->model().text().autoSaves());
    const auto buffer = editor->textView().textView().get_buffer();
    buffer->place_cursor(buffer->end());
    const auto showsSaved = [&] {
        bool shown = false;
        test::walk(*editor, [&](Gtk::Widget& w) {
            if (auto* label = dynamic_cast<Gtk::Label*>(&w))
                shown = shown || (label->get_text().raw() == " saved" && label->get_mapped());
        });
        return shown;
    };
    std::string expected = "start";
    for (const char* keys : {"ctrl+s", "ctrl+shift+s"}) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(runUntil([&] { return !showsSaved(); }));
        const std::string typed = std::string(" ") + keys;
        type(typed);
        ASSERT_TRUE(runUntil([&] { return buffer->get_text().raw() == expected + typed; }))
            << buffer->get_text().raw();
        EXPECT_EQ(test::readFile(file), expected) << "nothing is written before the key";
        press(keys);
        expected += typed;
        EXPECT_TRUE(runUntil([&] { return test::readFile(file) == expected; }))
            << test::readFile(file);
        EXPECT_TRUE(runUntil([&] { return showsSaved(); }));
    }

    TabPill* pill = nullptr;
    test::walk(*window_, [&](Gtk::Widget& w) {
        if (auto* p = dynamic_cast<TabPill*>(&w); p && p->tabID() == terminalTab.id)
            pill = p;
    });
    ASSERT_NE(pill, nullptr);
    click(GTK_WIDGET(pill->gobj()), 1);
    ASSERT_TRUE(runUntil([&] { return terminalFocused(); }));
    type("stty -ixon; cat -v; echo cat-ended");
    press("Return");
    runUntil([] { return false; }, 500ms);
    press("ctrl+s");
    press("Return");
    press("ctrl+d");
    EXPECT_TRUE(runUntil([&] {
        const auto text = screen(*terminal());
        return text.find("^S") != std::string::npos &&
               text.find("\ncat-ended") != std::string::npos;
    })) << screen(*terminal());
    EXPECT_EQ(test::readFile(file), expected);
}

// The disk refuses the store's writes when a session is added; the user
// puts the notice saying so away with the pointer, then presses Save All
// Sessions twice: each answers on screen why the sessions were not saved,
// the second folded into the first's row; once the disk takes writes
// again, Save All says they are.
TEST_F(DesktopWindow, SaveAllThatFailsAlwaysAnswersOnScreen) {
    closeWindow();
    test::FaultyDisk disk;
    openWindow(SessionStore::openAtStartup());
    ASSERT_EQ(store_->kind(), SessionStore::Kind::File);
    (void)UserNotices::shared().take();
    disk.failWrites("vantorel.store-wal", SQLITE_FULL);
    const std::string told = "Sessions can't be saved: ~/.local/share/dev.vantorel/vantorel.store: "
                             "database or disk is full.";
    auto& bar = window_->shell().noticeBar();
    const auto shows = [&](const std::string& text) {
        return runUntil([&] { return bar.isShown() && bar.get_mapped() && bar.text() == text; });
    };
    press("ctrl+shift+t");
    ASSERT_TRUE(shows(told)) << bar.text();
    ASSERT_TRUE(runUntil([&] { return bar.dismissButton().get_mapped(); }));
    click(GTK_WIDGET(bar.dismissButton().gobj()), 1);
    ASSERT_TRUE(runUntil([&] { return !bar.isShown(); })) << "Dismiss left the strip up";

    press("ctrl+shift+alt+s");
    EXPECT_TRUE(shows(told)) << "Save All said nothing: " << bar.text();
    press("ctrl+shift+alt+s");
    EXPECT_TRUE(shows(told + " (\u00d72)")) << bar.text();

    disk.clear();
    press("ctrl+shift+alt+s");
    EXPECT_TRUE(shows(told + " (\u00d72)\nSessions are saved again.")) << bar.text();
    // Every connection closes before the disk that wraps them goes.
    closeWindow();
    store_.reset();
}

namespace {

// This thread loses root's overrides of file modes while it lives, as a
// normal user has none; the process keeps them to give them back.
class ModesBindThisThread {
  public:
    ModesBindThisThread() { set(false); }
    ~ModesBindThisThread() { set(true); }
    ModesBindThisThread(const ModesBindThisThread&) = delete;
    ModesBindThisThread& operator=(const ModesBindThisThread&) = delete;

  private:
    static void set(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (syscall(SYS_capget, &header, caps) != 0)
            return;
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            if (on)
                caps[cap / 32].effective |= caps[cap / 32].permitted & (1u << (cap % 32));
            else
                caps[cap / 32].effective &= ~(1u << (cap % 32));
        }
        (void)syscall(SYS_capset, &header, caps);
    }
};

} // namespace

// The store's mode forbids writing it from the start, and the window says
// so; Save All Sessions meets the same failure, told in the same words:
// it folds into that row instead of standing beside it.
TEST_F(DesktopWindow, AFailureToldAtStartFoldsWhatRepeatsIt) {
    closeWindow();
    const std::string path = SupportPaths::storePath();
    ASSERT_TRUE(SessionStore::openAtStartup()->saveAll(
        {TerminalSession("kept", home_.path(), "/bin/sh", 0)}));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    (void)UserNotices::shared().take();
    {
        const ModesBindThisThread bound;
        openWindow(SessionStore::openAtStartup());
        ASSERT_TRUE(store_->isReadOnly()) << "file modes do not bind here";
        const std::string told =
            "Sessions can't be saved: ~/.local/share/dev.vantorel/vantorel.store is read-only.";
        auto& bar = window_->shell().noticeBar();
        const auto shows = [&](const std::string& text) {
            return runUntil([&] { return bar.isShown() && bar.text() == text; });
        };
        EXPECT_TRUE(shows(told)) << bar.text();
        press("ctrl+shift+alt+s");
        EXPECT_TRUE(shows(told + " (\u00d72)")) << bar.text();
        closeWindow();
        store_.reset();
    }
    chmod(path.c_str(), 0644);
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

// The store was in use by another program at start, so this run's sessions
// live in memory: closing the window says they cannot be saved before the
// next start and promises no later save; Close Anyway closes it.
TEST_F(DesktopWindow, ClosingWithSessionsNoSaveCanKeepSaysSoAndPromisesNothing) {
    closeWindow();
    const std::string store = SupportPaths::storePath();
    ASSERT_TRUE(SessionStore::openFile(store, nullptr));
    test::StoreLock lock(store, true);
    ASSERT_TRUE(lock.locked());
    openWindow(SessionStore::openAtStartup());
    ASSERT_EQ(store_->kind(), SessionStore::Kind::Memory);

    press("ctrl+shift+q");
    Gtk::Window* question = nullptr;
    ASSERT_TRUE(runUntil(
        [&] { return (question = windowTitled(QuitConfirmation::kUnsavedSessionsTitle)); }));
    const auto texts = test::labelTexts(*question);
    const std::string said = QuitConfirmation::unsavedSessionsMessage(
        {"~/.local/share/dev.vantorel/vantorel.store is in use by another program", false, 0, 0,
         SessionStore::Unsaved{.opened = 1}});
    EXPECT_NE(std::find(texts.begin(), texts.end(), said), texts.end())
        << (texts.empty() ? "" : texts.front());
    EXPECT_NE(said.find("can't be saved before Vantorel starts again"), std::string::npos);
    EXPECT_NE(said.find("Closing the window loses 1 session opened since Vantorel started."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("keeps trying"), std::string::npos);
    auto* closeButton = test::buttonLabelled(*question, QuitConfirmation::kUnsavedSessionsButton);
    ASSERT_TRUE(closeButton);
    ASSERT_TRUE(runUntil([&] { return closeButton->get_mapped(); }));
    click(GTK_WIDGET(closeButton->gobj()), 1);
    EXPECT_TRUE(runUntil([&] { return closed_; })) << "Close Anyway did not close the window";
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
    // The shell's next prompt is in before Clear Screen: output arriving
    // after it would rightly go on the cleared screen, and the shell's
    // answer to the redraw key would then push it into the scrollback.
    ASSERT_TRUE(runUntil([&] {
        const std::string text = screen(*terminal());
        const auto output = text.rfind("MARKER\n"); // the command line reads MARK''ER
        return output != std::string::npos &&
               text.find_first_not_of(" \n", output + 7) != std::string::npos;
    })) << screen(*terminal());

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
    // Its keys are on once the terminal's title shows Claude Code.
    ASSERT_TRUE(runUntil([&] { return menuItemEnabled("command-palette"); }));
    // Escape leaves the "/" in Claude Code's prompt; the skills key does
    // not add its text to it.
    press("ctrl+shift+p");
    press("Escape");
    press("ctrl+shift+alt+k");
    EXPECT_TRUE(runUntil([&] {
        return hasFile(out + "/claude-read") &&
               promptLine(test::readFile(out + "/claude-read")) == "/skills";
    })) << (hasFile(out + "/claude-read") ? test::readFile(out + "/claude-read") : "nothing");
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

// The real Claude Code CLI in a Claude Code tab, against the scripted API,
// driven by real keys and clicks: Ctrl+Shift+P, Escape, then
// Ctrl+Shift+Alt+K opens the skills list (never "//skills"), and the tab's
// close button with "Save & Exit" lets the CLI quit by itself.
TEST_F(DesktopWindow, ClaudeCodeKeysAndSaveAndExitWithTheRealCli) {
    const std::string cli = test::peerBinary("claude");
    if (::access(cli.c_str(), X_OK) != 0)
        GTEST_SKIP() << "the Claude Code CLI is not installed (scripts/peers.sh)";
    const std::string out = home_.path();
    auto& manager = window_->shell().sessionManager();
    // Claude Code trusts a home folder for one run only: a project folder.
    const std::string folder = out + "/project";
    fs::create_directories(folder);
    ASSERT_TRUE(manager.createSession("project", folder));
    ASSERT_TRUE(runUntil([&] { return terminal() && terminal()->childRunning(); }));

    test::writeFile(out + "/script.json",
                    R"({"model": "claude-peer-test", "default": [{"text": "OK."}]})");
    runCommand("python3 " + test::shellWord(VANTOREL_SOURCE_DIR "/tests/peers/fake_anthropic.py") +
               " " + test::shellWord(out + "/script.json") + " --port-file " +
               test::shellWord(out + "/port") +
               " --lifetime 240 </dev/null >/dev/null 2>&1 & echo $! > " +
               test::shellWord(out + "/server.pid"));
    ASSERT_TRUE(
        runUntil([&] { return hasFile(out + "/port") && !test::readFile(out + "/port").empty(); }));
    const std::string port = test::readFile(out + "/port");
    struct Server {
        std::string pidFile;
        ~Server() { test::capture("kill $(cat " + test::shellWord(pidFile) + ") 2>/dev/null"); }
    } server{out + "/server.pid"};

    // A first run's questions (theme, trust, key) answered already; the
    // wrapper notes how the CLI ended, which a closed tab's hang-up never lets
    // it do.
    test::writeFile(out + "/.claude.json",
                    R"({"hasCompletedOnboarding": true, "bypassPermissionsModeAccepted": true,
                        "customApiKeyResponses": {"approved": ["sk-test"], "rejected": []},
                        "projects": {")" +
                        folder + R"(": {"hasTrustDialogAccepted": true,
                        "hasCompletedProjectOnboarding": true}}})");
    test::putClaudeOnLoginPath(out, out + "/bin",
                               "#!/bin/sh\nANTHROPIC_BASE_URL=http://127.0.0.1:" + port +
                                   " ANTHROPIC_API_KEY=sk-test IS_SANDBOX=1 "
                                   "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1 " +
                                   test::shellWord(cli) +
                                   " --dangerously-skip-permissions\n"
                                   "echo $? > \"$HOME/claude-exit\"\n");

    ASSERT_TRUE(runUntil([&] { return addMenuButton() != nullptr; }));
    click(GTK_WIDGET(addMenuButton()->gobj()), 1);
    Gtk::Button* item = nullptr;
    ASSERT_TRUE(runUntil([&] {
        auto* add = addMenuButton();
        return add && add->get_popover()->get_visible() &&
               (item = test::buttonWithText(*add->get_popover(), "Claude Code"));
    })) << "no + menu";
    click(GTK_WIDGET(item->gobj()), 1);
    ASSERT_TRUE(runUntil([&] {
        const auto tab = manager.activeTab(*manager.activeSession());
        return tab && tab->kind.kase == TabKind::Case::claudeCode;
    }));
    const SessionTab claude = *manager.activeTab(*manager.activeSession());
    auto view = terminal();
    ASSERT_TRUE(view);
    ASSERT_TRUE(runUntil(
        [&] { return screen(*view).find("bypass permissions on") != std::string::npos; }, 90s))
        << screen(*view);
    // Still starting after its first paint on a loaded machine: wait until
    // the screen stays as it is.
    const auto settle = [&] {
        std::string last;
        runUntil([&] {
            test::drainMainLoop();
            std::this_thread::sleep_for(400ms);
            test::drainMainLoop();
            const std::string now = screen(*view);
            return std::exchange(last, now) == now;
        });
    };
    settle();

    press("ctrl+shift+p");
    settle();
    press("Escape");
    settle();
    press("ctrl+shift+alt+k");
    settle();
    press("Return");
    EXPECT_TRUE(runUntil([&] { return screen(*view).find("No skills yet") != std::string::npos; }))
        << screen(*view);
    press("Escape");
    settle();

    TabBar* bar = nullptr;
    TabPill* pill = nullptr;
    test::walk(*window_, [&](Gtk::Widget& w) {
        if (auto* b = dynamic_cast<TabBar*>(&w))
            bar = b;
        if (auto* p = dynamic_cast<TabPill*>(&w); p && p->tabID() == claude.id && p->get_mapped())
            pill = p;
    });
    ASSERT_TRUE(bar && pill);
    click(GTK_WIDGET(pill->closeButton().gobj()), 1);
    ASSERT_TRUE(runUntil([&] { return bar->closeClaudeSheet() != nullptr; }));
    Gtk::Button* save = nullptr;
    ASSERT_TRUE(runUntil([&] {
        return (save = test::buttonWithText(*bar->closeClaudeSheet(), "Save & Exit")) &&
               save->get_mapped();
    }));
    click(GTK_WIDGET(save->gobj()), 1);
    EXPECT_TRUE(runUntil([&] { return fileHolds(out + "/claude-exit", "0"); }))
        << "Claude Code did not quit by itself:\n"
        << screen(*view);
    EXPECT_TRUE(runUntil([&] {
        for (const auto& tab : manager.tabs(*manager.activeSession()))
            if (tab.id == claude.id)
                return false;
        return true;
    }));
}

// Every session closed: Ctrl+Shift+W asks nothing and its menu items are off;
// the gear, Ctrl+, , the status bar's MCP item and Open File each still
// work, opening what they name in a new session.
TEST_F(DesktopWindow, AnEmptyWindowStillReachesSettingsFilesAndServers) {
    test::WarningsAreFatal strict;
    EXPECT_TRUE(menuItemEnabled("close-session"));
    closeAllSessions();
    for (const char* action : {"close-session", "close-all", "save-file", "rename-file"})
        EXPECT_TRUE(runUntil([&] { return !menuItemEnabled(action); }, 5s)) << action;
    EXPECT_TRUE(menuItemEnabled("open-file"));
    press("ctrl+shift+w");
    test::pumpFor(500);
    EXPECT_FALSE(windowTitled("Close Session?")) << "a question about no session";

    const std::string file = home_.file("docs/plan.md");
    test::writeFile(file, "# Plan\n");
    openWithChooser(file);
    ASSERT_TRUE(runUntil([&] { return soleSessionTab().has_value(); })) << "Open File did nothing";
    EXPECT_EQ(soleSessionTab()->kind.filePath, file);

    closeAllSessions();
    // The sidebar's footer is redrawn for the empty list first.
    ASSERT_TRUE(runUntil([&] {
        const auto texts = test::labelTexts(*window_);
        return std::find(texts.begin(), texts.end(), "0 sessions") != texts.end();
    }));
    auto* gear = widgetWithClass("vr-settings-button");
    ASSERT_TRUE(gear);
    ASSERT_TRUE(test::clickOn(*gear));
    ASSERT_TRUE(runUntil([&] { return soleSessionTab().has_value(); })) << "the gear did nothing";
    EXPECT_EQ(soleSessionTab()->kind, TabKind::configEditor(ConfigEditorTarget::vantorel));
    EXPECT_TRUE(runUntil([&] { return menuItemEnabled("close-session"); }, 5s));

    closeAllSessions();
    press("ctrl+comma");
    ASSERT_TRUE(runUntil([&] { return soleSessionTab().has_value(); })) << "Ctrl+, did nothing";
    EXPECT_EQ(soleSessionTab()->kind.filePath, SupportPaths::configPath());

    closeAllSessions();
    auto* mcp = test::buttonWithText(*window_, "MCP");
    ASSERT_TRUE(mcp);
    ASSERT_TRUE(test::clickOn(*mcp));
    ASSERT_TRUE(runUntil([&] { return soleSessionTab().has_value(); })) << "MCP did nothing";
    EXPECT_EQ(soleSessionTab()->kind, TabKind::mcpConfig());

    // Whatever had the keyboard went with the last tab: the keys still work.
    closeAllSessions();
    const std::string other = home_.file("docs/other.md");
    test::writeFile(other, "# Other\n");
    openWithChooser(other);
    ASSERT_TRUE(runUntil([&] { return soleSessionTab().has_value(); })) << "Open File did nothing";
    EXPECT_EQ(soleSessionTab()->kind.filePath, other);
}

// Every menu command's action as the window sets it, with each of these in
// front: '+' on, '.' off.
TEST_F(DesktopWindow, EveryMenuCommandIsOnExactlyWhereItCanAct) {
    test::WarningsAreFatal strict;
    // Columns: a terminal, a Markdown document, a Claude Code tab, the MCP
    // page, the MCP page with the keyboard in its paste box, no session.
    const std::map<std::string, std::string> expected = {
        {"new-session", "++++++"},
        {"open-file", "++++++"},
        {"save-file", ".+...."},
        {"rename-file", ".+...."},
        {"close-session", "+++++."},
        {"close-all", "+++++."},
        {"save-sessions", "+++++."},
        {"copy", "+++.+."},
        {"paste", "+++.+."},
        {"select-all", "+++.+."},
        {"clear-screen", "+.+..."},
        {"command-palette", "..+..."},
        {"activity-log", "..+..."},
        {"skills", "..+..."},
        {"about", "++++++"},
        {"settings", "++++++"},
        {"settings-window", "++++++"},
        {"claude-config", "++++++"},
        {"quit", "++++++"},
        {"help", "++++++"},
        {"feedback", "++++++"},
        {"website", "++++++"},
    };
    const auto wanted = [&](const std::string& action, size_t column) {
        return expected.count(action) && expected.at(action)[column] == '+';
    };
    const auto check = [&](size_t column, const char* front) {
        // The keyboard follows a new tab a moment later; so may the states.
        runUntil(
            [&] {
                for (const auto& command : MenuCommands::all())
                    if (menuItemEnabled(command.action) != wanted(command.action, column))
                        return false;
                return true;
            },
            5s);
        for (const auto& command : MenuCommands::all()) {
            ASSERT_TRUE(expected.count(command.action)) << "no column for " << command.action;
            EXPECT_EQ(menuItemEnabled(command.action), wanted(command.action, column))
                << command.action << " with " << front << " in front";
        }
    };
    const auto activeView = [&]() -> Gtk::Widget* {
        const auto tab = manager().activeTab(*manager().activeSession());
        return tab ? window_->shell().stage().viewFor(tab->id) : nullptr;
    };
    check(0, "a terminal");
    const auto session = manager().activeSession();
    const std::string file = home_.file("notes.md");
    test::writeFile(file, "# Notes\n");
    ASSERT_TRUE(manager().addTab(TabKind::markdown("notes.md", file), *session, false));
    check(1, "a document");
    ASSERT_TRUE(manager().addTab(TabKind::claudeCode(), *session, false));
    check(2, "a Claude Code tab");

    ASSERT_TRUE(manager().addTab(TabKind::mcpConfig(), *session, false));
    Gtk::Widget* page = nullptr;
    ASSERT_TRUE(runUntil([&] { return (page = activeView()) && page->get_mapped(); }));
    // The keyboard on one of the page's buttons, where the window may also
    // put it; the page's first control can be its paste box.
    // The page builds its cards over several turns of the main loop.
    ASSERT_TRUE(runUntil([&] {
        bool onButton = false;
        test::walk(*page, [&](Gtk::Widget& w) {
            if (!onButton && dynamic_cast<Gtk::Button*>(&w) && w.get_mapped())
                onButton = w.grab_focus();
        });
        return onButton;
    }));
    check(3, "the MCP page");
    Gtk::TextView* pasteBox = nullptr;
    test::walk(*page, [&](Gtk::Widget& w) {
        if (auto* text = dynamic_cast<Gtk::TextView*>(&w); text && !pasteBox && w.get_mapped())
            pasteBox = text;
    });
    ASSERT_TRUE(pasteBox);
    ASSERT_TRUE(test::clickOn(*pasteBox));
    check(4, "the MCP page with the keyboard in its paste box");

    closeAllSessions();
    check(5, "no session");
}

// As a person meets it: in a plain shell the Claude Code menu shows its
// items off, and neither a click on one nor its key, nor Save's, reaches
// the shell; once Claude Code runs there the same item types into it. On a
// document the Edit menu acts on its text.
TEST_F(DesktopWindow, AMenuItemThatCannotActIsShownOffAndItsKeyDoesNothing) {
    test::WarningsAreFatal strict;
    const std::string out = home_.path();
    // The shell reads raw bytes: a key let through arrives as a control
    // character (Ctrl+Shift+S as Ctrl+S, which would stop the output).
    runLine("stty raw -echo; touch " + out + "/raw; head -c 3 > " + out +
                "/typed; stty sane; touch " + out + "/done",
            out + "/raw");
    GtkWidget* palette = openMenu("Claude Code", "Command Palette");
    ASSERT_TRUE(palette);
    EXPECT_FALSE(gtk_widget_is_sensitive(palette)) << "shown on in a plain shell";
    ASSERT_TRUE(test::clickOn(*Glib::wrap(palette)));
    // The menu stays open over an item that is off; Escape closes it.
    press("Escape");
    ASSERT_TRUE(runUntil([&] { return terminalFocused(); })) << "the menu kept the keyboard";
    press("ctrl+shift+p ctrl+shift+l ctrl+shift+alt+k ctrl+shift+s");
    type("xyz");
    ASSERT_TRUE(runUntil([&] { return hasFile(out + "/done"); })) << screen(*terminal());
    EXPECT_EQ(test::readFile(out + "/typed"), "xyz");

    // A stand-in names itself in the title, as Claude Code does, and
    // records what it reads.
    test::writeFile(out + "/bin/claude", "#!/bin/sh\nprintf '\\033]0;claude\\007'\n"
                                         "stty raw -echo\ntouch \"$HOME/claude-raw\"\n"
                                         "head -c 3 > \"$HOME/claude-read\"\n");
    ::chmod((out + "/bin/claude").c_str(), 0755);
    runLine(out + "/bin/claude", out + "/claude-raw");
    ASSERT_TRUE(runUntil([&] { return menuItemEnabled("command-palette"); }))
        << "Claude Code was not detected";
    palette = openMenu("Claude Code", "Command Palette");
    ASSERT_TRUE(palette);
    EXPECT_TRUE(gtk_widget_is_sensitive(palette));
    ASSERT_TRUE(test::clickOn(*Glib::wrap(palette)));
    EXPECT_TRUE(runUntil([&] {
        return hasFile(out + "/claude-read") &&
               test::readFile(out + "/claude-read") ==
                   MenuCommands::claudeInput(MenuCommands::WindowCommand::commandPalette);
    })) << screen(*terminal());

    const std::string file = home_.file("notes.md");
    test::writeFile(file, "# Notes\nsecond line\n");
    ASSERT_TRUE(
        manager().addTab(TabKind::markdown("notes.md", file), *manager().activeSession(), false));
    ASSERT_TRUE(runUntil([&] { return menuItemEnabled("save-file"); }));
    chooseMenuItem("Edit", "Select All");
    chooseMenuItem("Edit", "Copy");
    EXPECT_TRUE(runUntil([&] { return clipboardText() == "# Notes\nsecond line\n"; }))
        << "clipboard: " << clipboardText();
}

// Vantorel > Settings... opens the settings window: the configured Claude
// Code folders, and buttons that open their files as tabs, with or without
// a session.
TEST_F(DesktopWindow, TheSettingsWindowShowsThePathsAndOpensTheFiles) {
    test::WarningsAreFatal strict;
    chooseMenuItem("Vantorel", "Settings...");
    Gtk::Window* settings = nullptr;
    ASSERT_TRUE(runUntil([&] { return (settings = windowTitled("Settings")) != nullptr; }));
    const auto texts = test::labelTexts(*settings);
    for (const char* shown : {"Config", "~/.claude", "Projects", "~/.claude/projects"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    EXPECT_FALSE(settings->get_modal()) << "the main window stays usable";

    auto* claudeSettings = test::buttonWithText(*settings, "Open Claude Settings");
    ASSERT_TRUE(claudeSettings);
    clickIn(*settings, *claudeSettings);
    ASSERT_TRUE(runUntil([&] {
        const auto tab = manager().activeTab(*manager().activeSession());
        return tab && tab->kind.filePath == home_.file(".claude/settings.json");
    })) << "Open Claude Settings opened no tab";

    closeAllSessions();
    settings = windowTitled("Settings");
    ASSERT_TRUE(settings) << "closing the sessions closed the settings window";
    auto* claudeJson = test::buttonWithText(*settings, "Open claude.json");
    ASSERT_TRUE(claudeJson);
    clickIn(*settings, *claudeJson);
    ASSERT_TRUE(runUntil([&] { return soleSessionTab().has_value(); }));
    EXPECT_EQ(soleSessionTab()->kind.filePath, home_.file(".claude.json"));

    pressIn(*settings, "Escape");
    EXPECT_TRUE(runUntil([&] { return !windowTitled("Settings"); }));
}

// The title row names the folder a document lies in, not the session's.
TEST_F(DesktopWindow, TheTitleRowShowsTheFolderOfTheOpenFile) {
    test::WarningsAreFatal strict;
    auto* bar = tabBar();
    ASSERT_TRUE(bar);
    const std::string file = home_.file("docs/plan.md");
    test::writeFile(file, "# Plan\n");
    openWithChooser(file);
    EXPECT_TRUE(runUntil([&] { return bar->title().breadcrumbText() == "~/docs"; }))
        << bar->title().breadcrumbText();

    press("ctrl+comma");
    EXPECT_TRUE(runUntil([&] { return bar->title().breadcrumbText() == "share/dev.vantorel"; }))
        << bar->title().breadcrumbText();
}

// The drawer closed with its x while it held a server form gives its space
// back: the MCP page and both settings tabs reach down to the status bar.
// Calm, and with every core busy as when the user compiles beside the app.
TEST_F(DesktopWindow, ClosingTheDrawerGivesItsSpaceBack) {
    test::WarningsAreFatal strict;
    test::writeFile(home_.file(".claude.json"),
                    R"({"mcpServers": {"alpha": {"command": "npx", "args": ["-y", "a"]}}})");
    auto& manager = window_->shell().sessionManager();
    // A session of its own, so the registry reads the file written above,
    // with a Claude Code tab, whose info panel holds the MCP panel.
    const auto session = manager.createSession("servers", home_.path());
    ASSERT_TRUE(session);
    const auto claude = manager.addTab(TabKind::claudeCode(), *session);
    ASSERT_TRUE(claude);
    const std::string claudeTab = claude->id;

    const auto shown = [&](const std::function<bool(Gtk::Widget&)>& is) -> Gtk::Widget* {
        Gtk::Widget* found = nullptr;
        test::walk(*window_, [&](Gtk::Widget& w) {
            if (!found && w.get_mapped() && is(w))
                found = &w;
        });
        return found;
    };
    const auto named = [&](const std::string& name) {
        return shown([&](Gtk::Widget& w) { return w.get_name().raw() == name; });
    };
    const auto clickWhenShown = [&](const std::function<Gtk::Widget*()>& find, const char* what) {
        Gtk::Widget* target = nullptr;
        ASSERT_TRUE(runUntil([&] { return (target = find()) && target->get_width() > 0; }))
            << what << " is not shown";
        click(target->gobj(), 1);
    };
    // The space between the bottom of the stage and the top of the status bar.
    const auto gap = [&] {
        auto* stage = widgetWithClass("tab-stage");
        auto* bar = widgetWithClass("vr-status-bar-frame");
        graphene_rect_t sb{}, bb{};
        if (!stage || !bar ||
            !gtk_widget_compute_bounds(stage->gobj(), GTK_WIDGET(window_->gobj()), &sb) ||
            !gtk_widget_compute_bounds(bar->gobj(), GTK_WIDGET(window_->gobj()), &bb))
            return -1.0;
        return static_cast<double>(bb.origin.y - (sb.origin.y + sb.size.height));
    };
    const auto drawerHeight = [&] {
        auto* drawer = widgetWithClass("bottom-drawer");
        return drawer ? drawer->get_allocated_height() : 0;
    };

    // The info panel opened from its compact form, where the MCP panel is.
    clickWhenShown([&] { return widgetWithClass("mini-expand"); }, "the panel's expand button");
    // Each server form in turn: the add form from the panel's +, a server's
    // detail from its row.
    const std::vector<std::pair<const char*, std::function<Gtk::Widget*()>>> openers = {
        {"the add button", [&] { return named("mcp-add-server"); }},
        {"the server's row", [&] { return named("mcp-row-alpha"); }},
    };
    for (const bool loaded : {false, true}) {
        std::optional<test::BusyCores> busy;
        if (loaded)
            busy.emplace();
        for (const auto& [opener, find] : openers) {
            SCOPED_TRACE(std::string(opener) + (loaded ? ", every core busy" : ", calm"));
            clickWhenShown(
                [&]() -> Gtk::Widget* {
                    return shown([&](Gtk::Widget& w) {
                        auto* pill = dynamic_cast<TabPill*>(&w);
                        return pill && pill->tabID() == claudeTab;
                    });
                },
                "the Claude Code tab");
            clickWhenShown(find, opener);
            ASSERT_TRUE(runUntil([&] { return drawerHeight() > 100 && gap() >= drawerHeight(); }))
                << "the drawer did not open";
            clickWhenShown([&] { return widgetWithClass("vr-drawer-close"); }, "the drawer's x");
            for (const auto& [chip, kind] :
                 {std::pair{"MCP", TabKind::mcpConfig()},
                  {"VRC", TabKind::configEditor(ConfigEditorTarget::vantorel)},
                  {"CCC", TabKind::configEditor(ConfigEditorTarget::claudeGlobal)},
                  {"CCP", TabKind::configEditor(ConfigEditorTarget::claudeProject)}}) {
                SCOPED_TRACE(chip);
                clickWhenShown(
                    [&]() -> Gtk::Widget* {
                        auto* bar = widgetWithClass("vr-status-bar-frame");
                        return bar ? test::buttonWithText(*bar, chip) : nullptr;
                    },
                    chip);
                ASSERT_TRUE(runUntil([&] {
                    const auto tab = manager.activeTab(*session);
                    return tab && tab->kind == kind;
                })) << "the chip did not open its tab";
                EXPECT_TRUE(runUntil([&] { return gap() == 0; }, 5s)) << gap() << " px left blank";
            }
        }
    }
}

TEST_F(DesktopWindow, AMenuOpenedRightAfterASessionSwitchStaysOpen) {
    auto& manager = window_->shell().sessionManager();
    const auto first = manager.activeSession();
    ASSERT_TRUE(first);
    const auto second = manager.createSession("other", home_.path());
    ASSERT_TRUE(second);
    ASSERT_TRUE(runUntil([&] { return terminal() != nullptr; }));

    // The terminal takes the keys a moment after a switch; a menu the user
    // opened in that moment stays open when it does (the call below stands
    // for the delayed focus, which a slow click may otherwise miss).
    for (const auto* session : {first.get(), second.get()}) {
        manager.selectSession(*session);
        Gtk::Widget* add = nullptr;
        ASSERT_TRUE(runUntil(
            [&] { return (add = widgetWithClass("vr-add-menu")) && add->get_width() > 0; }, 5s));
        click(add->gobj(), 1);
        auto* button = dynamic_cast<Gtk::MenuButton*>(add);
        ASSERT_TRUE(button);
        ASSERT_TRUE(runUntil([&] { return button->get_popover()->get_mapped(); }, 5s));
        window_->shell().focusActiveTerminal();
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(4 * ShellLayout::kFocusDelayMilliseconds);
        runUntil([&] { return std::chrono::steady_clock::now() > until; });
        EXPECT_TRUE(button->get_popover()->get_mapped()) << "the menu closed by itself";
        button->get_popover()->popdown();
        ASSERT_TRUE(runUntil([&] { return !button->get_popover()->get_mapped(); }));
    }
}
