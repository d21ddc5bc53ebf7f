// One line of the window's notice strip: the notice's text, which can be
// selected and copied (a moved-aside path is there to be copied), and how
// many times it came once it came again.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <string>

namespace vantorel {

class NoticeLineRow : public Gtk::Box {
  public:
    explicit NoticeLineRow(const std::string& text);

    // Shown after the text from the second time on.
    void setCount(int count);
    // The text, then the count when it shows.
    std::string shownText() const;

    // Paths can be long; a notice never needs more than this to be read.
    static constexpr size_t kMaxCharacters = 2000;

  private:
    Gtk::Label text_;
    Gtk::Label count_;
};

} // namespace vantorel
