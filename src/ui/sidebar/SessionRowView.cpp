// Session tile, card and rename field.
#include "ui/sidebar/SessionRowView.h"

#include "core/BidiIsolation.h"
#include "core/PathText.h"
#include "core/VR.h"
#include "core/panels/RelativeAge.h"
#include "core/panels/SessionRowModel.h"
#include "ui/BoxOrder.h"
#include "ui/claude/ClaudeCodeStatusItem.h"
#include "ui/panels/PanelStyles.h"
#include "ui/panels/PanelWidgets.h"
#include "ui/status/ActivePill.h"
#include "ui/status/ActivityBadge.h"

#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/overlay.h>
#include <gtkmm/separator.h>

#include <algorithm>

namespace vantorel {

namespace {
// Fixed size of a collapsed tile, in pixels, applied by buildTile's size request.
constexpr int kTileWidth = 48;
constexpr int kTileHeight = 46;
constexpr int kTileSpacing = 2;
constexpr int kCardSpacing = 6;
// Margins around the card's horizontal row, inside the overlay.
constexpr int kCardPaddingX = 12;
constexpr int kCardPaddingY = 14;
// Space between the pill and the text, and the pill's top and bottom inset.
constexpr int kPillGap = 10;
constexpr int kPillInset = 6;
// Least gap kept between the badges and the age label by the flexible space.
constexpr int kMinAgeGap = 4;
constexpr int kCloseInset = 6;
constexpr int kCloseIconSize = 15;
// Side inset of the coloured rule above the Claude items.
constexpr int kRuleInset = 12;
// Margins around each Claude item button.
constexpr int kItemPaddingX = 6;
constexpr int kItemPaddingY = 4;
constexpr int kItemSpacing = 4;
constexpr int kMenuSpacing = 2;

// The inactive card's pill shows the session colour faintly.
constexpr double kInactivePillOpacity = 0.3;

// Maps a model tint to a palette colour; the session tint falls out of the switch and returns the
// session's own colour.
RGBA tintColor(SessionRowModel::Tint tint, const RGBA& sessionColor) {
    switch (tint) {
    case SessionRowModel::Tint::teal:
        return VR::teal();
    case SessionRowModel::Tint::purple:
        return VR::purple();
    case SessionRowModel::Tint::amber:
        return VR::amber();
    case SessionRowModel::Tint::text2:
        return VR::text2();
    case SessionRowModel::Tint::session:
        break;
    }
    return sessionColor;
}
} // namespace

// Only event controllers are wired here; the tile or card content is built on the first update(),
// which must run before the row shows anything.
SessionRowView::SessionRowView(SessionManager& manager, SessionSidebarModel& model,
                               SessionManager::SessionRef session)
    : Gtk::Box(Gtk::Orientation::VERTICAL), manager_(manager), model_(model),
      session_(std::move(session)) {
    // The row's size is its own: a child that fills it must not stretch the list.
    set_vexpand(false);
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    connections_ +=
        click->signal_pressed().connect(sigc::mem_fun(*this, &SessionRowView::onPressed));
    add_controller(click);

    // The menu opens when the button is let go: mapped under the pointer
    // while it is still down, it got a release it never saw pressed, and GTK
    // warned of broken active-state accounting.
    auto secondary = Gtk::GestureClick::create();
    secondary->set_button(GDK_BUTTON_SECONDARY);
    // Claiming the press keeps other gestures from handling this sequence, so the release below
    // arrives and opens the menu.
    secondary->signal_pressed().connect([secondary = secondary.get()](int, double, double) {
        secondary->set_state(Gtk::EventSequenceState::CLAIMED);
    });
    // The menu opens only on a card, never a tile, and not while this row is being renamed.
    connections_ += secondary->signal_released().connect([this](int, double x, double y) {
        if (!context_.collapsed && !isEditing())
            showMenu(x, y);
    });
    add_controller(secondary);

    auto motion = Gtk::EventControllerMotion::create();
    // Entering sets the model's hover to this session unless renaming; leaving clears it only if
    // this row still holds it, so when the next row's enter arrives first, this row's leave does
    // not wipe the new hover.
    connections_ += motion->signal_enter().connect([this](double, double) {
        if (!isEditing())
            model_.setHoveredSessionID(session_->id);
    });
    connections_ += motion->signal_leave().connect([this] {
        if (model_.hoveredSessionID() == session_->id)
            model_.setHoveredSessionID(std::nullopt);
    });
    add_controller(motion);
}

// The popover is parented to this row but owned through menu_, so it is released here before the
// row goes away.
SessionRowView::~SessionRowView() {
    releaseMenu();
}

// The parent check makes a second call a no-op once the popover has been unparented.
void SessionRowView::releaseMenu() {
    // Unparented exactly once: by the list, by this destructor, or by the
    // box's dispose when GTK let go of the row first.
    if (menu_ && menu_->get_parent()) {
        menu_->popdown();
        menu_->unparent();
    }
}

// A popover counts as showing only while it is parented and visible.
bool SessionRowView::showsMenu() const {
    return menu_ && menu_->get_parent() && menu_->get_visible();
}

// A collapsed row is never editing, even when the model names this session as the one being
// renamed.
bool SessionRowView::isEditing() const {
    return !context_.collapsed && model_.editingSessionID() == session_->id;
}

// Compared by id, so any reference to the same session counts as active.
bool SessionRowView::isActive() const {
    const auto& active = manager_.activeSession();
    return active && active->id == session_->id;
}

// Stores the context, then rebuilds the content only when the mode or the session colour class
// changed, e.g. a card whose colour index moves from 2 to 3 gets a new class and is rebuilt;
// otherwise the existing tile or card is refreshed in place.
void SessionRowView::update(const Context& context) {
    context_ = context;
    hovered_ = model_.hoveredSessionID() == session_->id;
    const std::string colorClass = PanelStyles::sessionColorClass(session_->colorIndex);
    if (builtCollapsed_ != context_.collapsed || colorClass != colorClass_) {
        // Tile and card share nothing: the sidebar's mode switch builds anew.
        colorClass_ = colorClass;
        if (content_)
            remove(*content_);
        content_ = nullptr;
        // Every pointer into the old content is cleared, since those widgets leave with it and the
        // new mode may not rebuild them.
        initials_ = name_ = path_ = age_ = nullptr;
        renameField_ = nullptr;
        nameSlot_ = badgeRow_ = column_ = nullptr;
        closeButton_ = nullptr;
        rule_ = nullptr;
        pill_ = nullptr;
        badges_.clear();
        items_.clear();
        // The shape class and every "sc-"-prefixed class are dropped so setDecoration starts from
        // a clean set; rfind at 0 is a prefix test.
        for (const char* cls : {"vr-tile", "vr-card"})
            remove_css_class(cls);
        for (const auto& cls : get_css_classes())
            if (cls.raw().rfind("sc-", 0) == 0)
                remove_css_class(cls);
        // The tile sets a fixed size and the card sets none, so the request is reset before
        // building either.
        set_size_request(-1, -1);
        set_has_tooltip(false);
        content_ = context_.collapsed ? buildTile() : buildCard();
        append(*content_);
        builtCollapsed_ = context_.collapsed;
    }
    if (context_.collapsed)
        showTile();
    else
        showCard();
    if (isActive())
        add_css_class("active");
    else
        remove_css_class("active");
    // Re-applied so the hover class and close button follow a change in editing state, not only a
    // change of hover.
    setHovered(hovered_);
}

// Adds the shape class and the current session colour class to the row itself.
void SessionRowView::setDecoration(const char* shape) {
    add_css_class(shape);
    add_css_class(colorClass_);
}

// Hover styling and the close button are both suppressed while renaming; closeButton_ is null on a
// tile, so only cards get a close button.
void SessionRowView::setHovered(bool hovered) {
    hovered_ = hovered;
    if (hovered && !isEditing())
        add_css_class("hover");
    else
        remove_css_class("hover");
    if (closeButton_)
        closeButton_->set_visible(hovered && !isEditing());
}

// A fixed-size, centred column holding the initials and a dot in the session colour; the initials
// text is filled in by showTile.
Gtk::Widget* SessionRowView::buildTile() {
    setDecoration("vr-tile");
    set_size_request(kTileWidth, kTileHeight);
    set_halign(Gtk::Align::CENTER);

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kTileSpacing);
    column->set_valign(Gtk::Align::CENTER);
    column->set_halign(Gtk::Align::CENTER);
    column->set_vexpand(true);
    initials_ = PanelWidgets::label({}, "vr-tile-initials");
    initials_->set_xalign(0.5);
    column->append(*initials_);
    auto* dot = Gtk::make_managed<Gtk::Box>();
    dot->add_css_class("vr-tile-dot");
    dot->add_css_class(colorClass_);
    dot->set_halign(Gtk::Align::CENTER);
    column->append(*dot);
    return column;
}

// Texts are set only when they differ from what is shown; the tooltip carries the full name,
// bidi-isolated like the card's name.
void SessionRowView::showTile() {
    const std::string initials = SessionRowModel::initials(session_->name);
    if (initials_->get_text().raw() != initials)
        initials_->set_text(initials);
    const std::string name = BidiIsolation::isolate(session_->name);
    if (get_tooltip_text().raw() != name)
        set_tooltip_text(name);
}

// column_ holds an overlay with the card row and the close button in its top-right corner, then
// the rule, then the Claude items that showClaudeItems appends after the rule.
Gtk::Widget* SessionRowView::buildCard() {
    setDecoration("vr-card");
    set_halign(Gtk::Align::FILL);

    column_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    auto* main = Gtk::make_managed<Gtk::Overlay>();
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    row->set_margin_start(kCardPaddingX);
    row->set_margin_end(kCardPaddingX);
    row->set_margin_top(kCardPaddingY);
    row->set_margin_bottom(kCardPaddingY);
    pill_ = Gtk::make_managed<ActivePill>(pillColor(), true);
    pill_->set_margin_end(kPillGap);
    pill_->set_margin_top(kPillInset);
    pill_->set_margin_bottom(kPillInset);
    row->append(*pill_);

    auto* text = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kCardSpacing);
    text->set_hexpand(true);
    // The name and, while renaming, the field in its place.
    nameSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    name_ = PanelWidgets::label({}, "vr-card-name");
    name_->set_ellipsize(Pango::EllipsizeMode::END);
    name_->set_single_line_mode(true);
    nameSlot_->append(*name_);
    text->append(*nameSlot_);
    path_ = PanelWidgets::label({}, "vr-card-path");
    path_->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    path_->set_single_line_mode(true);
    text->append(*path_);
    auto* facts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kCardSpacing);
    badgeRow_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kItemSpacing);
    facts->append(*badgeRow_);
    // The flexible space pushes the age label to the right end while keeping at least kMinAgeGap
    // after the badges.
    facts->append(*PanelWidgets::flexibleSpace(kMinAgeGap));
    age_ = PanelWidgets::label({}, "vr-card-age");
    facts->append(*age_);
    text->append(*facts);
    row->append(*text);
    main->set_child(*row);

    // Closing goes through the model's requestClose; the button stays hidden until setHovered
    // shows it.
    closeButton_ = PanelWidgets::iconButton(
        {"xmark.circle.fill", kCloseIconSize, "vr-close-session", "", "Close session"},
        [this] { model_.requestClose(*session_); });
    closeButton_->set_halign(Gtk::Align::END);
    closeButton_->set_valign(Gtk::Align::START);
    closeButton_->set_margin(kCloseInset);
    closeButton_->set_visible(false);
    main->add_overlay(*closeButton_);
    column_->append(*main);

    auto* rule = Gtk::make_managed<Gtk::Box>();
    rule->add_css_class("vr-card-rule");
    rule->add_css_class(colorClass_);
    rule->set_margin_start(kRuleInset);
    rule->set_margin_end(kRuleInset);
    // Hidden until showClaudeItems has at least one item to list below it.
    rule->set_visible(false);
    rule_ = rule;
    column_->append(*rule);
    return column_;
}

// The tab list is read once and shared by the badges and the Claude items; the age is recomputed
// against the current time on each call.
void SessionRowView::showCard() {
    const auto tabs = manager_.tabs(*session_);
    pill_->setColor(pillColor());
    showName();
    const std::string path =
        BidiIsolation::isolatePath(shortenedWithTilde(session_->workingDirectory));
    if (path_->get_text().raw() != path)
        path_->set_text(path);
    showBadges(tabs);
    const std::string age = RelativeAge::text(session_->lastActivity, Clock::now());
    if (age_->get_text().raw() != age)
        age_->set_text(age);
    showClaudeItems(tabs);
}

// The rename field is created the first time this row is edited and then kept, with the label and
// field swapping visibility.
void SessionRowView::showName() {
    const std::string name = BidiIsolation::isolate(session_->name);
    if (name_->get_text().raw() != name)
        name_->set_text(name);
    const bool editing = isEditing();
    if (editing && !renameField_) {
        renameField_ = Gtk::make_managed<Gtk::Entry>();
        renameField_->add_css_class("vr-rename");
        renameField_->add_css_class("vr-card-name");
        renameField_->set_placeholder_text("Name");
        renameField_->set_has_frame(false);
        // A one-character width keeps the entry's requested width small, so the field fits the
        // name slot instead of widening the card.
        renameField_->set_width_chars(1);
        connections_ += renameField_->signal_changed().connect(
            [this] { model_.setEditingName(renameField_->get_text()); });
        // Return is the only way out: no cancel key, and focus loss keeps it open.
        connections_ += renameField_->signal_activate().connect([this] { model_.commitRename(); });
        nameSlot_->append(*renameField_);
    }
    // Typing keeps the model's text equal to the field's; a fresh start of
    // renaming brings the session's name back into the field.
    if (editing && renameField_->get_text().raw() != model_.editingName())
        renameField_->set_text(model_.editingName());
    name_->set_visible(!editing);
    if (renameField_)
        renameField_->set_visible(editing);
}

// Reconciles the shown badges with the model's list by label: e.g. shown [A, B, C] and wanted [C,
// A] reuses C and A, places C first and A after it, and removes B.
void SessionRowView::showBadges(const std::vector<SessionTab>& tabs) {
    const RGBA sessionColor = VR::sessionColor(session_->colorIndex);
    const auto wanted = SessionRowModel::tabBadges(tabs);
    // Badges by their label, in the model's order; one gone is taken out.
    std::vector<std::pair<ActivityBadge*, SessionRowModel::TabBadge>> shown;
    ActivityBadge* previous = nullptr;
    for (const auto& badge : wanted) {
        auto it = std::find_if(badges_.begin(), badges_.end(),
                               [&](const auto& b) { return b.second.label == badge.label; });
        ActivityBadge* widget = it != badges_.end() ? it->first : nullptr;
        if (!widget) {
            widget = Gtk::make_managed<ActivityBadge>(badge.label, badge.count,
                                                      tintColor(badge.tint, sessionColor));
            badgeRow_->append(*widget);
        } else {
            // A reused badge is redrawn only when its label, count or tint changed.
            if (!(it->second == badge))
                widget->set(badge.label, badge.count, tintColor(badge.tint, sessionColor));
            badges_.erase(it);
        }
        // Placing each badge after the previous one leaves the row in the model's order.
        placeAfter(*badgeRow_, *widget, previous);
        previous = widget;
        shown.emplace_back(widget, badge);
    }
    for (const auto& [widget, badge] : badges_)
        badgeRow_->remove(*widget);
    badges_ = std::move(shown);
}

// Same reconciliation as the badges, keyed by tab id; this session's active tab is looked up in
// the manager's map, and a missing entry passes nullopt.
void SessionRowView::showClaudeItems(const std::vector<SessionTab>& tabs) {
    const RGBA sessionColor = VR::sessionColor(session_->colorIndex);
    const auto& activeTabs = manager_.activeTabID();
    const auto activeTab = activeTabs.find(session_->id);
    const auto wanted = SessionRowModel::claudeItems(
        tabs, activeTab != activeTabs.end() ? std::optional(activeTab->second) : std::nullopt,
        isActive(), context_.statusOf);
    // The rule is shown only when there is at least one item below it.
    rule_->set_visible(!wanted.empty());
    // Items by tab, in tab order after the rule; a closed tab's item goes.
    std::vector<ShownItem> shown;
    Gtk::Widget* previous = rule_;
    for (const auto& item : wanted) {
        auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const ShownItem& i) { return i.tabID == item.tab.id; });
        ShownItem current;
        if (it != items_.end()) {
            current = std::move(*it);
            items_.erase(it);
        } else {
            current.tabID = item.tab.id;
            current.button = buildClaudeItem(item.tab.id);
            // Relies on buildClaudeItem returning a Button whose child is a ClaudeCodeStatusItem.
            current.item = static_cast<ClaudeCodeStatusItem*>(
                static_cast<Gtk::Button*>(current.button)->get_child());
            column_->append(*current.button);
        }
        // An item is redrawn only when its nickname, status or active flag changed; colour changes
        // are applied by restyle.
        if (!current.shown || current.shown->tab.nickname != item.tab.nickname ||
            !(current.shown->status == item.status) ||
            current.shown->isActiveTab != item.isActiveTab)
            current.item->set(item.tab.nickname, item.status, item.isActiveTab, sessionColor);
        current.shown = item;
        // Each item is moved after the previous one, starting from the rule, so items follow the
        // rule in the model's tab order.
        column_->reorder_child_after(*current.button, *previous);
        previous = current.button;
        shown.push_back(std::move(current));
    }
    for (const auto& gone : items_)
        column_->remove(*gone.button);
    items_ = std::move(shown);
}

// The click looks the tab up by id in the session's current tabs, so it acts on the tab's latest
// record, and on nothing if the tab is gone.
Gtk::Widget* SessionRowView::buildClaudeItem(const std::string& tabID) {
    auto* content =
        Gtk::make_managed<ClaudeCodeStatusItem>(std::string(), ClaudeSessionState::Status::idle(),
                                                false, VR::sessionColor(session_->colorIndex));
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->add_css_class("vr-plain");
    button->add_css_class("vr-claude-item");
    button->set_child(*content);
    // Clicking an item does not take keyboard focus.
    button->set_focus_on_click(false);
    button->set_margin_start(kItemPaddingX);
    button->set_margin_end(kItemPaddingX);
    button->set_margin_top(kItemPaddingY);
    button->set_margin_bottom(kItemPaddingY);
    connections_ += button->signal_clicked().connect([this, tabID] {
        for (const auto& t : manager_.tabs(*session_))
            if (t.id == tabID)
                return model_.selectClaudeTab(*session_, t);
    });
    return button;
}

// The active row gets the full session colour; otherwise the alpha is scaled by
// kInactivePillOpacity, e.g. alpha 1.0 becomes 0.3.
RGBA SessionRowView::pillColor() const {
    const RGBA sessionColor = VR::sessionColor(session_->colorIndex);
    return isActive() ? sessionColor
                      : sessionColor.withAlpha(sessionColor.alpha * kInactivePillOpacity);
}

void SessionRowView::restyle() {
    // Shapes and session colours come from the shared sheet's classes; only
    // the colours drawn or set here follow by hand.
    const RGBA sessionColor = VR::sessionColor(session_->colorIndex);
    if (pill_)
        pill_->setColor(pillColor());
    for (const auto& [shown, badge] : badges_)
        shown->set(badge.label, badge.count, tintColor(badge.tint, sessionColor));
    for (const auto& i : items_)
        if (i.shown)
            i.item->set(i.shown->tab.nickname, i.shown->status, i.shown->isActiveTab, sessionColor);
}

// Focus is given only while the field exists and is shown, i.e. while renaming on a card.
void SessionRowView::focusRenameField() {
    if (renameField_ && renameField_->get_visible())
        renameField_->grab_focus();
}

// Walks from the widget under the point up to this row; any Button on the way means the press
// belongs to the close button, a Claude item or another button, not the row.
bool SessionRowView::isOnButton(double x, double y) {
    for (auto* w = pick(x, y, Gtk::PickFlags::DEFAULT); w && w != this; w = w->get_parent())
        if (dynamic_cast<Gtk::Button*>(w))
            return true;
    return false;
}

// One press selects the session and a double press on a card starts renaming; later press counts
// are ignored, as are presses on buttons or during a rename.
void SessionRowView::onPressed(int pressCount, double x, double y) {
    if (isEditing() || isOnButton(x, y))
        return;
    if (pressCount == 1)
        manager_.selectSession(*session_);
    else if (pressCount == 2 && !context_.collapsed)
        model_.beginRename(*session_);
}

// The popover is built once and reused; it is parented again if releaseMenu took it off, then
// pointed at a 1×1 rectangle at the click point.
void SessionRowView::showMenu(double x, double y) {
    if (!menu_) {
        menu_ = std::make_unique<Gtk::Popover>();
        menu_->set_has_arrow(false);
        auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kMenuSpacing);
        auto* rename = Gtk::make_managed<Gtk::Button>("Rename");
        rename->add_css_class("flat");
        // The menu is closed before the model call, for both Rename and Close.
        connections_ += rename->signal_clicked().connect([this] {
            menu_->popdown();
            model_.beginRename(*session_);
        });
        auto* close = Gtk::make_managed<Gtk::Button>("Close");
        close->add_css_class("flat");
        close->add_css_class("vr-menu-destructive");
        connections_ += close->signal_clicked().connect([this] {
            menu_->popdown();
            model_.requestClose(*session_);
        });
        // Left-aligns both menu labels.
        for (auto* button : {rename, close})
            if (auto* text = dynamic_cast<Gtk::Label*>(button->get_child()))
                text->set_xalign(0);
        box->append(*rename);
        box->append(*Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL));
        box->append(*close);
        menu_->set_child(*box);
    }
    if (!menu_->get_parent())
        menu_->set_parent(*this);
    const Gdk::Rectangle at(static_cast<int>(x), static_cast<int>(y), 1, 1);
    menu_->set_pointing_to(at);
    menu_->popup();
}

} // namespace vantorel
