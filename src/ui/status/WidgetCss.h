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
// Replaces the style sheet that applies to this one widget (select it as "*").
void setOwnCss(Gtk::Widget& widget, const std::string& css);
// Adds a rounded rectangle path (radius capped at half the smaller side).
void addRoundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w,
                    double h, double radius);
// Sets a cairo source colour at an opacity.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const RGBA& c, double opacity = 1);

} // namespace vantorel::WidgetCss
