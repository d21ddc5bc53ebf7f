// Session tile, card and rename field.
#include "ui/sidebar/SessionRowView.h"

#include "core/PathText.h"
#include "core/VR.h"
#include "core/panels/RelativeAge.h"
#include "core/panels/SessionRowModel.h"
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

namespace vantorel {

namespace {
constexpr int kTileWidth = 48;
constexpr int kTileHeight = 46;
constexpr int kTileSpacing = 2;
constexpr int kCardSpacing = 6;
constexpr int kCardPaddingX = 12;
constexpr int kCardPaddingY = 14;
constexpr int kPillGap = 10;
constexpr int kPillInset = 6;
constexpr int kMinAgeGap = 4;
constexpr int kCloseInset = 6;
constexpr int kCloseIconSize = 15;
constexpr int kRuleInset = 12;
constexpr int kItemPaddingX = 6;
constexpr int kItemPaddingY = 4;
constexpr int kItemSpacing = 4;
constexpr int kMenuSpacing = 2;

// The inactive card's pill shows the session colour faintly.
constexpr double kInactivePillOpacity = 0.3;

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

SessionRowView::SessionRowView(SessionManager& manager, SessionSidebarModel& model,
                               SessionManager::SessionRef session)
    : Gtk::Box(Gtk::Orientation::VERTICAL), manager_(manager), model_(model),
      session_(std::move(session)) {
    // The row's size is its own: a child that fills it must not stretch the list.
    set_vexpand(false);
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    click->signal_pressed().connect(sigc::mem_fun(*this, &SessionRowView::onPressed));
    add_controller(click);

    auto secondary = Gtk::GestureClick::create();
    secondary->set_button(GDK_BUTTON_SECONDARY);
    secondary->signal_pressed().connect([this](int, double x, double y) {
        if (!context_.collapsed && !isEditing())
            showMenu(x, y);
    });
    add_controller(secondary);

    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([this](double, double) {
        if (!isEditing())
            model_.setHoveredSessionID(session_->id);
    });
    motion->signal_leave().connect([this] {
        if (model_.hoveredSessionID() == session_->id)
            model_.setHoveredSessionID(std::nullopt);
    });
    add_controller(motion);
}

SessionRowView::~SessionRowView() {
    releaseMenu();
}

void SessionRowView::releaseMenu() {
    // Unparented exactly once: by the list, by this destructor, or by the
    // box's dispose when GTK let go of the row first.
    if (menu_ && menu_->get_parent()) {
        menu_->popdown();
        menu_->unparent();
    }
}

bool SessionRowView::showsMenu() const {
    return menu_ && menu_->get_parent() && menu_->get_visible();
}

bool SessionRowView::isEditing() const {
    return !context_.collapsed && model_.editingSessionID() == session_->id;
}

bool SessionRowView::isActive() const {
    const auto& active = manager_.activeSession();
    return active && active->id == session_->id;
}

void SessionRowView::update(const Context& context) {
    context_ = context;
    colorClass_ = PanelStyles::sessionColorClass(session_->colorIndex);
    if (content_)
        remove(*content_);
    closeButton_ = nullptr;
    renameField_ = nullptr;
    pill_ = nullptr;
    badges_.clear();
    items_.clear();
    hovered_ = model_.hoveredSessionID() == session_->id;

    for (const char* cls : {"vr-tile", "vr-card"})
        remove_css_class(cls);
    for (const auto& cls : get_css_classes())
        if (cls.raw().rfind("sc-", 0) == 0)
            remove_css_class(cls);
    set_size_request(-1, -1);
    set_has_tooltip(false);

    if (context_.collapsed)
        content_ = buildTile();
    else
        content_ = buildCard();
    append(*content_);
    if (isActive())
        add_css_class("active");
    else
        remove_css_class("active");
    setHovered(hovered_);
}

void SessionRowView::setDecoration(const char* shape) {
    add_css_class(shape);
    add_css_class(colorClass_);
}

void SessionRowView::setHovered(bool hovered) {
    hovered_ = hovered;
    if (hovered && !isEditing())
        add_css_class("hover");
    else
        remove_css_class("hover");
    if (closeButton_)
        closeButton_->set_visible(hovered && !isEditing());
}

Gtk::Widget* SessionRowView::buildTile() {
    setDecoration("vr-tile");
    set_size_request(kTileWidth, kTileHeight);
    set_halign(Gtk::Align::CENTER);
    set_tooltip_text(session_->name);

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kTileSpacing);
    column->set_valign(Gtk::Align::CENTER);
    column->set_halign(Gtk::Align::CENTER);
    column->set_vexpand(true);
    auto* initials =
        PanelWidgets::label(SessionRowModel::initials(session_->name), "vr-tile-initials");
    initials->set_xalign(0.5);
    column->append(*initials);
    auto* dot = Gtk::make_managed<Gtk::Box>();
    dot->add_css_class("vr-tile-dot");
    dot->add_css_class(colorClass_);
    dot->set_halign(Gtk::Align::CENTER);
    column->append(*dot);
    return column;
}

Gtk::Widget* SessionRowView::buildCard() {
    setDecoration("vr-card");
    set_halign(Gtk::Align::FILL);
    const auto tabs = manager_.tabs(*session_);

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    auto* main = Gtk::make_managed<Gtk::Overlay>();
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    row->set_margin_start(kCardPaddingX);
    row->set_margin_end(kCardPaddingX);
    row->set_margin_top(kCardPaddingY);
    row->set_margin_bottom(kCardPaddingY);
    const RGBA sessionColor = VR::sessionColor(session_->colorIndex);
    auto* pill = Gtk::make_managed<ActivePill>(pillColor(), true);
    pill_ = pill;
    pill->set_margin_end(kPillGap);
    pill->set_margin_top(kPillInset);
    pill->set_margin_bottom(kPillInset);
    row->append(*pill);

    auto* text = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kCardSpacing);
    text->set_hexpand(true);
    if (isEditing()) {
        text->append(*buildRenameField());
    } else {
        auto* name = PanelWidgets::label(session_->name, "vr-card-name");
        name->set_ellipsize(Pango::EllipsizeMode::END);
        name->set_single_line_mode(true);
        text->append(*name);
    }
    auto* path =
        PanelWidgets::label(shortenedWithTilde(session_->workingDirectory), "vr-card-path");
    path->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    path->set_single_line_mode(true);
    text->append(*path);
    auto* facts = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kCardSpacing);
    auto* badges = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kItemSpacing);
    for (const auto& badge : SessionRowModel::tabBadges(tabs)) {
        auto* shown = Gtk::make_managed<ActivityBadge>(badge.label, badge.count,
                                                       tintColor(badge.tint, sessionColor));
        badges_.emplace_back(shown, badge);
        badges->append(*shown);
    }
    facts->append(*badges);
    facts->append(*PanelWidgets::flexibleSpace(kMinAgeGap));
    facts->append(*PanelWidgets::label(RelativeAge::text(session_->lastActivity, Clock::now()),
                                       "vr-card-age"));
    text->append(*facts);
    row->append(*text);
    main->set_child(*row);

    closeButton_ = PanelWidgets::iconButton(
        {"xmark.circle.fill", kCloseIconSize, "vr-close-session", "", "Close session"},
        [this] { model_.requestClose(*session_); });
    closeButton_->set_halign(Gtk::Align::END);
    closeButton_->set_valign(Gtk::Align::START);
    closeButton_->set_margin(kCloseInset);
    closeButton_->set_visible(false);
    main->add_overlay(*closeButton_);
    column->append(*main);

    const auto& activeTabs = manager_.activeTabID();
    const auto activeTab = activeTabs.find(session_->id);
    const auto items = SessionRowModel::claudeItems(
        tabs, activeTab != activeTabs.end() ? std::optional(activeTab->second) : std::nullopt,
        isActive(), context_.statusOf);
    if (!items.empty()) {
        auto* rule = Gtk::make_managed<Gtk::Box>();
        rule->add_css_class("vr-card-rule");
        rule->add_css_class(colorClass_);
        rule->set_margin_start(kRuleInset);
        rule->set_margin_end(kRuleInset);
        column->append(*rule);
        for (const auto& item : items)
            column->append(*buildClaudeItem(item));
    }
    return column;
}

Gtk::Widget* SessionRowView::buildClaudeItem(const SessionRowModel::ClaudeItem& item) {
    const auto& tab = item.tab;
    auto* content = Gtk::make_managed<ClaudeCodeStatusItem>(
        tab.nickname, item.status, item.isActiveTab, VR::sessionColor(session_->colorIndex));
    items_.emplace_back(content, item);

    auto* button = Gtk::make_managed<Gtk::Button>();
    button->add_css_class("vr-plain");
    button->add_css_class("vr-claude-item");
    button->set_child(*content);
    button->set_focus_on_click(false);
    button->set_margin_start(kItemPaddingX);
    button->set_margin_end(kItemPaddingX);
    button->set_margin_top(kItemPaddingY);
    button->set_margin_bottom(kItemPaddingY);
    const std::string tabID = tab.id;
    button->signal_clicked().connect([this, tabID] {
        for (const auto& t : manager_.tabs(*session_))
            if (t.id == tabID)
                return model_.selectClaudeTab(*session_, t);
    });
    return button;
}

Gtk::Widget* SessionRowView::buildRenameField() {
    auto* entry = Gtk::make_managed<Gtk::Entry>();
    entry->add_css_class("vr-rename");
    entry->add_css_class("vr-card-name");
    entry->set_placeholder_text("Name");
    entry->set_has_frame(false);
    entry->set_width_chars(1);
    entry->set_text(model_.editingName());
    entry->signal_changed().connect([this, entry] { model_.setEditingName(entry->get_text()); });
    // Return is the only way out: no cancel key, and focus loss keeps it open.
    entry->signal_activate().connect([this] { model_.commitRename(); });
    renameField_ = entry;
    return entry;
}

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
    for (const auto& [shown, item] : items_)
        shown->set(item.tab.nickname, item.status, item.isActiveTab, sessionColor);
}

void SessionRowView::focusRenameField() {
    if (renameField_)
        renameField_->grab_focus();
}

bool SessionRowView::isOnButton(double x, double y) {
    for (auto* w = pick(x, y, Gtk::PickFlags::DEFAULT); w && w != this; w = w->get_parent())
        if (dynamic_cast<Gtk::Button*>(w))
            return true;
    return false;
}

void SessionRowView::onPressed(int pressCount, double x, double y) {
    if (isEditing() || isOnButton(x, y))
        return;
    if (pressCount == 1)
        manager_.selectSession(*session_);
    else if (pressCount == 2 && !context_.collapsed)
        model_.beginRename(*session_);
}

void SessionRowView::showMenu(double x, double y) {
    if (!menu_) {
        menu_ = std::make_unique<Gtk::Popover>();
        menu_->set_has_arrow(false);
        auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kMenuSpacing);
        auto* rename = Gtk::make_managed<Gtk::Button>("Rename");
        rename->add_css_class("flat");
        rename->signal_clicked().connect([this] {
            menu_->popdown();
            model_.beginRename(*session_);
        });
        auto* close = Gtk::make_managed<Gtk::Button>("Close");
        close->add_css_class("flat");
        close->add_css_class("vr-menu-destructive");
        close->signal_clicked().connect([this] {
            menu_->popdown();
            model_.requestClose(*session_);
        });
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
