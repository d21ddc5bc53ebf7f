// STAND-IN: minimal forms of the shared status marks (status dot, activity
// badge, active pill, gradient line) for the panels, until the
// shared status views are on main; then the panels switch to those.
#pragma once

#include <gtkmm/widget.h>

#include <string>

namespace vantorel::LocalStatusViews {

enum class DotState { idle, running, claudeActive, ready };

// An 8 px dot; `small` draws it at 70 %.
Gtk::Widget* statusDot(DotState state, bool small = false);
// Label and count in a tinted capsule; `tintClass` is a session colour class
// or one of "teal", "purple".
Gtk::Widget* activityBadge(const std::string& label, int count, const std::string& tintClass);
// A 3 px bar as tall as its row; the colour comes from `tintClass`.
Gtk::Widget* activePill(const std::string& tintClass);
Gtk::Widget* gradientAccentLine();

} // namespace vantorel::LocalStatusViews
