// A style sheet for the default display written from the current skin and
// mode, and written again after every skin or mode switch.
#pragma once

#include <gtkmm/cssprovider.h>

#include <functional>
#include <string>

namespace vantorel::SkinSheet {

// Adds a provider at `priority` holding `write()` and keeps it current. The
// provider and its connection last as long as the process; none is made
// without a display (an empty pointer then).
Glib::RefPtr<Gtk::CssProvider> install(int priority, std::function<std::string()> write);

} // namespace vantorel::SkinSheet
