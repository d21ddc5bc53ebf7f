// Small CSS helpers for views whose colours come from the current skin or
// from a value they are given (a session or tier colour).
#pragma once

#include "core/Color.h"

#include <gtkmm/widget.h>

#include <string>

namespace vantorel::WidgetCss {

// "rgba(r,g,b,a)" of a colour drawn at an opacity (multiplied with its own alpha).
std::string color(const RGBA& c, double opacity = 1);
// A CSS number: shortest form, always with a full stop.
std::string number(double value);
// Loads the text into the provider unless it holds that text already: views
// set their looks again on every update and switch, and every reload
// restyles whatever the provider reaches (a display's: every widget).
void loadIfChanged(GtkCssProvider* provider, const std::string& css);
// Replaces the style sheet that applies to this one widget (select it as
// "*"), one sheet for each priority.
void setOwnCss(Gtk::Widget& widget, const std::string& css,
               int priority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
// Gives this one widget the declarations through a class of one style sheet
// for the display, shared by every widget with the same declarations, and
// replaces what an earlier call set at that priority. A sheet of its own per
// widget costs a parse for each widget made and a cascade of its own for
// each widget restyled: lists of many rows pay that on every build. A look
// new to the sheet that shows up on only a few widgets before the next frame
// is carried in their own sheets instead, until the display's is loaded
// again for a larger batch.
void setSharedCss(Gtk::Widget& widget, const std::string& declarations,
                  int priority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
// How many times the display's sheet at that priority has been loaded: each
// load restyles every widget of every window.
int sharedSheetLoads(int priority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
// Adds a rounded rectangle path (radius capped at half the smaller side).
void addRoundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h,
                    double radius);
// Sets a cairo source colour at an opacity.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const RGBA& c, double opacity = 1);

} // namespace vantorel::WidgetCss
