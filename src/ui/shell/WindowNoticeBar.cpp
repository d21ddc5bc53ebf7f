// Notice strip layout: rows that follow the strip's lines one at a time.
#include "ui/shell/WindowNoticeBar.h"

#include "ui/shell/NoticeLineRow.h"
#include "ui/theme/SymbolIcons.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/image.h>

namespace vantorel {

namespace {
constexpr int kSpacing = 10;
constexpr int kRowSpacing = 4;

std::string moreLabel(size_t hidden) {
    return "Show " + std::to_string(hidden) + " more";
}
} // namespace

// Drawn by the window's style sheet, with the toolkit's own button: a
// themed frame measures at one size only, and the wrapped text beside it
// asks for its height at each width. A line is a row of its own: a new one
// is laid out alone, where one label holding every line was laid out whole
// again at each width the window tried.
WindowNoticeBar::WindowNoticeBar() : Gtk::Box(Gtk::Orientation::HORIZONTAL, kSpacing) {
    add_css_class("vr-notice-bar");
    set_visible(false);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(SymbolIcons::iconName("exclamationmark.triangle.fill"));
    icon->add_css_class("vr-notice-icon");
    icon->set_valign(Gtk::Align::START);
    append(*icon);

    rows_.set_spacing(kRowSpacing);
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller_.set_propagate_natural_height(true);
    scroller_.set_max_content_height(kMaxLinesHeight);
    scroller_.set_child(rows_);
    more_.add_css_class("vr-notice-more");
    more_.add_css_class("flat");
    more_.set_halign(Gtk::Align::START);
    more_.set_visible(false);
    more_.signal_clicked().connect(sigc::mem_fun(*this, &WindowNoticeBar::toggleMore));
    body_.set_hexpand(true);
    body_.append(scroller_);
    body_.append(more_);
    append(body_);

    dismiss_.add_css_class("vr-notice-dismiss");
    dismiss_.signal_clicked().connect(sigc::mem_fun(*this, &WindowNoticeBar::dismiss));
    // Centred by a box of its own: GTK 4.8 gives a button centred in a row
    // beside wrapped text more height at a great width than at none, which
    // it reports as a critical on every layout.
    auto* centred = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    centred->set_valign(Gtk::Align::CENTER);
    centred->append(dismiss_);
    append(*centred);

    connections_ += lines_.signalAdded().connect(sigc::mem_fun(*this, &WindowNoticeBar::onAdded));
    connections_ +=
        lines_.signalRepeated().connect(sigc::mem_fun(*this, &WindowNoticeBar::onRepeated));
    connections_ +=
        lines_.signalRemoved().connect(sigc::mem_fun(*this, &WindowNoticeBar::onRemoved));
    connections_ +=
        lines_.signalCleared().connect(sigc::mem_fun(*this, &WindowNoticeBar::onCleared));
}

void WindowNoticeBar::addLine(const std::string& line) {
    lines_.add(line);
    set_visible(true);
}

std::string WindowNoticeBar::text() const {
    std::string text;
    for (const auto& line : lines_.lines()) {
        if (!text.empty())
            text += '\n';
        text += rowOf_.at(line.id)->shownText();
    }
    return text;
}

void WindowNoticeBar::onAdded(const NoticeLines::Line& line) {
    auto* row = Gtk::make_managed<NoticeLineRow>(line.text);
    rowOf_[line.id] = row;
    rows_.prepend(*row);
    // The new row and the one it pushed past the newest few.
    showNewest(kShownLines + 1);
    updateMore();
}

void WindowNoticeBar::onRepeated(const NoticeLines::Line& line) {
    auto* row = rowOf_.at(line.id);
    row->setCount(line.count);
    rows_.reorder_child_at_start(*row);
    showNewest(kShownLines + 1);
}

void WindowNoticeBar::onRemoved(uint64_t id) {
    const auto found = rowOf_.find(id);
    rows_.remove(*found->second);
    rowOf_.erase(found);
    updateMore();
}

void WindowNoticeBar::onCleared() {
    for (const auto& [id, row] : rowOf_)
        rows_.remove(*row);
    rowOf_.clear();
    expanded_ = false;
    updateMore();
}

// Rows past the newest few are hidden, not scrolled away: a hidden row is
// neither measured nor drawn, so a new line costs what the few cost.
void WindowNoticeBar::showNewest(int rows) {
    int index = 0;
    for (auto* row = rows_.get_first_child(); row && index < rows;
         row = row->get_next_sibling(), ++index)
        row->set_visible(expanded_ || index < kShownLines);
}

void WindowNoticeBar::updateMore() {
    const size_t held = lines_.lines().size();
    more_.set_visible(held > static_cast<size_t>(kShownLines));
    if (more_.get_visible())
        more_.set_label(expanded_ ? kFewerLabel : moreLabel(held - kShownLines));
}

void WindowNoticeBar::toggleMore() {
    expanded_ = !expanded_;
    showNewest(static_cast<int>(lines_.lines().size()));
    updateMore();
    // Back to the newest, which stand first.
    if (!expanded_)
        scroller_.get_vadjustment()->set_value(0);
}

void WindowNoticeBar::dismiss() {
    set_visible(false);
    lines_.clear();
}

} // namespace vantorel
