// A strip at the top of the main window for what the user must learn once
// (a store moved aside, sessions that cannot be saved, files that could not
// be opened): one row a notice, newest first, a repeat folded into its row
// with a count; the newest few shown, the rest a click away; and a button
// that puts it all away.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/shell/NoticeLines.h"
#include "ui/WrappedTextScroller.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vantorel {

class NoticeLineRow;

class WindowNoticeBar : public Gtk::Box {
  public:
    WindowNoticeBar();

    // Shows the line as the newest; a line shown already moves up and
    // counts the time again.
    void addLine(const std::string& line);

    bool isShown() const { return get_visible(); }
    // The lines held, oldest first, one a line, each as its row shows it.
    std::string text() const;
    Gtk::Button& dismissButton() { return dismiss_; }
    // Shows the older lines, or the newest few again.
    Gtk::Button& moreButton() { return more_; }

    static constexpr const char* kDismissLabel = "Dismiss";
    static constexpr const char* kFewerLabel = "Show fewer";
    // The newest lines shown before the others are asked for.
    static constexpr int kShownLines = 3;
    // Past this the lines scroll: a strip of many long lines would push the
    // terminal off the window.
    static constexpr int kMaxLinesHeight = 160;

  private:
    void onAdded(const NoticeLines::Line& line);
    void onRepeated(const NoticeLines::Line& line);
    void onRemoved(uint64_t id);
    void onCleared();
    // The first `rows` rows shown or not as the newest few are; past them
    // nothing changed.
    void showNewest(int rows);
    void updateMore();
    void toggleMore();
    void dismiss();

    NoticeLines lines_;
    Gtk::Box body_{Gtk::Orientation::VERTICAL};
    WrappedTextScroller scroller_;
    Gtk::Box rows_{Gtk::Orientation::VERTICAL};
    Gtk::Button more_;
    Gtk::Button dismiss_{kDismissLabel};
    std::unordered_map<uint64_t, NoticeLineRow*> rowOf_;
    bool expanded_ = false;
    ConnectionHolder connections_;
};

} // namespace vantorel
