// Session sidebar layout, collapse animation, resize drag and close question.
#include "ui/sidebar/SessionSidebar.h"

#include "core/MenuCommands.h"
#include "core/VR.h"
#include "core/shell/ShellLayout.h"
#include "core/skins/SkinManager.h"
#include "ui/BoxOrder.h"
#include "ui/panels/PanelStyles.h"
#include "ui/panels/PanelWidgets.h"
#include "ui/sheets/ConfirmationSheet.h"
#include "ui/sidebar/SessionRowView.h"
#include "ui/status/GradientAccentLine.h"
#include "ui/status/RankBadge.h"
#include "ui/status/StatusDot.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedDivider.h"

#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {
// Length of the fold animation. animateWidth divides the frame clock's microsecond timestamps by
// this value times 1000, so 200 ms is 200000 µs.
constexpr int kCollapseMilliseconds = 200;
// Pixel heights, paddings and spacings. Each Expanded/Collapsed pair is picked by showsCollapsed_
// whenever the header, list head or footer is rebuilt.
constexpr int kTopStripHeight = 38;
constexpr int kTitleRowHeight = 44;
constexpr int kHeaderPaddingExpanded = 16;
constexpr int kHeaderPaddingCollapsed = 8;
constexpr int kTitleSpacing = 6;
constexpr int kListPaddingExpanded = 10;
constexpr int kListPaddingCollapsed = 8;
constexpr int kRowSpacingExpanded = 4;
constexpr int kRowSpacingCollapsed = 6;
constexpr int kFooterHeight = 30;
constexpr int kFooterPaddingExpanded = 14;
constexpr int kFooterPaddingCollapsed = 6;
constexpr int kFooterSpacingExpanded = 5;
constexpr int kFooterSpacingCollapsed = 6;
// The footer shows the status dot at 70 % of its size.
constexpr double kFooterDotScale = 0.7;
// The hit area is 1 + 3 = 4 pixels wide. installResizeHandle sets this width and aligns it to the
// sidebar's right end.
constexpr int kHitAreaBeyondStrip = 3;

// Title and message of the sheet that presentCloseQuestion opens before a session is closed.
constexpr const char* kCloseTitle = "Close Session?";
constexpr const char* kCloseMessage = "This session and all its tabs will be closed.";

// Quadratic ease-in-out from 0 to 1. t = 0.25 gives 2·0.0625 = 0.125, t = 0.5 gives 0.5 from
// either branch, and t = 0.75 gives 1 − 0.5²/2 = 0.875. The curve is slow at both ends and fastest
// in the middle.
double easeInOut(double t) {
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

// Connects only the signals the monitor type has, checked at compile time. monitoringChanged is
// always connected. stateChanged goes to signalStateChanged and to signalTabStatusesChanged when
// each exists, so with both present it can run twice for one change.
template <class Monitor, class Slot>
void watchMonitor(Monitor& monitor, ConnectionHolder& holder, Slot monitoringChanged,
                  Slot stateChanged) {
    holder += monitor.signalIsMonitoringChanged().connect(monitoringChanged);
    if constexpr (requires { monitor.signalStateChanged(); })
        holder += monitor.signalStateChanged().connect(stateChanged);
    if constexpr (requires { monitor.signalTabStatusesChanged(); })
        holder += monitor.signalTabStatusesChanged().connect(stateChanged);
}

// Each Claude Code tab's last known status, as the monitor keeps them.
template <class Monitor> SessionRowModel::TabStatusLookup tabStatusLookup(const Monitor& monitor) {
    // The returned function holds the monitor by reference, so it must not outlive it. Without a
    // tabStatus member it is empty, and tabStatuses() tests for that before calling it.
    if constexpr (requires { monitor.tabStatus(std::string()); })
        return [&monitor](const std::string& tabId) { return monitor.tabStatus(tabId); };
    else
        return {};
}

// Icon for the current mode. The tooltip below names the mode a click switches to.
const char* appearanceSymbol(bool dark) {
    return dark ? "moon.fill" : "sun.max.fill";
}

const char* appearanceTooltip(bool dark) {
    return dark ? "Switch to light mode" : "Switch to dark mode";
}

// Collapsed, the button keeps the spec's default size and gets no tooltip or accessible name. It
// carries the "collapsed" class, which showAppearance uses to leave its tooltip empty. Expanded,
// it is 24×24. Either way a click toggles the skin, and SkinManager's change signal then updates
// the button in place.
Gtk::Button* appearanceButton(bool collapsed) {
    const bool dark = SkinManager::shared().isDark();
    PanelWidgets::IconButtonSpec spec{appearanceSymbol(dark), 10, "vr-appearance", "", ""};
    if (!collapsed) {
        spec.tooltip = appearanceTooltip(dark);
        spec.accessibleName = "Toggle light/dark mode";
        spec.width = spec.height = 24;
    }
    auto* button = PanelWidgets::iconButton(spec, [] { SkinManager::shared().toggle(); });
    if (collapsed)
        button->add_css_class("collapsed");
    return button;
}

// The mode button follows the mode in place: the switch runs inside its own
// click, and the button must outlive that click.
void showAppearance(Gtk::Widget& within) {
    // Read once per walk; recursion repeats it for each nested container.
    const bool dark = SkinManager::shared().isDark();
    // Depth-first over every descendant. A mode button is updated but not descended into; every
    // other child is searched recursively.
    for (auto* child = within.get_first_child(); child; child = child->get_next_sibling()) {
        auto* button = dynamic_cast<Gtk::Button*>(child);
        if (!button || !button->has_css_class("vr-appearance")) {
            showAppearance(*child);
            continue;
        }
        if (auto* image = dynamic_cast<Gtk::Image*>(button->get_child()))
            image->set_from_icon_name(SymbolIcons::iconName(appearanceSymbol(dark)));
        if (!button->has_css_class("collapsed"))
            button->set_tooltip_text(appearanceTooltip(dark));
    }
}
} // namespace

// Member boxes are built with their orientation. The widget tree is assembled first, then the mode
// and width are taken from the shell state, and only then is content built and signals watched.
SessionSidebar::SessionSidebar(ShellContext& context)
    : context_(context), model_(context.sessionManager), row_(Gtk::Orientation::HORIZONTAL),
      column_(Gtk::Orientation::VERTICAL), header_(Gtk::Orientation::VERTICAL),
      list_(Gtk::Orientation::VERTICAL), listHead_(Gtk::Orientation::VERTICAL),
      rows_(Gtk::Orientation::VERTICAL), footer_(Gtk::Orientation::VERTICAL) {
    PanelStyles::install();
    add_css_class("vr-sidebar");
    add_css_class("session-sidebar");
    set_vexpand(true);
    column_.set_vexpand(true);
    column_.set_hexpand(false);
    // Clips the column's children to the column's own bounds while its width changes.
    column_.set_overflow(Gtk::Overflow::HIDDEN);

    // Column order: header, accent line, scrolled list (list head, then rows), footer. The column
    // and the handle strip sit side by side in row_, the overlay's child. The resize hit area is
    // laid over them later as an overlay.
    column_.append(header_);
    column_.append(*Gtk::make_managed<GradientAccentLine>());
    // Scrolls without showing scroll bars.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::EXTERNAL);
    scroller_.set_vexpand(true);
    list_.append(listHead_);
    list_.append(rows_);
    scroller_.set_child(list_);
    column_.append(scroller_);
    column_.append(footer_);
    row_.append(column_);
    row_.append(strip_);
    set_child(row_);
    strip_.add_css_class("vr-handle-strip");
    installResizeHandle();

    // Set before the width and rebuildAll, both of which depend on the mode the content is drawn
    // in.
    showsCollapsed_ = context_.state.sidebarCollapsed();
    setShownWidth(ShellLayout::sidebarWidth(showsCollapsed_, context_.state.sidebarWidth()));
    rebuildAll();
    // Connected last, so no signal handler runs against a half-built sidebar.
    watch();
}

// A close sheet's hide handler checks the weak pointer to alive_. Once alive_ is destroyed with
// the sidebar, that handler only deletes the sheet.
SessionSidebar::~SessionSidebar() {
    *alive_ = false;
    // The tick callback, the idle update and the connections all capture this. Each is removed
    // before the members go away.
    stopAnimation();
    idleUpdate_.disconnect();
    connections_.clear();
    // closeSheet_ is cleared before hide(). The deferred hide handler then finds the sidebar gone
    // and only frees the sheet.
    if (closeSheet_) {
        auto* sheet = closeSheet_;
        closeSheet_ = nullptr;
        sheet->hide();
    }
}

void SessionSidebar::watch() {
    auto& m = context_.sessionManager;
    // Both slots accept any arguments, so one lambda fits every signal signature. "list" also
    // marks the session list as changed, which makes the next update resync rows and the footer
    // count.
    const auto rows = [this](auto&&...) { scheduleRowUpdate(); };
    const auto list = [this](auto&&...) { scheduleRowUpdate(true); };
    connections_ += m.signalSessionAdded().connect(list);
    connections_ += m.signalSessionRemoved().connect(list);
    connections_ += m.signalSessionChanged().connect(rows);
    connections_ += m.signalActiveSessionChanged().connect(rows);
    connections_ += m.signalTabAdded().connect(rows);
    connections_ += m.signalTabRemoved().connect(rows);
    connections_ += m.signalTabChanged().connect(rows);
    connections_ += m.signalActiveTabChanged().connect(rows);
    // A change in whether monitoring is on redraws the footer at once (dot and status text) and
    // schedules the rows.
    watchMonitor(context_.claudeMonitor, connections_, std::function<void()>([this] {
                     rebuildFooter();
                     scheduleRowUpdate();
                 }),
                 // The monitor publishes often; rows only care about the tabs'
                 // statuses.
                 std::function<void()>([this] {
                     // shownStatuses_ is what the rows were last drawn with, set in updateRows.
                     // State bursts that leave every tab's status unchanged cost no row update.
                     if (tabStatuses() != shownStatuses_)
                         scheduleRowUpdate();
                 }));
    // Set only when editing starts. updateRows uses it to focus the edited row's field once, then
    // clears it.
    connections_ += model_.signalEditingChanged().connect([this] {
        focusRename_ = model_.editingSessionID().has_value();
        scheduleRowUpdate();
    });
    // Not deferred: setHovered only restyles and never rebuilds, so it may run inside the row's
    // own pointer handlers.
    connections_ += model_.signalHoveredChanged().connect([this] { updateHover(); });
    // Only a change to true opens the sheet. A change back to false is left to the sheet's own
    // handlers.
    connections_ += model_.signalDeleteConfirmationChanged().connect([this] {
        if (model_.showDeleteConfirmation())
            presentCloseQuestion();
    });
    connections_ += context_.state.signalSidebarCollapsedChanged().connect(
        [this](bool collapsed) { onCollapsedChanged(collapsed); });
    // Applied only while expanded and not animating. During a fold, the animation alone drives the
    // column's width.
    connections_ += context_.state.signalSidebarWidthChanged().connect([this](double width) {
        if (!showsCollapsed_ && !tickId_)
            setShownWidth(width);
    });
    // Colours come from the shared style sheets and the status widgets'
    // own restyling; the sidebar's widgets stay.
    connections_ += SkinManager::shared().signalChanged().connect([this] {
        // Only the mode buttons and the rows need updating; header, footer and rows keep their
        // widgets.
        showAppearance(header_);
        showAppearance(footer_);
        for (auto* row : rowViews_)
            row->restyle();
    });
}

// Walks every tab of every session. Tabs the monitor has no status for are left out, and an empty
// map is returned when the monitor offers no lookup.
std::map<std::string, ClaudeSessionState::Status> SessionSidebar::tabStatuses() const {
    std::map<std::string, ClaudeSessionState::Status> statuses;
    const auto lookup = tabStatusLookup(context_.claudeMonitor);
    if (!lookup)
        return statuses;
    for (const auto& session : context_.sessionManager.sessions())
        for (const auto& tab : context_.sessionManager.tabs(*session))
            if (auto status = lookup(tab.id))
                statuses.emplace(tab.id, *status);
    return statuses;
}

// The strip and its hit area are hidden while collapsed, so a collapsed sidebar cannot be resized.
void SessionSidebar::rebuildAll() {
    rebuildHeader();
    rebuildListHead();
    rebuildRows();
    rebuildFooter();
    strip_.set_visible(!showsCollapsed_);
    hitArea_.set_visible(!showsCollapsed_);
}

void SessionSidebar::rebuildHeader() {
    // Old children go to retired_ instead of being destroyed, because the rebuild can run inside a
    // click on one of them, such as the collapse button.
    retired_.clear(header_);
    const bool collapsed = showsCollapsed_;
    const int padding = collapsed ? kHeaderPaddingCollapsed : kHeaderPaddingExpanded;

    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    top->set_size_request(-1, kTopStripHeight);
    top->set_margin_start(padding);
    top->set_margin_end(padding);
    top->append(*PanelWidgets::flexibleSpace());
    // The rank badge appears only in the expanded header.
    if (!collapsed)
        top->append(*Gtk::make_managed<RankBadge>(context_.scoreTracker));
    header_.append(*top);

    auto* title = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kTitleSpacing);
    title->set_size_request(-1, kTitleRowHeight);
    // Collapsed, the only title content is the expand button, centred between two flexible spaces.
    if (collapsed) {
        title->append(*PanelWidgets::flexibleSpace());
        title->append(*PanelWidgets::iconButton(
            {"sidebar.right", 12, "vr-expand-button", "", "Expand sidebar", 32, 32},
            [this] { context_.state.setSidebarCollapsed(false); }));
        title->append(*PanelWidgets::flexibleSpace());
    } else {
        title->set_margin_start(padding);
        title->set_margin_end(padding);
        auto* name = PanelWidgets::label("Vantorel", "vr-sidebar-title");
        name->set_ellipsize(Pango::EllipsizeMode::END);
        title->append(*name);
        title->append(*PanelWidgets::flexibleSpace());
        title->append(*appearanceButton(false));
        title->append(*PanelWidgets::iconButton(
            {"sidebar.left", 11, "vr-collapse-button", "", "Collapse sidebar", 28, 28},
            [this] { context_.state.setSidebarCollapsed(true); }));
    }
    header_.append(*title);
    header_.append(*Gtk::make_managed<ThemedDivider>());
}

void SessionSidebar::rebuildListHead() {
    retired_.clear(listHead_);
    const bool collapsed = showsCollapsed_;
    const int padding = collapsed ? kListPaddingCollapsed : kListPaddingExpanded;
    // List margins and row spacing depend on the mode, so they are reset here rather than in the
    // row code.
    list_.set_margin_start(padding);
    list_.set_margin_end(padding);
    rows_.set_spacing(collapsed ? kRowSpacingCollapsed : kRowSpacingExpanded);
    const auto newSession = [this] { context_.sessionManager.createSession(); };
    if (collapsed) {
        // Collapsed, a new session is made from a centred 44×32 plus tile instead of the headed
        // row.
        auto* tile =
            PanelWidgets::iconButton({"plus", 12, "vr-new-tile", "", "", 44, 32}, newSession);
        tile->set_halign(Gtk::Align::CENTER);
        tile->set_margin_top(10);
        tile->set_margin_bottom(6);
        listHead_.append(*tile);
        return;
    }
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    head->set_margin_start(8);
    head->set_margin_end(8);
    head->set_margin_top(16);
    head->set_margin_bottom(10);
    head->append(*PanelWidgets::label("SESSIONS", "vr-sessions-head"));
    head->append(*PanelWidgets::flexibleSpace());
    const auto* command = MenuCommands::find("new-session");
    // The shortcut text is empty when no "new-session" command is registered.
    const std::string key = command ? MenuCommands::keyText(command->accelerator) : std::string();
    head->append(*PanelWidgets::iconButton(
        {"plus", 13, "vr-new-session", "New Session (" + key + ")", "New session", 22, 22},
        newSession));
    listHead_.append(*head);
}

// Used by rebuildAll: syncs and updates at once instead of waiting for the idle update.
void SessionSidebar::rebuildRows() {
    syncRows();
    updateRows();
}

void SessionSidebar::syncRows() {
    const auto& sessions = context_.sessionManager.sessions();
    // Sessions are matched by comparing the SessionRef values, not their ids.
    const auto listed = [&](const SessionRowView* row) {
        return std::any_of(sessions.begin(), sessions.end(),
                           [&](const auto& session) { return session == row->session(); });
    };
    std::vector<SessionRowView*> kept;
    for (auto* row : rowViews_) {
        if (listed(row)) {
            kept.push_back(row);
            continue;
        }
        // The menu goes before its row does.
        row->releaseMenu();
        retired_.remove(rows_, *row);
    }
    std::vector<SessionRowView*> ordered;
    // Walks sessions in order. Each reuses its kept row or appends a new managed row owned by
    // rows_. placeAfter with nullptr puts the first row at the front, so the boxes end in session
    // order. rowViews_ then matches that order.
    for (const auto& session : sessions) {
        const auto found = std::find_if(kept.begin(), kept.end(), [&](const SessionRowView* row) {
            return row->session() == session;
        });
        SessionRowView* row = found != kept.end() ? *found : nullptr;
        if (!row) {
            row = Gtk::make_managed<SessionRowView>(context_.sessionManager, model_, session);
            rows_.append(*row);
        }
        placeAfter(rows_, *row, ordered.empty() ? nullptr : ordered.back());
        ordered.push_back(row);
    }
    rowViews_ = std::move(ordered);
}

void SessionSidebar::scheduleRowUpdate(bool listChanged) {
    // Sticky until updateRows consumes it, so a list change is not lost when a plain update is
    // already pending.
    listChanged_ = listChanged_ || listChanged;
    // Coalesces bursts: at most one idle update is pending at a time.
    if (idleUpdate_.connected())
        return;
    // Before the next frame is drawn, so the rows never lag the tabs.
    idleUpdate_ = Glib::signal_idle().connect(
        [this] {
            updateRows();
            return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
}

void SessionSidebar::updateRows() {
    // A direct call, as from rebuildRows, also cancels any pending idle update.
    idleUpdate_.disconnect();
    if (listChanged_) {
        listChanged_ = false;
        syncRows();
        rebuildFooter();
    }
    // Recorded before drawing, for the comparison in the monitor's state handler.
    shownStatuses_ = tabStatuses();
    // The lookup reads the monitor live, by reference, each time a row asks.
    const SessionRowView::Context rowContext{showsCollapsed_,
                                             tabStatusLookup(context_.claudeMonitor)};
    for (auto* row : rowViews_) {
        row->update(rowContext);
        // Only the row being edited gets focus. The flag is cleared even when no row matches, so
        // focus is moved at most once per editing change.
        if (focusRename_ && model_.editingSessionID() == row->sessionID())
            row->focusRenameField();
    }
    focusRename_ = false;
}

// Every row is told, so the previously hovered row loses its hover style.
void SessionSidebar::updateHover() {
    const auto& hovered = model_.hoveredSessionID();
    for (auto* row : rowViews_)
        row->setHovered(hovered == row->sessionID());
}

void SessionSidebar::rebuildFooter() {
    retired_.clear(footer_);
    // Adding a class the box already has changes nothing, so repeating this on each rebuild is
    // harmless.
    footer_.add_css_class("vr-footer");
    footer_.append(*Gtk::make_managed<ThemedDivider>(ThemeColor::member(&VR::statusBarBorder)));
    const bool monitoring = context_.claudeMonitor.isMonitoring();
    // The dot shows Claude Code activity while monitoring, otherwise the ready state, drawn at 0.7
    // × the standard diameter.
    auto* dot = Gtk::make_managed<StatusDot>(monitoring ? StatusDot::State::claudeActive
                                                        : StatusDot::State::ready,
                                             std::nullopt, StatusDot::kDiameter * kFooterDotScale);
    // Collapsed footer: the dot stacked above the compact mode button. Expanded: dot, status,
    // separator, session count, space, settings button.
    if (showsCollapsed_) {
        auto* column =
            Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kFooterSpacingCollapsed);
        column->set_size_request(-1, kFooterHeight);
        column->set_margin_start(kFooterPaddingCollapsed);
        column->set_margin_end(kFooterPaddingCollapsed);
        column->set_valign(Gtk::Align::CENTER);
        column->append(*dot);
        column->append(*appearanceButton(true));
        footer_.append(*column);
        return;
    }
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kFooterSpacingExpanded);
    row->set_size_request(-1, kFooterHeight);
    row->set_margin_start(kFooterPaddingExpanded);
    row->set_margin_end(kFooterPaddingExpanded);
    row->append(*dot);
    auto* status =
        PanelWidgets::label(SessionSidebarModel::statusText(monitoring), "vr-footer-status");
    if (monitoring)
        status->add_css_class("active");
    row->append(*status);
    row->append(*PanelWidgets::label("  ·  ", "vr-footer-faint"));
    auto* count = PanelWidgets::label(
        SessionSidebarModel::countText(context_.sessionManager.sessions().size()),
        "vr-footer-faint");
    count->set_ellipsize(Pango::EllipsizeMode::END);
    row->append(*count);
    row->append(*PanelWidgets::flexibleSpace());
    row->append(*PanelWidgets::iconButton(
        {"gearshape", 12, "vr-settings-button", "Vantorel Settings", "Open configuration"},
        [this] { model_.openConfig(); }));
    footer_.append(*row);
}

void SessionSidebar::setShownWidth(double width) {
    // shownWidth_ keeps the fractional value for the next animation's start. The request is
    // rounded, e.g. 220.5 → 221. A height of -1 leaves the height unconstrained.
    shownWidth_ = width;
    column_.set_size_request(static_cast<int>(std::lround(width)), -1);
}

void SessionSidebar::stopAnimation() {
    // Once the widget is destroyed (the window closing mid-fold) its frame
    // callbacks went with it, and there is nothing left to ask.
    if (tickId_ && gobj())
        remove_tick_callback(tickId_);
    // Reset even when nothing was removed, so a later animation starts clean.
    tickId_ = 0;
}

void SessionSidebar::animateWidth(double from, double to, std::function<void()> done) {
    stopAnimation();
    setShownWidth(from);
    // The start time lives in a shared cell, so the non-mutable callback can set it on the first
    // frame. That first frame therefore draws t = 0.
    auto start = std::make_shared<gint64>(-1);
    tickId_ = add_tick_callback([this, from, to, start, done = std::move(done)](
                                    const Glib::RefPtr<Gdk::FrameClock>& clock) {
        const gint64 now = clock->get_frame_time();
        if (*start < 0)
            *start = now;
        // Elapsed time over 200000 µs, capped at 1. Going from 60 to 260 px, 50 ms in gives t =
        // 0.25 and 60 + 200·0.125 = 85 px.
        const double t =
            std::min(1.0, static_cast<double>(now - *start) / (kCollapseMilliseconds * 1000.0));
        setShownWidth(from + (to - from) * easeInOut(t));
        if (t < 1.0)
            return true;
        // Cleared before done() runs, so done can start another animation without this finished
        // callback being removed.
        tickId_ = 0;
        if (done)
            done();
        return false;
    });
}

void SessionSidebar::onCollapsedChanged(bool collapsed) {
    // Both directions aim at the width ShellLayout gives for the new mode and the stored width.
    const double target = ShellLayout::sidebarWidth(collapsed, context_.state.sidebarWidth());
    const auto finish = [this, collapsed, target] {
        if (!collapsed) {
            showsCollapsed_ = false;
            rebuildAll();
        }
        // Also sets the end width in the unmapped case, where no frame ever runs.
        setShownWidth(target);
    };
    // Collapsing switches to tiles first and then narrows the column. Expanding keeps the tiles
    // until finish rebuilds as cards at full width.
    if (collapsed) {
        // Tiles fit any width on the way down.
        showsCollapsed_ = true;
        rebuildAll();
    }
    // Without frames a tick callback would never fire, leaving the width and mode stuck mid-way.
    if (!get_mapped()) {
        // No frames come while unmapped: the end state at once.
        stopAnimation();
        finish();
        return;
    }
    // On the way up the cards appear once the column has their width.
    animateWidth(shownWidth_, target, finish);
}

void SessionSidebar::installResizeHandle() {
    hitArea_.set_halign(Gtk::Align::END);
    hitArea_.set_vexpand(true);
    // The strip plus a margin on its inner side; the window edge beyond the
    // strip belongs to the centre column.
    hitArea_.set_size_request(1 + kHitAreaBeyondStrip, -1);
    // An overlay on top of the strip, so drags there reach this gesture.
    hitArea_.set_cursor("col-resize");
    add_overlay(hitArea_);

    auto drag = Gtk::GestureDrag::create();
    connections_ += drag->signal_drag_begin().connect([this](double x, double y) {
        // Root coordinates are used because the hit area moves as the width changes. Offsets in
        // its own coordinates would drift with it.
        double rx = x, ry = y;
        if (auto* root = dynamic_cast<Gtk::Widget*>(get_root()))
            hitArea_.translate_coordinates(*root, x, y, rx, ry);
        dragStartX_ = rx;
        dragStartY_ = ry;
        // The drag model starts from the stored width, and later moves are offsets from this
        // press.
        drag_.press(context_.state.sidebarWidth());
    });
    // The gesture belongs to the handle, which outlives its signals.
    connections_ += drag->signal_drag_update().connect(
        [this, gesture = drag.get()](double offsetX, double offsetY) {
            double sx = 0, sy = 0;
            // The start point is in the hit area's coordinates and is re-translated at its current
            // position. The difference from the recorded root start is therefore the true pointer
            // travel.
            gesture->get_start_point(sx, sy);
            // The handle moves with the edge: measure the pointer in the window.
            double rx = sx + offsetX, ry = sy + offsetY;
            if (auto* root = dynamic_cast<Gtk::Widget*>(get_root()))
                hitArea_.translate_coordinates(*root, sx + offsetX, sy + offsetY, rx, ry);
            // move yields a width only when one should be applied. Writing it to the state reaches
            // setShownWidth through the width signal.
            const auto width = drag_.move(rx - dragStartX_, ry - dragStartY_);
            if (drag_.isDragging())
                strip_.add_css_class("dragging");
            if (width)
                context_.state.setSidebarWidth(*width);
        });
    // release ends the drag model's gesture, and the strip loses its dragging style.
    connections_ += drag->signal_drag_end().connect([this](double, double) {
        drag_.release();
        strip_.remove_css_class("dragging");
    });
    hitArea_.add_controller(drag);
}

void SessionSidebar::presentCloseQuestion() {
    // Without a window no sheet can open, and cancelClose resets the request so it does not stay
    // pending.
    auto* window = dynamic_cast<Gtk::Window*>(get_root());
    if (!window) {
        model_.cancelClose();
        return;
    }
    // A second request while the sheet exists only brings it forward.
    if (closeSheet_)
        return closeSheet_->present();
    // Owned manually: the hide handler deletes the sheet, and closeSheet_ only marks that one is
    // open.
    auto* sheet = new ConfirmationSheet(*window, kCloseTitle, kCloseMessage, "Close",
                                        [this] { model_.confirmClose(); });
    closeSheet_ = sheet;
    std::weak_ptr<bool> alive = alive_;
    sheet->signal_hide().connect([this, sheet, alive] {
        // "Close" runs after the sheet hid; "Cancel" and Escape only hide it.
        Glib::signal_idle().connect_once([this, sheet, alive] {
            if (!alive.expired()) {
                // A newer sheet's pointer is left alone.
                if (closeSheet_ == sheet)
                    closeSheet_ = nullptr;
                model_.cancelClose();
            }
            delete sheet;
        });
    });
    sheet->present();
}

} // namespace vantorel
