// The main window's side of the menu-action flags, the open-file
// notification and file drops: it performs each request on the sessions and
// clears the flag again.
#pragma once

#include "core/AppActions.h"
#include "core/ConnectionHolder.h"
#include "core/NotificationCenter.h"
#include "core/SessionWorkspace.h"
#include "core/UserNotices.h"
#include "core/WindowPresenter.h"

#include <memory>
#include <string>
#include <vector>

namespace vantorel {

class MenuActionHandlers {
  public:
    MenuActionHandlers(AppActions& actions, SessionWorkspace& workspace, WindowPresenter& presenter,
                       NotificationCenter& center = NotificationCenter::defaultCenter(),
                       UserNotices& notices = UserNotices::shared());
    MenuActionHandlers(const MenuActionHandlers&) = delete;
    MenuActionHandlers& operator=(const MenuActionHandlers&) = delete;

    // The destructive buttons of the two confirmations.
    void confirmCloseSession();
    void confirmCloseAll();
    // "All N sessions will be closed, …" with the count at the time of asking.
    std::string closeAllMessage() const;

    // Opens a requested path as a JSON tab, or selects the one already open.
    void openFileAsTab(const std::string& path);
    // Files named on the command line ("vantorel notes.md"), of this launch
    // or handed over by a second one: each opens as a document tab of the
    // active session, or the tab already showing it is selected. The paths
    // that cannot open (a folder, a device, a missing file, a name holding
    // control characters) are told in one notice, each named with why.
    void openDocuments(const std::vector<std::string>& paths);
    // Dropped files in drop order: typed into the active terminal, or opened
    // as document tabs of the active session.
    void handleFileDrop(const std::vector<std::string>& paths);

    static constexpr const char* kCloseSessionTitle = "Close Session?";
    static constexpr const char* kCloseSessionMessage =
        "This session and all its tabs will be closed.";
    static constexpr const char* kCloseAllTitle = "Close All Sessions?";

  private:
    void onFlag(AppActions::Flag flag, bool value);
    void onOpenAtPath(const std::optional<std::string>& path);
    void showOpenPanel();
    void saveActiveDocument();
    bool sessionExists(const std::string& sessionId) const;
    // Selects a tab of that kind in whichever session holds one.
    bool selectOpenTab(const TabKind& kind);
    // The active session, else the first; a new one when there is none, so
    // a file asked for with an empty window still opens.
    std::string sessionForNewTab();

    AppActions& actions_;
    SessionWorkspace& workspace_;
    WindowPresenter& presenter_;
    NotificationCenter& center_;
    UserNotices& notices_;
    ConnectionHolder connections_;
    // Lets a late open-panel answer notice that the handlers are gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
