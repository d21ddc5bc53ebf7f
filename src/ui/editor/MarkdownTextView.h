// The document's editing surface: a plain-text view coloured like the
// terminal, whose every change and save goes to the coordinator.
#pragma once

#include "core/editor/MarkdownTextCoordinator.h"
#include "ui/editor/ScopedCss.h"

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <memory>

namespace vantorel {

class MarkdownTextView : public Gtk::ScrolledWindow {
  public:
    // The coordinator must outlive the view. The skin's colours are read
    // once here: a built editor keeps them.
    MarkdownTextView(MarkdownTextCoordinator& coordinator, const std::string& initialText);
    ~MarkdownTextView() override;

    Gtk::TextView& textView() { return view_; }

  private:
    MarkdownTextCoordinator& coordinator_;
    Gtk::TextView view_;
    std::unique_ptr<ScopedCss> css_;
};

} // namespace vantorel
