// Title row widgets.
#include "ui/tabbar/TitleBreadcrumbView.h"

#include "core/BidiIsolation.h"
#include "ui/tabbar/TabBarStyle.h"
#include "ui/theme/SymbolIcons.h"

namespace vantorel {

namespace {
constexpr int kLeadingSpace = 8;
constexpr int kContentSpacing = 5;
constexpr int kLabelSpacing = 4;

// Clears both the text and fill classes of every role before adding the wanted one. This lets the
// label and the circle switch roles between calls without keeping stale classes.
void setColorClass(Gtk::Widget& widget, const std::string& wanted) {
    for (auto role : {TabBarColor::text0, TabBarColor::text1, TabBarColor::text2,
                      TabBarColor::text3, TabBarColor::teal}) {
        widget.remove_css_class(TabBarStyle::colorClass(role));
        widget.remove_css_class(TabBarStyle::fillClass(role));
    }
    widget.add_css_class(wanted);
}
} // namespace

TitleBreadcrumbView::TitleBreadcrumbView()
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 0),
      content_(Gtk::Orientation::HORIZONTAL, kContentSpacing),
      process_(Gtk::Orientation::HORIZONTAL, kLabelSpacing) {
    add_css_class("vr-tabbar-title");
    content_.set_margin_start(kLeadingSpace);
    content_.set_valign(Gtk::Align::CENTER);
    content_.set_hexpand(true);
    content_.set_halign(Gtk::Align::START);
    breadcrumb_.add_css_class("vr-breadcrumb");
    breadcrumb_.add_css_class(TabBarStyle::colorClass(TabBarColor::text2));
    breadcrumb_.set_single_line_mode(true);
    // Start ellipsizing keeps the end of the folder path visible when space runs short.
    breadcrumb_.set_ellipsize(Pango::EllipsizeMode::START);
    chevron_.set_from_icon_name(SymbolIcons::iconName("chevron.right"));
    chevron_.add_css_class("vr-breadcrumb-chevron");
    chevron_.add_css_class(TabBarStyle::colorClass(TabBarColor::text3));
    circle_.add_css_class("vr-status-circle");
    circle_.set_valign(Gtk::Align::CENTER);
    label_.add_css_class("vr-process-label");
    label_.set_single_line_mode(true);
    // The process label is cut at its end instead.
    label_.set_ellipsize(Pango::EllipsizeMode::END);
    process_.set_valign(Gtk::Align::CENTER);
    process_.append(circle_);
    process_.append(label_);
    content_.append(breadcrumb_);
    content_.append(chevron_);
    content_.append(process_);
    append(content_);
    // Hidden until show receives content. This matches shown_ starting empty.
    content_.set_visible(false);
}

// Returns early when the content equals what is already shown, so repeated refreshes with
// unchanged content touch no widgets.
void TitleBreadcrumbView::show(const std::optional<TitleBreadcrumb::Content>& content) {
    if (content == shown_)
        return;
    shown_ = content;
    content_.set_visible(content.has_value());
    if (!content) {
        // The texts are cleared as well, so breadcrumbText and labelText report empty while
        // nothing is shown.
        breadcrumb_.set_text("");
        label_.set_text("");
        circle_.set_visible(false);
        return;
    }
    // The breadcrumb goes through isolatePath, while the label uses plain isolate.
    breadcrumb_.set_text(BidiIsolation::isolatePath(content->breadcrumb));
    label_.set_text(BidiIsolation::isolate(content->label.text));
    setColorClass(label_, TabBarStyle::colorClass(content->label.textColor));
    // The circle appears only when the content carries a circle colour. Its fill class is then set
    // to that role.
    circle_.set_visible(content->label.circleColor.has_value());
    if (content->label.circleColor)
        setColorClass(circle_, TabBarStyle::fillClass(*content->label.circleColor));
}

} // namespace vantorel
