// The style sheet of the session sidebar, the status bar and the bottom
// drawer, written from the current skin and mode and rewritten when either
// changes. Session colours are classes ("sc-0" ...) so rows need no sheet of
// their own.
#pragma once

#include <gtkmm/widget.h>

#include <string>

namespace vantorel::PanelStyles {

// Loads the sheet for the default display once and keeps it current.
void install();

// The class that paints a widget in the colour of a session colour index.
std::string sessionColorClass(int colorIndex);

// The label assistive technologies read for a control that shows only an icon.
void setAccessibleLabel(Gtk::Widget& widget, const std::string& label);

} // namespace vantorel::PanelStyles
