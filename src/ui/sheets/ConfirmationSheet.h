// A question before a destructive action: title, message, Cancel and one
// destructive button. Escape and Cancel do nothing but close it.
#pragma once

#include "ui/sheets/SheetWindow.h"

#include <functional>

namespace vantorel {

class ConfirmationSheet : public SheetWindow {
  public:
    ConfirmationSheet(Gtk::Window& parent, const Glib::ustring& title, const Glib::ustring& message,
                      const Glib::ustring& destructiveLabel, std::function<void()> onConfirm);

    // Whether it went by its destructive button: set before it hides, so
    // the hide already tells that answer from Cancel, Escape or a dismissal.
    bool confirmed() const { return confirmed_; }

  private:
    bool confirmed_ = false;
};

} // namespace vantorel
