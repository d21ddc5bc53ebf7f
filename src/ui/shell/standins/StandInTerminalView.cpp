// STAND-IN terminal tab over VTE.
#include "ui/shell/standins/StandInTerminalView.h"

#include "core/TerminalRegistry.h"
#include "core/VRLog.h"
#include "platform/SupportPaths.h"

#include <vte/vte.h>

#include <filesystem>

namespace vantorel {

namespace {

// Gives the terminal registry a TerminalView over the VTE widget; it takes its own GObject
// reference on construction and drops it in the destructor, so the terminal object stays valid for
// as long as this view is held.
class VteTerminalView : public TerminalView {
  public:
    explicit VteTerminalView(VteTerminal* terminal)
        : terminal_(VTE_TERMINAL(g_object_ref(terminal))) {}
    ~VteTerminalView() override { g_object_unref(terminal_); }
    // Focus is grabbed only once the terminal sits in a widget tree with a root; before it is
    // placed in a window the call does nothing.
    void focus() override {
        if (gtk_widget_get_root(GTK_WIDGET(terminal_)))
            gtk_widget_grab_focus(GTK_WIDGET(terminal_));
    }
    // Sends the text to the child process's input as if typed; the length is passed explicitly, so
    // the text needs no terminating null.
    void sendText(std::string_view text) override {
        vte_terminal_feed_child(terminal_, text.data(), static_cast<gssize>(text.size()));
    }

  private:
    VteTerminal* terminal_;
};

// Completion callback of the asynchronous spawn: only a failure is acted on, by logging its
// message.
void spawned(VteTerminal*, GPid, GError* error, gpointer) {
    if (error)
        VRLog::error(std::string("Shell did not start: ") + error->message);
}

} // namespace

StandInTerminalView::StandInTerminalView(const TabViewArgs& args) {
    auto* terminal = VTE_TERMINAL(vte_terminal_new());
    auto* widget = Glib::wrap(GTK_WIDGET(terminal));
    widget->set_hexpand(true);
    widget->set_vexpand(true);
    append(*widget);

    // The folder is the tab's own initial directory, else the session's, else empty; an empty or
    // missing folder falls back to the home directory, e.g. no tab folder and a session folder
    // that was deleted gives home.
    std::string directory = args.tab.initialWorkingDirectory.value_or(
        args.session ? args.session->workingDirectory : std::string());
    std::error_code ec;
    if (directory.empty() || !std::filesystem::is_directory(directory, ec))
        directory = SupportPaths::homeDirectory();
    std::string shell = args.session ? args.session->shellPath : std::string();
    // The session's shell is used only if it is set and executable; otherwise /bin/sh runs.
    if (shell.empty() || access(shell.c_str(), X_OK) != 0)
        shell = "/bin/sh";
    // The argument list ends with nullptr as the spawn call requires; "--login" is passed to
    // whichever shell was chosen.
    const char* argv[] = {shell.c_str(), "--login", nullptr};
    vte_terminal_spawn_async(terminal, VTE_PTY_DEFAULT, directory.c_str(), const_cast<char**>(argv),
                             nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, -1, nullptr,
                             spawned, nullptr);

    // The view is registered under the tab's id, and a plain terminal tab is also registered under
    // its session's id.
    auto view = std::make_shared<VteTerminalView>(terminal);
    TerminalRegistry::shared().registerTerminal(args.tab.id, view);
    if (args.session && args.tab.kind.kase == TabKind::Case::terminal)
        TerminalRegistry::shared().registerTerminal(args.session->id, view);
}

} // namespace vantorel
