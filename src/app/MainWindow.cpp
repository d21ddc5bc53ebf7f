// The main window.
#include "app/MainWindow.h"

#include "core/shell/ShellLayout.h"
#include "ui/shell/TitleArea.h"

namespace vantorel {

MainWindow::MainWindow(AppActions& appActions, SessionStore& store) {
    set_title("Vantorel");
    set_default_size(ShellLayout::kDefaultWindowWidth, ShellLayout::kDefaultWindowHeight);
    // Our own title area instead of the system title bar: client-side
    // decorations keep moving, resizing and the window buttons working under
    // GNOME, KDE and tiling window managers alike.
    set_titlebar(*Gtk::make_managed<TitleArea>());
    shell_ = Gtk::make_managed<AppShell>(appActions, store);
    set_child(*shell_);
}

} // namespace vantorel
