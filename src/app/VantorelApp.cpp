// Application start-up and the main window scene.
#include "app/VantorelApp.h"

#include "app/MainWindow.h"
#include "core/skins/SkinManager.h"
#include "preferences/VantorelConfig.h"

namespace vantorel {

Glib::RefPtr<VantorelApp> VantorelApp::create() {
    return Glib::make_refptr_for_instance<VantorelApp>(new VantorelApp());
}

VantorelApp::VantorelApp() : Gtk::Application("dev.vantorel") {}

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
}

void VantorelApp::on_activate() {
    if (auto windows = get_windows(); !windows.empty()) {
        windows.front()->present();
        return;
    }
    auto* window = new MainWindow(actions_, *store_);
    add_window(*window);
    window->signal_hide().connect([window] { delete window; });
    window->present();
}

} // namespace vantorel
