// A question with a title, a message and a row of answers, shown as a modal
// window over the main window. Escape or the window's close button dismiss it.
#pragma once

#include "ui/sheets/SheetWindow.h"

#include <functional>
#include <vector>

namespace vantorel {

class AlertSheet : public SheetWindow {
  public:
    enum class Role { plain, destructive, cancel };
    struct Answer {
        Glib::ustring label;
        Role role = Role::plain;
        std::function<void()> action;
    };

    // Each answer, and a dismissal, runs at most once and only while the
    // sheet is up; after either the sheet is hidden.
    AlertSheet(Gtk::Window& parent, const Glib::ustring& title, const Glib::ustring& message,
               std::vector<Answer> answers, std::function<void()> onDismiss);

    // Hides the sheet without running anything (the question went away).
    void withdraw();
    bool isAnswered() const { return answered_; }

  private:
    void answer(const std::function<void()>& action);

    std::function<void()> onDismiss_;
    bool answered_ = false;
};

} // namespace vantorel
