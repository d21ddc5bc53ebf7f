// Files dropped anywhere on a window, over terminals as well as panels: one
// drop target per window, taking the drop before any widget inside it, with
// a highlight drawn over the content while a drag is over the window.
#pragma once

#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

namespace vantorel {

class WindowFileDropHandler {
  public:
    using OnDrop = std::function<void(const std::vector<std::string>&)>;

    // Installs the overlay on the window's content. Installing again only
    // replaces the action. A window without content gets nothing yet; a later
    // install tries again.
    static void install(Gtk::Window& window, OnDrop onDrop);

    // The local paths of the dropped files, in drop order (for tests and the
    // drop target alike).
    static std::vector<std::string> localPaths(const std::vector<Glib::RefPtr<Gio::File>>& files);
};

} // namespace vantorel
