// The menu-action flags: menu commands and the URL scheme set them, the main
// window acts and clears them. Each property signals only a real change.
#pragma once

#include <sigc++/signal.h>

#include <optional>
#include <string>

namespace vantorel {

class AppActions {
  public:
    enum class Flag {
        newSession,
        closeSession,
        closeAll,
        saveSessions,
        openFile,
        saveFile,
        renameFile,
        showAbout,
        showHelp,
        showSettings,
    };
    static constexpr int kFlagCount = 10;

    bool get(Flag flag) const { return flags_[static_cast<int>(flag)]; }
    void set(Flag flag, bool value);
    sigc::signal<void(Flag, bool)>& signalFlagChanged() { return flagChanged_; }

    const std::optional<std::string>& openAtPath() const { return openAtPath_; }
    void setOpenAtPath(std::optional<std::string> path);
    sigc::signal<void(const std::optional<std::string>&)>& signalOpenAtPathChanged() {
        return openAtPathChanged_;
    }

  private:
    bool flags_[kFlagCount] = {};
    std::optional<std::string> openAtPath_;
    sigc::signal<void(Flag, bool)> flagChanged_;
    sigc::signal<void(const std::optional<std::string>&)> openAtPathChanged_;
};

// "vantorel://open?path=<dir>": sets openAtPath when <dir> (percent-decoded,
// tilde-expanded) is an existing directory. Anything else changes nothing.
void handleVantorelURL(const std::string& url, AppActions& actions);

} // namespace vantorel
