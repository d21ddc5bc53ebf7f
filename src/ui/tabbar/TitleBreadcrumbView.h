// The tab bar's title row: the active tab's short folder, a chevron and the
// process label. It has no controls.
#pragma once

#include "core/tabbar/TitleBreadcrumb.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <optional>

namespace vantorel {

class TitleBreadcrumbView : public Gtk::Box {
  public:
    TitleBreadcrumbView();

    // Nothing: the row stays empty (no active session or tab).
    void show(const std::optional<TitleBreadcrumb::Content>& content);

    std::string breadcrumbText() const { return breadcrumb_.get_text(); }
    std::string labelText() const { return label_.get_text(); }
    bool showsCircle() const { return circle_.get_visible(); }

  private:
    Gtk::Box content_;
    Gtk::Label breadcrumb_;
    Gtk::Image chevron_;
    Gtk::Box process_;
    Gtk::Box circle_;
    Gtk::Label label_;
    std::optional<TitleBreadcrumb::Content> shown_;
};

} // namespace vantorel
