// The document's editing surface: a plain-text view coloured like the
// terminal, with a find bar (Ctrl+F), whose every change and save goes to
// the coordinator.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/editor/MarkdownTextCoordinator.h"
#include "ui/editor/ScopedCss.h"

#include <gtkmm/box.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchbar.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/shortcutcontroller.h>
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
    // A large document arrives in slices; until the last one it is read-only
    // and nothing of it is saved.
    bool isLoading() const { return loadSlices_.connected(); }

    // Text up to this size is shown at once; a larger one in slices of about
    // this size, one per turn of the main loop.
    static constexpr size_t kSliceBytes = 64 * 1024;
    // Of a larger one, about this much shows while the rest arrives: some
    // screens of it, laid out and drawn in the turn that opens the view.
    static constexpr size_t kFirstShownBytes = 16 * 1024;

  private:
    // Appends the next slice of the document, of about `bytes`, to
    // `buffer`; false when it was the last.
    bool appendSlice(const Glib::RefPtr<Gtk::TextBuffer>& buffer, size_t bytes = kSliceBytes);
    // Shows the filled buffer in place of the start shown meanwhile, at the
    // line that was at the top.
    void showFilled();
    // Connects the buffer to the coordinator once the whole text is in.
    void finishLoading();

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
    std::string pending_;
    size_t pendingOffset_ = 0;
    // A large document fills this buffer, which no view shows until it is
    // whole: in the view's own buffer every slice was laid out, drawn and
    // told to the accessibility bus, many times the cost of the slice.
    Glib::RefPtr<Gtk::TextBuffer> filling_;
    sigc::connection loadSlices_;
    Glib::RefPtr<Gtk::EventControllerFocus> focus_;
    Glib::RefPtr<Gtk::ShortcutController> shortcuts_;
    ConnectionHolder connections_;
};

} // namespace vantorel
