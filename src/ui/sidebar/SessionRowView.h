// One session in the sidebar: a tile with the initials while the sidebar is
// collapsed, a card (name, folder, tab badges, age, Claude Code tabs) while it
// is expanded; renaming puts a field in the name's place and keeps the card's
// size and look. The row follows its session in place: its widgets and
// gestures stay across updates (only a switch between tile and card builds
// anew), so a double click survives the update its first click causes and
// nothing under the pointer is replaced.
#pragma once

#include "core/Color.h"
#include "core/ConnectionHolder.h"
#include "core/SessionManager.h"
#include "core/claude/ClaudeSessionState.h"
#include "core/panels/SessionRowModel.h"
#include "core/panels/SessionSidebarModel.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantorel {

class ActivePill;
class ActivityBadge;
class ClaudeCodeStatusItem;

class SessionRowView : public Gtk::Box {
  public:
    // What the row draws besides its session: the sidebar's mode and the
    // last known status of each Claude Code tab.
    struct Context {
        bool collapsed = false;
        SessionRowModel::TabStatusLookup statusOf;
    };

    SessionRowView(SessionManager& manager, SessionSidebarModel& model,
                   SessionManager::SessionRef session);
    ~SessionRowView() override;

    const std::string& sessionID() const { return session_->id; }
    const SessionManager::SessionRef& session() const { return session_; }
    // Shows the row as the manager and the sidebar's state have it now.
    void update(const Context& context);
    // Follows a new skin or mode in place: the same widgets, new colours.
    void restyle();
    // Hover only restyles; it never rebuilds (that would re-enter the row).
    void setHovered(bool hovered);
    // Keyboard focus to the rename field, when the row shows it.
    void focusRenameField();
    // Closes and unparents the session menu; the list calls it before it
    // takes the row out.
    void releaseMenu();
    bool showsMenu() const;

  private:
    bool isEditing() const;
    bool isActive() const;
    Gtk::Widget* buildTile();
    Gtk::Widget* buildCard();
    void showTile();
    void showCard();
    void showName();
    void showBadges(const std::vector<SessionTab>& tabs);
    void showClaudeItems(const std::vector<SessionTab>& tabs);
    Gtk::Widget* buildClaudeItem(const std::string& tabID);
    RGBA pillColor() const;
    void setDecoration(const char* shape);
    void onPressed(int pressCount, double x, double y);
    void showMenu(double x, double y);
    // Whether the point lies on a button inside the row (close, status item).
    bool isOnButton(double x, double y);

    SessionManager& manager_;
    SessionSidebarModel& model_;
    SessionManager::SessionRef session_;
    Context context_;
    bool hovered_ = false;
    std::string colorClass_;
    // Which of tile and card the content is; none before the first update.
    std::optional<bool> builtCollapsed_;
    Gtk::Widget* content_ = nullptr;
    Gtk::Label* initials_ = nullptr;
    Gtk::Label* name_ = nullptr;
    Gtk::Entry* renameField_ = nullptr;
    Gtk::Box* nameSlot_ = nullptr;
    Gtk::Label* path_ = nullptr;
    Gtk::Box* badgeRow_ = nullptr;
    Gtk::Label* age_ = nullptr;
    Gtk::Button* closeButton_ = nullptr;
    Gtk::Widget* rule_ = nullptr;
    Gtk::Box* column_ = nullptr;
    // What the card shows in skin colours, kept for restyle().
    ActivePill* pill_ = nullptr;
    std::vector<std::pair<ActivityBadge*, SessionRowModel::TabBadge>> badges_;
    // One item per Claude Code tab, by tab id, with what it shows.
    struct ShownItem {
        std::string tabID;
        Gtk::Widget* button = nullptr;
        ClaudeCodeStatusItem* item = nullptr;
        std::optional<SessionRowModel::ClaudeItem> shown;
    };
    std::vector<ShownItem> items_;
    // Held here, not by GTK: a box's dispose unparents every child, the
    // popover too, and a managed popover would be freed before the row's
    // destructor could reach it.
    std::unique_ptr<Gtk::Popover> menu_;

    // Last, so it goes first: no handler of this view outlives it.
    ConnectionHolder connections_;
};

} // namespace vantorel
