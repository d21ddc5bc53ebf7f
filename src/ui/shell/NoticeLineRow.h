// One line of the window's notice strip: the notice's text, which can be
// selected and copied (a moved-aside path is there to be copied), and how
// many times it came once it came again.
#pragma once

#include "core/UserNotices.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <string>

namespace vantorel {

class NoticeLineRow : public Gtk::Box {
  public:
    explicit NoticeLineRow(const std::string& text);
    ~NoticeLineRow() override;
    NoticeLineRow(const NoticeLineRow&) = delete;
    NoticeLineRow& operator=(const NoticeLineRow&) = delete;

    // Shown after the text from the second time on.
    void setCount(int count);
    // The text, then the count when it shows.
    std::string shownText() const;

    // A notice is never cut to fit: the strip scrolls. This bounds only
    // what Pango is given, as the notices themselves are.
    static constexpr size_t kMaxCharacters = UserNotices::kMaxTextBytes;

  private:
    // A copy, and what the middle button pastes, take the selection as it
    // reads: without the invisible marks that keep a name's direction,
    // which the toolkit's own carry along (the visible codes such as
    // "<U+202E>" stay).
    static void onCopy(GtkLabel* label, NoticeLineRow* row);
    static void onPrimaryChanged(GdkClipboard* clipboard, NoticeLineRow* row);
    std::string selectedText() const;

    Gtk::Label text_;
    Gtk::Label count_;
    GdkClipboard* primary_ = nullptr;
    gulong primaryChanged_ = 0;
    // The label's own provider of its selection, once it has offered one.
    GdkContentProvider* provider_ = nullptr;
};

} // namespace vantorel
