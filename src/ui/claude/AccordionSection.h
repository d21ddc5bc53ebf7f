// A collapsible section of the Claude information panel: a clickable header
// (chevron, symbol, title, count badge) over content that slides in and out.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vantorel {

class AccordionSection : public Gtk::Box {
  public:
    AccordionSection(const std::string& title, const std::string& icon,
                     std::function<void()> toggle);

    void setBadge(int64_t badge);
    void setExpanded(bool expanded);
    bool isExpanded() const { return revealer_.get_reveal_child(); }
    // Replaces the content (a managed widget).
    void setContent(Gtk::Widget* content);
    Gtk::Button& header() { return header_; }

  private:
    Gtk::Button header_;
    Gtk::Box headerRow_;
    Gtk::Image chevron_;
    Gtk::Image icon_;
    Gtk::Label title_;
    Gtk::Label badge_;
    Gtk::Revealer revealer_;
};

} // namespace vantorel
