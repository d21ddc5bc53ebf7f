// The main window's root view: layout, pane reactions and first appearance.
#include "app/AppShell.h"

#include "app/MenuActionStates.h"
#include "core/ProductInfo.h"
#include "core/TerminalRegistry.h"
#include "core/UserNotices.h"
#include "core/config/VantorelConfigFollower.h"
#include "core/editor/TimerScheduler.h"
#include "core/shell/ShellLayout.h"
#include "core/shell/TabSelection.h"
#include "core/skins/SkinManager.h"
#include "platform/UserDefaults.h"
#include "ui/claude/ClaudeInfoIsland.h"
#include "ui/mcp/MCPPanel.h"
#include "ui/shell/ShellTheme.h"
#include "ui/shell/WorkspacePanels.h"
#include "ui/terminal/VteTerminalView.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/application.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/window.h>

namespace vantorel {

namespace {
constexpr const char* kCompactForm = "compact";
constexpr const char* kExpandedForm = "expanded";
constexpr int kInfoPanelSpacing = 12;
constexpr int kInfoPanelPadding = 10;
constexpr int kSessionShortcuts = 9;
} // namespace

AppShell::AppShell(AppActions& appActions, SessionStore& store)
    : Gtk::Box(Gtk::Orientation::VERTICAL), appActions_(appActions), store_(store),
      tabServices_(std::make_shared<SessionManagerTabServices>(sessionManager_)),
      context_{sessionManager_,
               tabServices_,
               claudeMonitor_,
               scoreTracker_,
               mcpRegistry_,
               state_,
               {},
               {},
               {},
               {},
               {},
               {},
               {},
               {}},
      row_(Gtk::Orientation::HORIZONTAL), centre_(Gtk::Orientation::VERTICAL),
      infoPanel_(Gtk::Orientation::HORIZONTAL) {
    (void)appActions_; // observed by the menu handlers attached to this view
    context_.onToggleCheatSheet = [this] { state_.toggleCheatSheet(); };
    context_.onToggleAddMCP = [this] { state_.toggleAddMCP(); };
    context_.onOpenMCPConfig = [this] { selectOrAddTab(TabKind::mcpConfig()); };
    context_.onOpenConfigEditor = [this](ConfigEditorTarget target) {
        selectOrAddTab(TabKind::configEditor(target));
    };
    context_.onCloseDrawer = [this] { state_.setDrawerMode(BottomDrawerMode::closed()); };
    context_.onCollapseInfoPanel = [this] { state_.setInfoPanelCollapsed(true); };
    context_.onExpandInfoPanel = [this] { state_.setInfoPanelCollapsed(false); };
    context_.onServerClicked = [this](const std::string& name) {
        state_.setDrawerMode(BottomDrawerMode::mcpDetail(name));
    };

    ShellTheme::install();
    add_css_class("vantorel-root");
    set_size_request(ShellLayout::kMinWindowWidth, ShellLayout::kMinWindowHeight);
    buildLayout();
    installSessionShortcuts();
    watchActiveSessionAndTab();
    connections_ += SkinManager::shared().signalChanged().connect([this] {
        ShellTheme::applyCurrentSkin();
        updatePanes();
    });
    signal_map().connect(sigc::mem_fun(*this, &AppShell::onAppear));
}

AppShell::~AppShell() {
    // A store removed just before the quit, before its watch spoke: the
    // sessions are written into a new one before they go.
    if (appeared_)
        sessionManager_.checkStorePath();
    menuStates_.reset();
    connections_.clear();
    windowBadge_.reset();
    focusTimer_.disconnect();
    dropFormIdle_.disconnect();
    releaseTerminals();
}

void AppShell::releaseTerminals() {
    // The registry is process-wide and holds its views strongly: left there,
    // the window's shells and Claude Code would run on, and their callbacks
    // would report into a session manager that is gone.
    auto& registry = TerminalRegistry::shared();
    const auto release = [&](const std::string& id) {
        const auto view = registry.terminal(id);
        if (auto terminal = std::dynamic_pointer_cast<VteTerminalView>(view))
            terminal->setCallbacks({});
        registry.unregisterIfSame(id, view);
    };
    for (const auto& session : sessionManager_.sessions()) {
        for (const auto& tab : sessionManager_.tabs(*session))
            if (tab.kind.isTerminalLike())
                release(tab.id);
        release(session->id);
    }
}

void AppShell::buildLayout() {
    row_.set_vexpand(true);
    row_.append(*WorkspacePanels::sessionSidebar(context_));

    centre_.add_css_class("centre-column");
    centre_.set_hexpand(true);
    centre_.append(noticeBar_);
    centre_.append(*WorkspacePanels::tabBar(context_));
    stage_ = Gtk::make_managed<TabStage>(context_);
    centre_.append(*stage_);
    drawerRevealer_.set_transition_type(Gtk::RevealerTransitionType::SLIDE_UP);
    drawerRevealer_.set_transition_duration(ShellLayout::kPaneAnimationMilliseconds);
    drawerRevealer_.set_child(*WorkspacePanels::bottomDrawer(context_));
    centre_.append(drawerRevealer_);
    centre_.append(*WorkspacePanels::statusBar(context_));
    row_.append(centre_);

    infoPanel_.add_css_class("claude-info-panel");
    // The panel has its own widths; the row's spare width is the centre's,
    // whatever the forms' contents would take.
    infoPanel_.set_hexpand(false);
    infoForms_.set_hexpand(false);
    infoForms_.set_halign(Gtk::Align::START);
    auto* divider = Gtk::make_managed<Gtk::Box>();
    divider->add_css_class("pane-divider");
    infoPanel_.append(*divider);
    infoForms_.set_hhomogeneous(false);
    infoForms_.set_interpolate_size(true);
    infoForms_.set_transition_type(Gtk::StackTransitionType::CROSSFADE);
    infoForms_.set_transition_duration(ShellLayout::kPaneAnimationMilliseconds);
    auto* compact = WorkspacePanels::compactClaudeStatus(context_);
    compact->set_size_request(static_cast<int>(ShellLayout::kInfoPanelCompactWidth), -1);
    compact->set_overflow(Gtk::Overflow::HIDDEN);
    infoForms_.add(*compact, kCompactForm);
    infoPanel_.append(infoForms_);
    infoPanel_.set_visible(false);
    row_.append(infoPanel_);
    append(row_);

    connections_ += state_.signalDrawerModeChanged().connect(
        [this](const BottomDrawerMode&) { updatePanes(); });
    connections_ +=
        state_.signalInfoPanelCollapsedChanged().connect([this](bool) { showInfoPanelForm(); });
    connections_ += infoForms_.property_transition_running().signal_changed().connect(
        [this] { dropCollapsedForm(); });
}

void AppShell::installSessionShortcuts() {
    auto controller = Gtk::ShortcutController::create();
    // Ahead of the terminal, which would otherwise type the keys into the shell.
    controller->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    for (int i = 1; i <= kSessionShortcuts; ++i) {
        auto trigger = Gtk::KeyvalTrigger::create(GDK_KEY_0 + i, Gdk::ModifierType::ALT_MASK);
        auto action =
            Gtk::CallbackAction::create([this, i](Gtk::Widget&, const Glib::VariantBase&) {
                sessionManager_.selectSessionByIndex(i - 1);
                return true;
            });
        controller->add_shortcut(Gtk::Shortcut::create(trigger, action));
    }
    add_controller(controller);
}

void AppShell::watchActiveSessionAndTab() {
    auto& m = sessionManager_;
    const auto again = [this](auto&&...) { updatePanes(); };
    connections_ += m.signalSessionAdded().connect(again);
    connections_ += m.signalSessionRemoved().connect(again);
    connections_ += m.signalSessionChanged().connect(again);
    connections_ += m.signalActiveSessionChanged().connect(again);
    connections_ += m.signalTabChanged().connect(again);
    connections_ += m.signalTabAdded().connect(again);
    connections_ += m.signalTabRemoved().connect(again);
    // A closed tab's session is read no more and its transcripts are free.
    connections_ += m.signalTabRemoved().connect(
        [this](const std::string&, const std::string& tabId) { claudeWiring_.tabClosed(tabId); });
    connections_ += m.signalActiveTabChanged().connect(again);
    updatePanes();
}

ActiveTabState AppShell::activeTabState() const {
    const auto& session = sessionManager_.activeSession();
    if (!session)
        return ActiveTabState::from(nullptr);
    const auto tab = sessionManager_.activeTab(*session);
    return ActiveTabState::from(tab ? &*tab : nullptr);
}

// Re-derives everything the panes show from the session manager and the
// pane state, and runs the reactions to a new active session, tab or folder.
void AppShell::updatePanes() {
    const auto activeTab = activeTabState();
    const auto& session = sessionManager_.activeSession();

    // The form is made ready before the panel maps, so a form put back to
    // its first state does not play its sections' slides on the way in.
    if (!infoPanel_.get_visible() && activeTab.isClaudeCodeTabActive)
        showInfoPanelForm();
    infoPanel_.set_visible(activeTab.isClaudeCodeTabActive);

    const auto& mode = state_.drawerMode();
    if (!mode.isClosed()) {
        const int height = ShellLayout::drawerHeight(mode);
        drawerRevealer_.get_child()->set_size_request(-1, height > 0 ? height : -1);
    }
    drawerRevealer_.set_reveal_child(!mode.isClosed());

    const auto palette = ShellTheme::palette();
    ShellTheme::setSessionTint(session ? std::optional(palette.sessionColor(session->colorIndex))
                                       : std::nullopt);

    // Change keys: the reactions run only when a key differs from the last one.
    const std::string sessionKey = session ? session->id : std::string();
    std::string tabKey;
    if (session) {
        const auto tab = sessionManager_.activeTab(*session);
        if (tab)
            tabKey = session->id + "-" + tab->id + "-" +
                     (activeTab.isClaudeCodeTabActive ? "true" : "false");
    }
    const std::optional<std::string> directory =
        session ? std::optional(session->workingDirectory) : std::nullopt;

    const bool sessionChanged = sessionKey != lastSessionKey_;
    const bool tabChanged = tabKey != lastTabKey_;
    const bool directoryChanged = directory != lastDirectory_;
    lastSessionKey_ = sessionKey;
    lastTabKey_ = tabKey;
    lastDirectory_ = directory;
    if (!appeared_)
        return;
    // Only once the stored sessions are back: before that "none" means nothing.
    updateMenuActions();
    if (sessionChanged || directoryChanged)
        reloadMCPForActiveSession();
    if (tabChanged && session) {
        const auto tab = sessionManager_.activeTab(*session);
        std::optional<std::string> reported;
        if (tab)
            if (auto dir = sessionManager_.tabWorkingDirectories().find(tab->id);
                dir != sessionManager_.tabWorkingDirectories().end())
                reported = dir->second;
        claudeWiring_.updateClaudeMonitor(session.get(), tab ? &*tab : nullptr, reported);
    }
    if (sessionChanged || tabChanged) {
        focusActiveTerminal();
        state_.closeCheatSheet();
    }
}

void AppShell::updateMenuActions() {
    auto* window = dynamic_cast<Gtk::Window*>(get_root());
    if (!window)
        return;
    // The keyboard's widget may have gone with the last tab; left pointing
    // there, the window's keys reach no one.
    if (sessionManager_.sessions().empty())
        window->unset_focus();
    if (menuStates_)
        menuStates_->update();
}

void AppShell::showInfoPanelForm() {
    if (state_.infoPanelCollapsed()) {
        infoForms_.set_visible_child(kCompactForm);
        dropCollapsedForm();
        return;
    }
    // The island and the server panel start afresh each time the expanded
    // form shows, as after a collapse or while the panel was away. A form
    // still at hand is put back to its first state rather than built again:
    // building it held the switch to a Claude Code tab for a frame or two.
    if (expandedForm_) {
        island_->resetState();
        mcpPanel_->resetState();
        expandedForm_->get_vadjustment()->set_value(0);
        infoForms_.set_visible_child(kExpandedForm);
        return;
    }
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::EXTERNAL);
    scroller->set_size_request(static_cast<int>(ShellLayout::kInfoPanelExpandedWidth), -1);
    scroller->set_hexpand(false);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kInfoPanelSpacing);
    column->set_margin(kInfoPanelPadding);
    island_ = WorkspacePanels::claudeInfoIsland(context_);
    mcpPanel_ = WorkspacePanels::mcpPanel(context_);
    column->append(*island_);
    column->append(*mcpPanel_);
    scroller->set_child(*column);
    expandedForm_ = scroller;
    infoForms_.add(*scroller, kExpandedForm);
    infoForms_.set_visible_child(kExpandedForm);
}

// The expanded form exists only while it shows: once the cross-fade to the
// compact form is over it goes, and with it what it follows and its width.
// Later, from the main loop, since its own collapse button may be what is
// emitting now.
void AppShell::dropCollapsedForm() {
    if (!expandedForm_ || dropFormIdle_.connected())
        return;
    dropFormIdle_ = Glib::signal_idle().connect([this] {
        if (expandedForm_ && state_.infoPanelCollapsed() && !infoForms_.get_transition_running()) {
            infoForms_.remove(*expandedForm_);
            expandedForm_ = nullptr;
            island_ = nullptr;
            mcpPanel_ = nullptr;
        }
        return false;
    });
}

void AppShell::showPostedNotices() {
    for (const auto& line : UserNotices::shared().take())
        showNotice(line);
}

void AppShell::onAppear() {
    if (appeared_)
        return;
    appeared_ = true;
    // Before the sessions come back: each reads the configuration.
    configFollower_ = std::make_unique<VantorelConfigFollower>(TimerScheduler::mainLoop());
    sessionManager_.setStore(&store_);
    sessionManager_.setScoreTracker(&scoreTracker_);
    sessionManager_.restoreSessions();
    sessionManager_.followStorePath();
    // What start-up did to the store, or that nothing of this run will be
    // kept: the sessions list alone would not say. Shown as a posted notice
    // is, so a later failure told in the same words folds into its row.
    if (auto notice = store_.takeStartupNotice())
        showNotice(UserNotices::onScreen(*notice));
    // What happened to our own files (a setting set back, a settings file
    // left unread), at start-up and whenever a later read finds it.
    showPostedNotices();
    connections_ += UserNotices::shared().signalPosted().connect([this] { showPostedNotices(); });
    scoreTracker_.recordAppLaunch();
    const auto& session = sessionManager_.activeSession();
    mcpRegistry_.setProjectDirectory(session ? std::optional(session->workingDirectory)
                                             : std::nullopt);
    mcpRegistry_.loadFromClaudeConfig();
    // Users add servers with `claude mcp add` beside the window all day.
    mcpRegistry_.followFiles(TimerScheduler::mainLoop());
    configureWindowAppearance();
    if (UserDefaults::boolValue(UserDefaults::kAlphaDisclaimerAccepted) != true)
        state_.setPresented(ShellState::Sheet::alphaDisclaimer, true);
}

void AppShell::configureWindowAppearance() {
    auto* window = dynamic_cast<Gtk::Window*>(get_root());
    if (!window)
        return;
    // The window draws its own slim title area (see MainWindow) in the
    // window background, so the content reads as reaching the top edge.
    window->add_css_class("vantorel-window");
    // The launcher entry names our desktop file, which carries the application's id.
    const auto app = window->get_application();
    windowBadge_ = std::make_unique<WindowBadge>(*window, app ? std::string(app->get_id())
                                                              : ProductInfo::kIconName);
    connections_ += claudeWiring_.signalBadge().connect([this](DockBadge badge) {
        if (windowBadge_)
            windowBadge_->show(badge);
    });
    SkinManager::shared().applyToWindow();
    if (app) {
        menuStates_ = std::make_unique<MenuActionStates>(*window, *this);
        menuStates_->update();
    }
    // The window-wide file-drop overlay is installed here by the drop routing.
}

void AppShell::selectOrAddTab(const TabKind& kind) {
    // The status bar's MCP and settings items work in an empty window too.
    if (sessionManager_.sessions().empty())
        sessionManager_.createSession();
    const auto session = sessionManager_.activeSession();
    const auto decision = TabSelection::selectOrAdd(
        session != nullptr, session ? sessionManager_.tabs(*session) : std::vector<SessionTab>{},
        kind);
    switch (decision.action) {
    case TabSelection::Action::nothing:
        return;
    case TabSelection::Action::select:
        for (const auto& tab : sessionManager_.tabs(*session))
            if (tab.id == decision.tabId)
                sessionManager_.selectTab(tab, *session);
        return;
    case TabSelection::Action::add:
        sessionManager_.addTab(kind, *session, false);
        return;
    }
}

void AppShell::reloadMCPForActiveSession() {
    const auto& session = sessionManager_.activeSession();
    mcpRegistry_.setProjectDirectory(session ? std::optional(session->workingDirectory)
                                             : std::nullopt);
    mcpRegistry_.loadFromClaudeConfig();
}

namespace {
// The terminal of a tab, or of its session when the tab has none of its own.
std::shared_ptr<TerminalView> terminalOf(const std::string& tabId, const std::string& sessionId) {
    auto& registry = TerminalRegistry::shared();
    auto view = registry.terminal(tabId);
    return view ? view : registry.terminal(sessionId);
}
} // namespace

std::shared_ptr<TerminalView> AppShell::activeTerminal() const {
    const auto& session = sessionManager_.activeSession();
    if (!session)
        return nullptr;
    const auto tab = sessionManager_.activeTab(*session);
    if (!tab || !tab->kind.isTerminalLike())
        return nullptr;
    return terminalOf(tab->id, session->id);
}

void AppShell::focusActiveTerminal() {
    const auto& session = sessionManager_.activeSession();
    if (!session)
        return;
    const auto tab = sessionManager_.activeTab(*session);
    if (!tab)
        return;
    // Ids only: the registry outlives this view, and the tab may be gone by then.
    const std::string tabId = tab->id;
    const std::string sessionId = session->id;
    const bool terminal = tab->kind.isTerminalLike();
    focusTimer_.disconnect();
    focusTimer_ = Glib::signal_timeout().connect(
        [this, tabId, sessionId, terminal] {
            if (terminal) {
                if (auto view = terminalOf(tabId, sessionId))
                    view->focus();
            } else if (auto* view = stage_->viewFor(tabId); view && view->get_mapped()) {
                // A document or settings tab: its first control that takes keys.
                auto* window = dynamic_cast<Gtk::Window*>(get_root());
                auto* focus = window ? window->get_focus() : nullptr;
                if (!focus || !focus->is_ancestor(*view))
                    view->child_focus(Gtk::DirectionType::TAB_FORWARD);
            }
            return false;
        },
        ShellLayout::kFocusDelayMilliseconds);
}

} // namespace vantorel
