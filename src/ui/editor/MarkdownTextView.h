// The document's editing surface: a plain-text view coloured like the
// terminal, with a find bar (Ctrl+F), whose every change and save goes to
// the coordinator.
#pragma once

#include "core/editor/MarkdownTextCoordinator.h"
#include "ui/editor/ScopedCss.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchbar.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/textview.h>
#include <memory>

namespace vantorel {

class MarkdownTextView : public Gtk::Box {
  public:
    // The coordinator must outlive the view. The skin's colours are read
    // once here: a built editor keeps them.
    MarkdownTextView(MarkdownTextCoordinator& coordinator, const std::string& initialText);
    ~MarkdownTextView() override;

    Gtk::TextView& textView() { return view_; }

  private:
    // Selects the next match of the find text after the selection, wrapping
    // round to the start.
    void findNext(bool afterSelection);

    MarkdownTextCoordinator& coordinator_;
    Gtk::SearchBar findBar_;
    Gtk::SearchEntry findEntry_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TextView view_;
    std::unique_ptr<ScopedCss> css_;
    sigc::connection changed_;
};

} // namespace vantorel
