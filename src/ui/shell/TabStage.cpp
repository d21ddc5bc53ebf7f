// The tab stage over a Gtk::Stack: hidden pages stay realised children, so
// their terminals keep running; switching only changes the visible page.
#include "ui/shell/TabStage.h"

#include "core/shell/StagePlan.h"
#include "ui/StagedTeardown.h"
#include "ui/shell/WorkspacePanels.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

namespace vantorel {

namespace {
constexpr const char* kEmptyPage = "empty";
constexpr const char* kBlankPage = "blank";
std::string pageName(const std::string& tabId) {
    return "tab:" + tabId;
}
} // namespace

TabStage::TabStage(ShellContext& context) : context_(context) {
    add_css_class("tab-stage");
    set_hexpand(true);
    set_vexpand(true);
    // Selecting tabs and sessions is not animated.
    set_transition_type(Gtk::StackTransitionType::NONE);
    // Sized by the page in front alone: a stack sized for all its pages
    // measures every hidden tab, the whole MCP page and every open document,
    // each time anything in the window changes size.
    set_hhomogeneous(false);
    set_vhomogeneous(false);
    add(empty_, kEmptyPage);
    add(blank_, kBlankPage);

    auto& manager = context_.sessionManager;
    const auto again = [this](auto&&...) { refresh(); };
    connections_ += manager.signalSessionAdded().connect(again);
    connections_ += manager.signalSessionRemoved().connect(again);
    connections_ += manager.signalActiveSessionChanged().connect(again);
    connections_ += manager.signalTabAdded().connect(again);
    connections_ += manager.signalTabRemoved().connect(again);
    connections_ += manager.signalTabChanged().connect(again);
    connections_ += manager.signalActiveTabChanged().connect(again);
    refresh();
}

TabStage::~TabStage() {
    teardown_.disconnect();
}

void TabStage::refresh() {
    auto& manager = context_.sessionManager;
    std::vector<StagePlan::Session> sessions;
    for (const auto& session : manager.sessions()) {
        StagePlan::Session s{session->id, manager.tabs(*session), std::nullopt};
        if (auto it = manager.activeTabID().find(session->id); it != manager.activeTabID().end())
            s.activeTabId = it->second;
        sessions.push_back(std::move(s));
    }
    const auto& active = manager.activeSession();
    const auto plan = StagePlan::make(sessions, active ? std::optional(active->id) : std::nullopt);

    std::map<std::string, TabKind> mountedKinds;
    for (const auto& [id, m] : mounted_)
        mountedKinds.emplace(id, m.kind);
    const auto changes = plan.changesFrom(mountedKinds);
    for (const auto& id : changes.remove) {
        if (auto it = mounted_.find(id); it != mounted_.end()) {
            Gtk::Widget* view = it->second.view;
            mounted_.erase(it);
            if (auto* staged = dynamic_cast<StagedTeardown*>(view)) {
                staged->retire();
                retired_.push_back(view);
                if (!teardown_.connected())
                    teardown_ = Glib::signal_idle().connect([this] { return takeApartRetired(); },
                                                            Glib::PRIORITY_DEFAULT_IDLE);
            } else {
                remove(*view);
            }
        }
    }
    for (const auto& entry : changes.add) {
        auto* view = WorkspacePanels::tabView(
            context_, TabViewArgs{manager.session(entry.sessionId), entry.tab});
        add(*view, pageName(entry.tab.id));
        mounted_[entry.tab.id] = Mounted{entry.tab.kind, view};
    }

    visibleTabId_ = plan.visibleTabId;
    if (plan.showEmptyState)
        set_visible_child(kEmptyPage);
    else if (plan.visibleTabId && mounted_.count(*plan.visibleTabId))
        set_visible_child(pageName(*plan.visibleTabId));
    else
        set_visible_child(kBlankPage);
    // Hidden once another page shows, so the stack never shows them again.
    for (auto* view : retired_)
        view->set_visible(false);
    keepKeyboardInFront();
}

void TabStage::keepKeyboardInFront() {
    auto* window = dynamic_cast<Gtk::Window*>(get_root());
    auto* focus = window ? window->get_focus() : nullptr;
    if (!focus || !focus->is_ancestor(*this))
        return;
    auto* shown = get_visible_child();
    if (shown && (focus == shown || focus->is_ancestor(*shown)))
        return;
    // Left in a page now hidden, keys would reach a document or terminal the
    // user does not see (and a document would save them).
    if (!shown || !shown->child_focus(Gtk::DirectionType::TAB_FORWARD))
        window->unset_focus();
}

bool TabStage::takeApartRetired() {
    Gtk::Widget* view = retired_.front();
    if (!dynamic_cast<StagedTeardown*>(view)->takeApart()) {
        remove(*view);
        retired_.erase(retired_.begin());
    }
    return !retired_.empty();
}

Gtk::Widget* TabStage::viewFor(const std::string& tabId) const {
    auto it = mounted_.find(tabId);
    return it == mounted_.end() ? nullptr : it->second.view;
}

bool TabStage::showsEmptyState() const {
    return get_visible_child_name() == kEmptyPage;
}

} // namespace vantorel
