// Small forms of the status dot, activity badge and active pill that take a
// CSS tint class; the session rows still use them in place of the shared
// status views (src/ui/status/), which take colours.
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

} // namespace vantorel::LocalStatusViews
