// Menu flags, open requests and drops turned into session changes.
#include "core/MenuActionHandlers.h"

#include "base/VRLog.h"
#include "core/FileTabRules.h"
#include "core/PathText.h"
#include "core/config/VantorelConfig.h"
#include "core/config/VantorelConfigCache.h"
#include "core/terminal/TypedText.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace vantorel {

using Flag = AppActions::Flag;

namespace {

// Why a path named on the command line cannot be a document tab, or null.
const char* whyNotADocument(const std::string& path) {
    // The path is shown as the tab's name, and told back to the user.
    if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr))
        return "has a name that is not UTF-8";
    if (!TypedText::isSafe(path))
        return "has control characters in its name";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "does not exist"
               : errno == ENAMETOOLONG             ? "has a name that is too long"
                                                   : "cannot be reached";
    if (S_ISDIR(st.st_mode))
        return "is a folder";
    if (!S_ISREG(st.st_mode))
        return "is not a file";
    return nullptr;
}

// A refused name past this many characters is shortened in its middle:
// its start and its end still say which it was.
constexpr size_t kMaxRefusedNameCharacters = 200;
// The refused paths one notice names; the rest are counted there and named
// in the log, so a shell glob of thousands cannot make a notice no strip
// can lay out.
constexpr size_t kMaxRefusedListBytes = 8 * 1024;

} // namespace

MenuActionHandlers::MenuActionHandlers(AppActions& actions, SessionWorkspace& workspace,
                                       WindowPresenter& presenter, NotificationCenter& center,
                                       UserNotices& notices)
    : actions_(actions), workspace_(workspace), presenter_(presenter), center_(center),
      notices_(notices) {
    connections_ += actions_.signalFlagChanged().connect(
        [this](Flag flag, bool value) { onFlag(flag, value); });
    connections_ += actions_.signalOpenAtPathChanged().connect(
        [this](const std::optional<std::string>& path) { onOpenAtPath(path); });
    connections_ += center_.observe(Notifications::openFile, [this](const auto& object) {
        if (object)
            openFileAsTab(*object);
    });
}

void MenuActionHandlers::onFlag(Flag flag, bool value) {
    // Only the change to true asks for work; our own reset comes back as false.
    if (!value)
        return;
    switch (flag) {
    case Flag::newSession:
        workspace_.createSession(std::nullopt, std::nullopt);
        actions_.set(flag, false);
        presenter_.focusActiveTerminal();
        return;
    case Flag::closeSession:
        // Never a question about a session that is not there.
        if (workspace_.activeSessionId())
            presenter_.presentCloseSessionConfirm();
        break;
    case Flag::closeAll:
        if (!workspace_.sessions().empty())
            presenter_.presentCloseAllConfirm();
        break;
    case Flag::saveSessions:
        workspace_.saveAllSessions();
        break;
    case Flag::openFile:
        showOpenPanel();
        break;
    case Flag::saveFile:
        saveActiveDocument();
        break;
    case Flag::renameFile:
        center_.post(Notifications::renameFile);
        break;
    case Flag::showAbout:
        presenter_.presentAbout();
        break;
    case Flag::showHelp:
        presenter_.presentHelp();
        break;
    case Flag::showSettings:
        presenter_.presentSettings();
        break;
    }
    actions_.set(flag, false);
}

void MenuActionHandlers::onOpenAtPath(const std::optional<std::string>& path) {
    if (!path)
        return;
    const std::string folder = *path;
    workspace_.createSession(FileTabRules::lastPathComponent(folder), folder);
    actions_.setOpenAtPath(std::nullopt);
    presenter_.focusActiveTerminal();
}

void MenuActionHandlers::confirmCloseSession() {
    if (const auto active = workspace_.activeSessionId())
        workspace_.destroySession(*active);
}

void MenuActionHandlers::confirmCloseAll() {
    // Last first, until none is left.
    for (auto sessions = workspace_.sessions(); !sessions.empty();
         sessions = workspace_.sessions()) {
        const std::size_t before = sessions.size();
        workspace_.destroySession(sessions.back().id);
        if (workspace_.sessions().size() >= before)
            return; // a session that refuses to go must not spin us forever
    }
}

std::string MenuActionHandlers::closeAllMessage() const {
    return "All " + std::to_string(workspace_.sessions().size()) +
           " sessions will be closed, including any running Claude Code instances.";
}

std::string MenuActionHandlers::sessionForNewTab() {
    if (const auto active = workspace_.activeSessionId())
        return *active;
    if (const auto sessions = workspace_.sessions(); !sessions.empty())
        return sessions.front().id;
    workspace_.createSession(std::nullopt, std::nullopt);
    if (const auto created = workspace_.activeSessionId())
        return *created;
    const auto sessions = workspace_.sessions();
    return sessions.empty() ? std::string() : sessions.front().id;
}

bool MenuActionHandlers::sessionExists(const std::string& sessionId) const {
    for (const auto& s : workspace_.sessions())
        if (s.id == sessionId)
            return true;
    return false;
}

void MenuActionHandlers::showOpenPanel() {
    const auto active = workspace_.activeSessionId();
    std::string start = SupportPaths::homeDirectory();
    if (active)
        for (const auto& s : workspace_.sessions())
            if (s.id == *active)
                start = s.workingDirectory;
    // The session active now receives the files, even if another is active
    // when the panel closes; a session closed meanwhile receives nothing.
    // Without a session the files open in a new one.
    const std::optional<std::string> target = active;
    std::weak_ptr<bool> alive = alive_;
    presenter_.presentOpenPanel(start, [this, alive, target](std::vector<std::string> paths) {
        if (alive.expired() || paths.empty() || (target && !sessionExists(*target)))
            return;
        const std::string into = target ? *target : sessionForNewTab();
        if (into.empty())
            return;
        for (const auto& path : paths)
            workspace_.addTab(FileTabRules::documentTab(path), into, false);
    });
}

void MenuActionHandlers::saveActiveDocument() {
    const auto active = workspace_.activeSessionId();
    if (!active)
        return;
    const auto tab = workspace_.activeTab(*active);
    if (!tab || !tab->kind.isDocument())
        return;
    std::string path = tab->kind.filePath;
    if (path.empty())
        for (const auto& s : workspace_.sessions())
            if (s.id == *active)
                path = s.workingDirectory + "/" + tab->kind.filename;
    center_.post(Notifications::mdEditorSave, path);
}

void MenuActionHandlers::openFileAsTab(const std::string& path) {
    const std::string target = sessionForNewTab();
    if (target.empty())
        return;
    const auto request = FileTabRules::openRequest(path);
    // A load that reads the file creates it when missing; while the file is
    // followed, load() reads nothing, so only a missing file is read here.
    if (request.writesDefaultConfig && !FileIO::exists(VantorelConfig::configURL()))
        (void)VantorelConfigCache::load();
    // The same document already open in any session is selected instead.
    if (selectOpenTab(request.kind))
        return;
    workspace_.addTab(request.kind, target, false);
}

bool MenuActionHandlers::selectOpenTab(const TabKind& kind) {
    for (const auto& s : workspace_.sessions()) {
        for (const auto& tab : workspace_.tabs(s.id)) {
            if (tab.kind == kind) {
                workspace_.selectSession(s.id);
                workspace_.selectTab(tab.id, s.id);
                return true;
            }
        }
    }
    return false;
}

void MenuActionHandlers::openDocuments(const std::vector<std::string>& paths) {
    std::vector<std::pair<std::string, std::string>> refused; // path, why
    for (const auto& path : paths) {
        if (const char* why = whyNotADocument(path)) {
            refused.emplace_back(path, why);
            continue;
        }
        const TabKind kind = FileTabRules::documentTab(path);
        if (selectOpenTab(kind))
            continue;
        const std::string target = sessionForNewTab();
        if (target.empty())
            break;
        workspace_.addTab(kind, target, false);
    }
    if (refused.size() == 1) {
        notices_.post("Could not open " +
                      pathInSentence(refused[0].first, kMaxRefusedNameCharacters) + ": it " +
                      refused[0].second + ".");
    } else if (!refused.empty()) {
        std::string each;
        size_t eachShown = 0; // its length as the window shows it
        size_t named = 0;
        for (; named < refused.size(); ++named) {
            const auto& [path, why] = refused[named];
            const std::string part = pathInSentence(path, kMaxRefusedNameCharacters) + " " + why;
            const size_t partShown = textOnScreen(part).size();
            if (named > 0 && eachShown + partShown > kMaxRefusedListBytes)
                break;
            eachShown += (each.empty() ? 0 : 2) + partShown;
            each += (each.empty() ? "" : "; ") + part;
        }
        const size_t more = refused.size() - named;
        if (more > 0)
            each += "; and " + std::to_string(more) + " more, named in the log";
        notices_.post("Could not open " + std::to_string(refused.size()) + " paths: " + each + ".");
        for (; named < refused.size(); ++named)
            VRLog::info("Could not open " + pathInSentence(refused[named].first) + ": it " +
                        refused[named].second + ".");
    }
}

void MenuActionHandlers::handleFileDrop(const std::vector<std::string>& paths) {
    const auto session = workspace_.activeSessionId();
    if (!session)
        return;
    // One decision for the whole drop, even after a new tab became active.
    const auto tab = workspace_.activeTab(*session);
    const bool toTerminal = tab && (tab->kind.isTerminalLike() || tab->isClaudeDetected);
    for (const auto& path : paths) {
        if (path.empty())
            continue;
        // A path is typed into a shell, which echoes it to the terminal:
        // control characters could run commands or drive the terminal.
        if (!TypedText::isSafe(path)) {
            VRLog::error("Dropped file path holds control characters or invalid UTF-8 and is "
                         "refused");
            continue;
        }
        if (!toTerminal && FileTabRules::isTextFile(path))
            workspace_.addTab(FileTabRules::documentTab(path), *session, false);
        else if (tab)
            workspace_.pasteText(FileTabRules::shellQuoted(path) + " ", tab->id);
    }
}

} // namespace vantorel
