// Style rules for one widget tree, read once: a unique class on the widget
// scopes them, so a later skin does not restyle a view built earlier.
#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

#include <string>

namespace vantorel {

class ScopedCss {
  public:
    // Every "&" in the rules stands for the widget's own selector.
    ScopedCss(Gtk::Widget& widget, const std::string& rules);
    ~ScopedCss();
    ScopedCss(const ScopedCss&) = delete;
    ScopedCss& operator=(const ScopedCss&) = delete;

  private:
    Glib::RefPtr<Gtk::CssProvider> provider_;
};

} // namespace vantorel
