// The application: start-up in a fixed order, then one main window.
#pragma once

#include "core/AppActions.h"
#include "core/SessionStore.h"

#include <gtkmm/application.h>

#include <memory>

namespace vantorel {

class EndSignals;
class MainWindowActions;
class SessionManagerWorkspace;

class VantorelApp : public Gtk::Application {
  public:
    static Glib::RefPtr<VantorelApp> create();
    ~VantorelApp() override;

    // The session store opened at start-up (file, or memory as a fallback).
    SessionStore& store() { return *store_; }
    // The menu-action flags shared by the menus, the URL handler and the window.
    AppActions& actions() { return actions_; }

  protected:
    VantorelApp();
    void on_startup() override;
    void on_activate() override;
    // Waits for the work of ours that still runs off the main thread.
    void on_shutdown() override;
    // "vantorel://" URLs and paths of documents, from this launch or handed
    // over by a second one.
    void on_open(const type_vec_files& files, const Glib::ustring& hint) override;

  private:
    // SIGTERM, SIGINT and SIGHUP, on the main loop, once for each delivery.
    void onEndSignal(int signal);

    std::unique_ptr<SessionStore> store_;
    AppActions actions_;
    std::unique_ptr<SessionManagerWorkspace> workspace_;
    std::unique_ptr<MainWindowActions> windowActions_;
    std::unique_ptr<EndSignals> endSignals_;
};

} // namespace vantorel
