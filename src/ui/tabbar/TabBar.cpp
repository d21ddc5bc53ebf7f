// Tab bar view: strip layout, pills, menus, title row and the questions.
#include "ui/tabbar/TabBar.h"

#include "base/VRLog.h"
#include "core/BidiIsolation.h"
#include "core/TerminalRegistry.h"
#include "core/VR.h"
#include "platform/ChosenFiles.h"
#include "platform/FileIO.h"
#include "ui/BoxOrder.h"
#include "ui/FocusReturn.h"
#include "ui/sheets/AlertSheet.h"
#include "ui/tabbar/TabBarStyle.h"
#include "ui/tabbar/TabPill.h"
#include "ui/terminal/VteTerminalView.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedStyles.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <climits>

namespace vantorel {

namespace {

constexpr unsigned kProgramPollSeconds = 1;
constexpr int kOverflowLeadingPadding = 6;
constexpr int kAddMenuLeadingPadding = 8;
constexpr int kOverflowLabelSpacing = 4;
constexpr int kMenuItemSpacing = 8;
constexpr int kOverflowPaddingX = 10;
constexpr int kOverflowPaddingY = 6;
constexpr double kOverflowCornerRadius = 6;
constexpr double kOverflowBorderWidth = 0.5;
// Before the first allocation the strip's width is unknown: lay out as if
// everything fits, the allocation corrects it at once.
constexpr int kUnknownWidth = INT_MAX / 2;

// Sets the label assistive technologies read for the widget. The trailing -1 ends the property
// list.
void setAccessibleLabel(Gtk::Widget& widget, const char* label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   label, -1);
}

// One row of a menu: symbol, title and an optional trailing symbol.
Gtk::Button* menuItem(const std::string& symbol, const Glib::ustring& title,
                      const std::string& trailingSymbol, std::function<void()> action) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_has_frame(false);
    button->add_css_class("vr-tab-menu-item");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kMenuItemSpacing);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(SymbolIcons::iconName(symbol));
    row->append(*icon);
    auto* label = Gtk::make_managed<Gtk::Label>(title);
    label->set_xalign(0);
    label->set_hexpand(true);
    row->append(*label);
    // With an empty trailing symbol no image is added. The overflow menu uses the trailing symbol
    // for the active tab's checkmark.
    if (!trailingSymbol.empty()) {
        auto* trailing = Gtk::make_managed<Gtk::Image>();
        trailing->set_from_icon_name(SymbolIcons::iconName(trailingSymbol));
        row->append(*trailing);
    }
    button->set_child(*row);
    button->signal_clicked().connect(std::move(action));
    return button;
}

// A menu button whose popover lists `items`; choosing one closes the popover first.
Gtk::Popover* menuPopover(Gtk::MenuButton& button) {
    auto* popover = Gtk::make_managed<Gtk::Popover>();
    popover->set_has_arrow(false);
    // The popover's child is a vertical box. appendItem relies on that by casting the child to a
    // Box, so it must only be given popovers made here.
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    popover->set_child(*list);
    button.set_popover(*popover);
    // Otherwise the keyboard stays on the menu button once the menu closes.
    popover->signal_closed().connect([popover] { FocusReturn::request(*popover); });
    return popover;
}

void appendItem(Gtk::Popover& popover, Gtk::Widget& item) {
    static_cast<Gtk::Box*>(popover.get_child())->append(item);
}

// The shell's monitor type may offer only the following flag; the status
// then reads as idle.
template <typename Monitor>
void watchMonitorState(Monitor& monitor, ConnectionHolder& connections,
                       std::function<void()> changed) {
    // Checked at compile time. A monitor without a state signal connects nothing, and the title
    // then changes only through the other signals and the one-second poll.
    if constexpr (requires { monitor.signalStateChanged(); })
        connections += monitor.signalStateChanged().connect(std::move(changed));
}

template <typename Monitor> ClaudeSessionState::Status monitorStatus(const Monitor& monitor) {
    // Without a state member, the status reads as idle, matching the header's note.
    if constexpr (requires { monitor.state().status; })
        return monitor.state().status;
    else
        return ClaudeSessionState::Status::idle();
}

} // namespace

// watch() runs before the first build, so no signal is missed. rebuildStrip is called directly,
// not scheduled, so the bar has its pills as soon as it exists.
TabBar::TabBar(ShellContext& context)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), context_(context), flow_(context.sessionManager),
      actions_(context.sessionManager) {
    TabBarStyle::install();
    add_css_class("vr-tab-bar");
    append(title_);
    append(strip_);
    watch();
    rebuildStrip();
    refreshTitle();
    // A question raised before the bar was on screen shows once it is.
    signal_map().connect([this] {
        syncCloseSheet();
        syncKeepSheet();
    });
}

TabBar::~TabBar() {
    // The pending rebuild and every connection, including the one-second poll, go first, so
    // nothing calls back into a half-destroyed bar. Then any open file panel is hidden.
    rebuildIdle_.disconnect();
    connections_.clear();
    if (openPanel_)
        openPanel_->hide();
    // Hidden sheets deliver no more events: they can go at once.
    closeSheet_.reset();
    keepSheet_.reset();
}

void TabBar::watch() {
    auto& manager = context_.sessionManager;
    // Tab changes rebuild the strip on idle but refresh the title at once.
    const auto tabsChanged = [this](auto&&...) {
        scheduleRebuild();
        refreshTitle();
    };
    connections_ += manager.signalActiveSessionChanged().connect(tabsChanged);
    connections_ += manager.signalTabAdded().connect(tabsChanged);
    connections_ += manager.signalTabRemoved().connect(tabsChanged);
    connections_ += manager.signalTabChanged().connect(tabsChanged);
    connections_ += manager.signalActiveTabChanged().connect(tabsChanged);
    // Session and directory changes alter only the title row, never the pills.
    connections_ += manager.signalSessionChanged().connect([this](auto&&) { refreshTitle(); });
    connections_ +=
        manager.signalTabWorkingDirectoryChanged().connect([this](auto&&...) { refreshTitle(); });
    // Each flow flag gets its own sheet sync. The sheets appear and disappear only through these
    // calls and the map handler.
    connections_ += manager.signalPendingFileCleanupChanged().connect([this] { syncKeepSheet(); });
    connections_ += flow_.signalCloseDialogChanged().connect([this] { syncCloseSheet(); });

    auto& monitor = context_.claudeMonitor;
    connections_ += monitor.signalIsMonitoringChanged().connect([this] { refreshTitle(); });
    watchMonitorState(monitor, connections_, [this] { refreshTitle(); });

    // Nothing announces a new foreground program (vim started, claude
    // ended): the title row looks again every so often.
    connections_ += Glib::signal_timeout().connect_seconds(
        [this] {
            refreshTitle();
            return true;
        },
        kProgramPollSeconds);

    // Copied into the mutable lambda, which keeps it as its own state. Starting at -1 makes the
    // first width always schedule a rebuild. After that, only a change in how many pills fit does.
    // For example, widening from 400 to 420 with the same count does nothing.
    int laidOutFor = -1;
    connections_ += strip_.signalWidthChanged().connect([this, laidOutFor](int width) mutable {
        const int fits = TabStripLayout::maxVisible(width);
        if (fits == laidOutFor)
            return;
        laidOutFor = fits;
        // Inside an allocation: the row changes on the next idle.
        scheduleRebuild();
    });
}

// Always returns a reading; the optional is never empty here.
std::optional<ProcessLabel::MonitorReading> TabBar::monitorReading() const {
    const auto& monitor = context_.claudeMonitor;
    ProcessLabel::MonitorReading reading;
    reading.isMonitoring = monitor.isMonitoring();
    reading.status = monitorStatus(monitor);
    return reading;
}

std::optional<std::string> TabBar::activeTabID() const {
    const auto& manager = context_.sessionManager;
    const auto& session = manager.activeSession();
    if (!session)
        return std::nullopt;
    // Active tab ids are kept per session id. A session with no entry has no active tab.
    const auto& ids = manager.activeTabID();
    const auto it = ids.find(session->id);
    if (it == ids.end())
        return std::nullopt;
    return it->second;
}

std::vector<SessionTab> TabBar::currentTabs() const {
    const auto& manager = context_.sessionManager;
    const auto& session = manager.activeSession();
    // A copy of the active session's tabs, or an empty list without a session.
    return session ? manager.tabs(*session) : std::vector<SessionTab>{};
}

std::vector<std::string> TabBar::pillTabIDs() const {
    std::vector<std::string> ids;
    for (const auto* pill : pills_)
        ids.push_back(pill->tabID());
    return ids;
}

void TabBar::scheduleRebuild() {
    // Any number of signals in one turn of the main loop give a single rebuild.
    if (rebuildIdle_.connected())
        return;
    // Deferred: a pill's own click handler may be what changed the tabs.
    // Above the redraw priority, so the next frame already shows it, however
    // busy the main loop is with frames and input.
    rebuildIdle_ = Glib::signal_idle().connect(
        [this] {
            rebuildStrip();
            return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
}

void TabBar::refreshTitle() {
    // The foreground program is found only for terminals the registry holds as VteTerminalView.
    // Any other view, or a missing one, gives none.
    title_.show(
        TitleBreadcrumb::content(context_.sessionManager, monitorReading(),
                                 [](const std::string& tabID) -> std::optional<std::string> {
                                     auto view = std::dynamic_pointer_cast<VteTerminalView>(
                                         TerminalRegistry::shared().terminal(tabID));
                                     return view ? view->foregroundProgram() : std::nullopt;
                                 }));
}

void TabBar::retirePill(TabPill& pill) {
    // No more hover or click reports: it may still see the pointer leave.
    pill.detach();
    // The pill is handed to retired_ along with the row, rather than removed from the row
    // directly.
    retired_.remove(strip_.row(), pill);
}

void TabBar::rebuildStrip() {
    // Runs now, so a rebuild still pending would only repeat it.
    rebuildIdle_.disconnect();
    auto& row = strip_.row();
    const auto tabs = currentTabs();
    const auto active = activeTabID();
    // A negative width means the strip has not been allocated yet.
    const int width = strip_.width() < 0 ? kUnknownWidth : strip_.width();
    const auto plan = TabStripLayout::plan(tabs, active, width);

    // Pills of tabs that keep one stay where they are (the pointer may be on
    // one); the list holds only live pills before any widget leaves the row,
    // since a pill leaving under the pointer reports hovering at once.
    const auto planned = [&](const std::string& id) {
        return std::find(plan.pillTabIDs.begin(), plan.pillTabIDs.end(), id) !=
               plan.pillTabIDs.end();
    };
    std::vector<TabPill*> leaving;
    std::vector<TabPill*> staying;
    for (auto* pill : pills_)
        (planned(pill->tabID()) ? staying : leaving).push_back(pill);
    // pills_ holds only staying pills before any pill is retired, as the comment above requires.
    pills_ = staying;
    for (auto* pill : leaving)
        retirePill(*pill);
    // The overflow button is rebuilt on every pass, since its count and its items come from the
    // current tabs.
    if (overflowButton_) {
        retired_.remove(row, *overflowButton_);
        overflowButton_ = nullptr;
    }

    // Actions find the tab afresh by id: the pill's copy may be stale.
    const auto withTab = [this](const std::string& id, auto fn) {
        for (const auto& tab : currentTabs())
            if (tab.id == id)
                return fn(tab);
    };
    std::vector<TabPill*> ordered;
    for (const auto& id : plan.pillTabIDs) {
        const auto tab =
            std::find_if(tabs.begin(), tabs.end(), [&](const SessionTab& t) { return t.id == id; });
        const auto kept = std::find_if(staying.begin(), staying.end(),
                                       [&](const TabPill* pill) { return pill->tabID() == id; });
        TabPill* pill = kept != staying.end() ? *kept : nullptr;
        if (pill) {
            // A kept pill is refreshed with the current copy of its tab and keeps its place under
            // the pointer.
            pill->showTab(*tab);
        } else {
            TabPill::Callbacks callbacks;
            callbacks.select = [this, id, withTab] {
                withTab(id, [this](const SessionTab& t) { actions_.selectTab(t); });
            };
            callbacks.close = [this, id, withTab] {
                withTab(id, [this](const SessionTab& t) { flow_.closeTab(t); });
            };
            // A leave clears the hover only if it is still this pill's. For example, if the
            // pointer moves from A to B and B's enter arrives before A's leave, the hover stays on
            // B.
            callbacks.hover = [this, id](bool inside) {
                if (inside)
                    hoveredTabID_ = id;
                else if (hoveredTabID_ == id)
                    hoveredTabID_.reset();
                refreshLooks();
            };
            pill = Gtk::make_managed<TabPill>(*tab, std::move(callbacks));
            row.append(*pill);
        }
        // Each pill is placed after the previous one in the plan, and the first after none, so the
        // row follows the plan's order whether a pill is kept or new.
        placeAfter(row, *pill, ordered.empty() ? nullptr : ordered.back());
        ordered.push_back(pill);
    }
    pills_ = ordered;
    Gtk::Widget* last = ordered.empty() ? nullptr : ordered.back();
    overflowShown_ = plan.showsOverflowMenu;
    if (plan.showsOverflowMenu) {
        overflowButton_ = overflowMenu(tabs);
        row.append(*overflowButton_);
        if (last)
            row.reorder_child_after(*overflowButton_, *last);
        last = overflowButton_;
    }
    addShown_ = plan.showsAddMenu;
    // The add button is built once and kept. On each pass it only changes visibility and moves
    // behind the last pill or the overflow button.
    if (!addButton_) {
        addButton_ = addMenu();
        row.append(*addButton_);
    }
    addButton_->set_visible(plan.showsAddMenu);
    // With no pill and no overflow button, the add button stays where it already is.
    if (last)
        row.reorder_child_after(*addButton_, *last);
    refreshLooks();
}

// Recomputes every pill's look from its tab, the active and hovered ids, and the tab count. A pill
// whose tab has gone is skipped until the next rebuild drops it.
void TabBar::refreshLooks() {
    const auto tabs = currentTabs();
    const auto active = activeTabID();
    for (auto* pill : pills_) {
        const auto tab = std::find_if(tabs.begin(), tabs.end(),
                                      [&](const SessionTab& t) { return t.id == pill->tabID(); });
        if (tab == tabs.end())
            continue;
        const bool isActive = active == tab->id;
        const bool isHovered = hoveredTabID_ == tab->id;
        pill->applyLook(TabStripLayout::pillLook(*tab, isActive, isHovered, tabs.size()), isActive,
                        isHovered);
    }
}

// A menu button showing an ellipsis and the tab count. Its popover lists every tab and checkmarks
// the active one.
Gtk::Widget* TabBar::overflowMenu(const std::vector<SessionTab>& tabs) {
    auto* button = Gtk::make_managed<Gtk::MenuButton>();
    button->add_css_class("vr-overflow-menu");
    button->set_margin_start(kOverflowLeadingPadding);
    button->set_valign(Gtk::Align::CENTER);
    button->set_hexpand(false);
    auto* label = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kOverflowLabelSpacing);
    auto* symbol = Gtk::make_managed<Gtk::Image>();
    symbol->set_from_icon_name(SymbolIcons::iconName("ellipsis"));
    symbol->add_css_class("vr-overflow-symbol");
    symbol->add_css_class(TabBarStyle::colorClass(TabBarColor::text1));
    // Every tab of the session, not only those without a pill.
    auto* count = Gtk::make_managed<Gtk::Label>(std::to_string(tabs.size()));
    count->add_css_class("vr-overflow-count");
    count->add_css_class(TabBarStyle::colorClass(TabBarColor::text1));
    label->append(*symbol);
    label->append(*count);
    label->set_margin_start(kOverflowPaddingX);
    label->set_margin_end(kOverflowPaddingX);
    label->set_margin_top(kOverflowPaddingY);
    label->set_margin_bottom(kOverflowPaddingY);
    button->set_child(*themedPanel(*label, ThemeColor::member(&VR::overlay6),
                                   ThemeColor::member(&VR::overlay8), kOverflowCornerRadius,
                                   kOverflowBorderWidth));

    auto* popover = menuPopover(*button);
    const auto active = activeTabID();
    for (const auto& tab : tabs) {
        const std::string id = tab.id;
        appendItem(*popover, *menuItem(tab.kind.icon(), BidiIsolation::isolate(tab.nickname),
                                       active == id ? "checkmark" : "", [this, popover, id] {
                                           popover->popdown();
                                           for (const auto& t : currentTabs())
                                               if (t.id == id)
                                                   actions_.selectTab(t);
                                       }));
    }
    return button;
}

// Built once by rebuildStrip. Its items never depend on the tabs, so it needs no rebuilding.
Gtk::Widget* TabBar::addMenu() {
    auto* button = Gtk::make_managed<Gtk::MenuButton>();
    button->add_css_class("vr-add-menu");
    button->set_icon_name(SymbolIcons::iconName("plus"));
    button->add_css_class(TabBarStyle::colorClass(TabBarColor::text2));
    button->set_margin_start(kAddMenuLeadingPadding);
    button->set_valign(Gtk::Align::CENTER);
    setAccessibleLabel(*button, "Add new tab");

    auto* popover = menuPopover(*button);
    // Each item closes the popover before running its action.
    const auto item = [popover](const char* symbol, const char* title,
                                std::function<void()> action) {
        appendItem(*popover, *menuItem(symbol, title, "", [popover, action] {
            popover->popdown();
            action();
        }));
    };
    const auto divider = [popover] {
        appendItem(*popover, *Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL));
    };
    item("apple.terminal", "Terminal", [this] { actions_.addTerminal(); });
    item("sparkles", "Claude Code", [this] { actions_.addClaudeCode(); });
    divider();
    item("doc", "Open File...", [this] { openFile(); });
    divider();
    item("doc.text", "New Markdown", [this] { actions_.addMarkdown(); });
    item("curlybraces", "New JSON", [this] { actions_.addJson(); });
    return button;
}

// Nothing happens without an active session or a window to attach the panel to.
void TabBar::openFile() {
    const auto session = context_.sessionManager.activeSession();
    auto* parent = parentWindow();
    if (!session || !parent)
        return;
    // The files go to the session active now, even if another one is
    // active when the panel closes.
    const std::string sessionID = session->id;
    // Each call makes a fresh panel, kept in openPanel_ so the destructor can hide it.
    openPanel_ = Gtk::FileChooserNative::create("Open File", *parent,
                                                Gtk::FileChooser::Action::OPEN, "Open", "Cancel");
    openPanel_->set_select_multiple(true);
    // Any file may be chosen: the allowed kinds end with plain data.
    if (FileIO::isDirectory(session->workingDirectory)) {
        try {
            openPanel_->set_current_folder(Gio::File::create_for_path(session->workingDirectory));
        } catch (const Glib::Error& e) {
            VRLog::error(std::string("Failed to open the session folder in the open panel: ") +
                         e.what());
        }
    }
    auto* panel = openPanel_.get();
    // The toolkit holds a shown panel itself: its answer may come after
    // this bar is gone, so the handler goes with the bar.
    connections_ += panel->signal_response().connect([this, panel, sessionID](int response) {
        // Focus goes back to the bar whatever the answer, cancel included.
        FocusReturn::request(*this);
        if (response != Gtk::ResponseType::ACCEPT)
            return;
        // Only local paths of the chosen files are handed on, to the session active when the panel
        // opened.
        actions_.openChosenFiles(sessionID, ChosenFiles::localPaths(panel->get_files()));
    });
    panel->show();
}

Gtk::Window* TabBar::parentWindow() {
    // Null when the bar is not in a window, or its root is not a Gtk::Window.
    return dynamic_cast<Gtk::Window*>(get_root());
}

void TabBar::dispose(std::unique_ptr<AlertSheet>& sheet) {
    if (!sheet)
        return;
    // The sheet is withdrawn at once but deleted on idle. A dispose can be reached from inside one
    // of the sheet's own answer handlers, and deleting it there would destroy the handler that is
    // still running.
    sheet->withdraw();
    Glib::signal_idle().connect_once([raw = sheet.release()] { delete raw; });
}

void TabBar::syncCloseSheet() {
    if (!flow_.showsCloseDialog()) {
        dispose(closeSheet_);
        return;
    }
    Gtk::Window* parent = parentWindow();
    // An existing sheet is kept, so repeated signals never stack a second one. Without a window
    // nothing is shown yet; the map handler tries again.
    if (closeSheet_ || !parent)
        return;
    using Role = AlertSheet::Role;
    // The last handler runs when the sheet is dismissed without an answer. It cancels, like the
    // Cancel answer.
    closeSheet_ = std::make_unique<AlertSheet>(
        *parent, "Close Claude Code?", "Save memory and project files before closing?",
        std::vector<AlertSheet::Answer>{
            {"Save & Exit", Role::plain, [this] { flow_.closeClaudeTab(true); }},
            {"Quit Now", Role::destructive, [this] { flow_.closeClaudeTab(false); }},
            {"Cancel", Role::cancel, [this] { flow_.cancelClaudeClose(); }}},
        [this] { flow_.cancelClaudeClose(); });
    closeSheet_->present();
}

void TabBar::syncKeepSheet() {
    if (!flow_.showsKeepFileDialog()) {
        dispose(keepSheet_);
        return;
    }
    Gtk::Window* parent = parentWindow();
    if (keepSheet_ || !parent)
        return;
    using Role = AlertSheet::Role;
    // Text not on disk is asked about first; a file's content after.
    const bool unsaved = flow_.asksAboutUnsavedText();
    // The title, message and answer actions are fixed by `unsaved` when the sheet is made. A
    // change of that flag while the sheet is shown does not relabel it.
    keepSheet_ = std::make_unique<AlertSheet>(
        *parent, unsaved ? flow_.unsavedTextTitle() : "Keep file?",
        unsaved ? flow_.unsavedTextMessage() : "This file has content. Keep it on disk?",
        std::vector<AlertSheet::Answer>{
            {unsaved ? "Save Anyway" : "Keep", Role::plain,
             [this, unsaved] { unsaved ? flow_.saveTextAnyway() : flow_.keepFile(); }},
            {"Discard", Role::destructive,
             [this, unsaved] { unsaved ? flow_.discardText() : flow_.discardFile(); }},
            {"Cancel", Role::cancel, [this] { flow_.cancelKeepFile(); }}},
        [this] { flow_.cancelKeepFile(); });
    keepSheet_->present();
}

} // namespace vantorel
