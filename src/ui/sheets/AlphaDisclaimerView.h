// The one-time acknowledgement that this is pre-release software.
#pragma once

#include <gtkmm/box.h>

#include <functional>

namespace vantorel {

class AlphaDisclaimerView : public Gtk::Box {
  public:
    explicit AlphaDisclaimerView(std::function<void()> onAccept);

    static constexpr const char* kTitle = "Alpha Software";

  private:
    static Gtk::Widget* disclaimerRow(const char* text);
    std::function<void()> onAccept_;
};

} // namespace vantorel
