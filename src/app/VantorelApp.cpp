// Application start-up and the main window scene.
#include "app/VantorelApp.h"

#include "app/AppMenu.h"
#include "app/MainWindow.h"
#include "app/MainWindowActions.h"
#include "base/VRLog.h"
#include "core/ProductInfo.h"
#include "core/SessionManagerWorkspace.h"
#include "core/SessionStore.h"
#include "core/StaleWriteCleanup.h"
#include "core/config/VantorelConfig.h"
#include "core/skins/SkinManager.h"
#include "platform/EndSignals.h"
#include "ui/FocusReturn.h"
#include "ui/MenuKeyLabels.h"
#include "ui/sheets/HelpView.h"

#include <glibmm/fileutils.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/icontheme.h>

#include <csignal>
#include <cstring>

namespace vantorel {

namespace {
// A build tree keeps the icons beside the executable; an installed copy
// finds them in the system's icon theme.
void addBuildTreeIcons() {
    gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
    if (!exe)
        return;
    const std::string icons = Glib::build_filename(Glib::path_get_dirname(exe), "icons");
    g_free(exe);
    if (Glib::file_test(icons, Glib::FileTest::IS_DIR))
        Gtk::IconTheme::get_for_display(Gdk::Display::get_default())->add_search_path(icons);
}
} // namespace

Glib::RefPtr<VantorelApp> VantorelApp::create() {
    return Glib::make_refptr_for_instance<VantorelApp>(new VantorelApp());
}

// A second launch hands its URLs to the running instance and exits.
VantorelApp::VantorelApp()
    : Gtk::Application("dev.vantorel", Gio::Application::Flags::HANDLES_OPEN) {}

VantorelApp::~VantorelApp() = default;

// Runs once, in the primary instance only, before any window exists.
void VantorelApp::on_startup() {
    Gtk::Application::on_startup();
    // The configuration may be created or repaired here; of it, start-up
    // needs only the configured skin.
    const auto config = VantorelConfig::load();
    auto& skins = SkinManager::shared();
    skins.discoverSkins();
    skins.loadInitialSkin(config.activeSkinID);
    store_ = SessionStore::openAtStartup();
    // Documents and local settings are written in the sessions' folders.
    std::vector<std::string> sessionFolders;
    if (auto sessions = store_->fetchAll())
        for (const auto& session : *sessions)
            sessionFolders.push_back(session.workingDirectory);
    StaleWriteCleanup::run(sessionFolders);
    addBuildTreeIcons();
    Gtk::Window::set_default_icon_name(ProductInfo::kIconName);
    // Ended by the system, a logout or Ctrl+C in the terminal that started
    // it: the window closes as a user closes it, so the sessions are saved.
    // Each signal counts: the second one ends the app however soon it
    // follows the first.
    if (auto ends = EndSignals::install({SIGTERM, SIGINT, SIGHUP},
                                        [this](int signal) { onEndSignal(signal); }))
        endSignals_ = std::move(*ends);
    else
        VRLog::error("Signals cannot close the window; they end the app at once: " + ends.error());
    AppMenu::install(*this, actions_, [this](MenuCommands::WindowCommand command) {
        if (command == MenuCommands::WindowCommand::quit) {
            // Each window asks first when its tabs still run commands; the
            // application ends with its last window.
            for (auto* window : get_windows())
                window->close();
            return;
        }
        if (auto* window = dynamic_cast<MainWindow*>(get_active_window()))
            window->perform(command);
    });
}

void VantorelApp::onEndSignal(int signal) {
    VRLog::info(std::string("Asked to end by SIG") + sigabbrev_np(signal));
    bool closing = false;
    for (auto* window : get_windows())
        if (auto* main = dynamic_cast<MainWindow*>(window)) {
            main->closeForSystem();
            closing = true;
        }
    if (!closing)
        quit();
}

void VantorelApp::on_shutdown() {
    // Quitting while a large skin decodes: the decode reads the process's
    // statics, which exit destroys right after this.
    SkinManager::shared().waitForDecodes();
    Gtk::Application::on_shutdown();
}

void VantorelApp::on_activate() {
    if (auto windows = get_windows(); !windows.empty()) {
        windows.front()->present();
        return;
    }
    auto* window = new MainWindow(actions_, *store_);
    window->set_show_menubar(true);
    add_window(*window);
    AppShell& shell = window->shell();
    workspace_ = std::make_unique<SessionManagerWorkspace>(shell.sessionManager());
    windowActions_ =
        std::make_unique<MainWindowActions>(*window, actions_, *workspace_, shell.state());
    windowActions_->presenter().setFocusTerminal([&shell] { shell.focusActiveTerminal(); });
    windowActions_->presenter().setHelpViewFactory([] { return Gtk::make_managed<HelpView>(); });
    // Between its hide and its deletion the window has no presenter: no
    // question is shown then.
    window->setCloseQuestion(
        {[this](int runningTabs, int unsavedDocuments, std::function<void(bool)> answered) {
             if (windowActions_)
                 windowActions_->presenter().presentCloseWindowConfirm(
                     runningTabs, unsavedDocuments, std::move(answered));
         },
         [this] {
             if (windowActions_)
                 windowActions_->presenter().dismissCloseWindowConfirm();
         }});
    window->setSessionsQuestion(
        {[this](const QuitConfirmation::Loss& loss, std::function<void(bool)> answered) {
             if (windowActions_)
                 windowActions_->presenter().presentUnsavedSessionsConfirm(loss,
                                                                           std::move(answered));
         },
         [this] {
             if (windowActions_)
                 windowActions_->presenter().dismissUnsavedSessionsConfirm();
         }});
    window->signal_hide().connect([this, window] {
        windowActions_.reset();
        workspace_.reset();
        // Deleted once its hide has returned: deleting it here would free the
        // handler that is running.
        Glib::signal_idle().connect_once([window] { delete window; });
    });
    window->present();
    // The menu bar's menus show our key texts and give the keyboard back
    // to the active tab when they close.
    MenuKeyLabels::follow(GTK_WIDGET(window->gobj()), [window] { FocusReturn::request(*window); });
    windowActions_->windowAppeared();
}

void VantorelApp::on_open(const type_vec_files& files, const Glib::ustring&) {
    // The window's handlers must be listening before a URL sets its flag.
    activate();
    std::vector<std::string> documents;
    for (const auto& file : files) {
        // A path on the command line arrives as a file URI.
        if (file->has_uri_scheme("file"))
            documents.push_back(file->get_path());
        else
            handleVantorelURL(file->get_uri(), actions_);
    }
    if (!documents.empty() && windowActions_)
        windowActions_->handlers().openDocuments(documents);
}

} // namespace vantorel
