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
};

} // namespace vantorel
