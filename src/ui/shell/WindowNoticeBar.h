// A strip at the top of the main window for what the user must learn once
// (a store moved aside, sessions that cannot be saved): the text, which can
// be selected and copied, and a button that puts it away.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <string>

namespace vantorel {

class WindowNoticeBar : public Gtk::Box {
  public:
    WindowNoticeBar();

    // Shows the line, below any line already shown.
    void addLine(const std::string& line);

    bool isShown() const { return get_visible(); }
    std::string text() const { return text_.get_text(); }
    Gtk::Button& dismissButton() { return dismiss_; }

    static constexpr const char* kDismissLabel = "Dismiss";
    // Paths can be long; a notice never needs more than this to be read.
    static constexpr size_t kMaxCharacters = 2000;

  private:
    void dismiss();

    Gtk::Label text_;
    Gtk::Button dismiss_{kDismissLabel};
};

} // namespace vantorel
