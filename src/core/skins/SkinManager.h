// The process-wide, observable owner of the look: the current resolved skin,
// the dark or light mode, the skin packages found on disk and the active id.
#pragma once

#include "core/skins/ResolvedSkin.h"
#include "core/skins/SkinDefinition.h"

#include <sigc++/signal.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantorel {

class SkinManager {
  public:
    // The instance every view reads; lives as long as the process.
    static SkinManager& shared();

    // A separate instance with the start values (dark, built-in theme), for
    // tests; the application uses shared() only.
    SkinManager();
    // Waits for the decodes still running.
    ~SkinManager();
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;

    bool isDark() const { return isDark_; }
    // Only changes the flag; toggle() also reloads.
    void setIsDark(bool dark);
    const ResolvedSkin& currentSkin() const { return currentSkin_; }
    const std::vector<SkinDefinition>& availableSkins() const { return availableSkins_; }
    const std::optional<std::string>& activeSkinID() const { return activeSkinID_; }
    // Every assignment reloads, also one of the same value; observers hear of
    // a different value only.
    void setActiveSkinID(const std::optional<std::string>& id);
    // Fonts this manager has registered, for every skin shown so far.
    const std::vector<std::string>& registeredFontPaths() const { return registeredFontPaths_; }
    // The number of session colours of the current skin (at least one).
    int sessionColorCount() const { return static_cast<int>(currentSkin_.sessionColors.size()); }

    // Switches to the other mode. A switch (this, a new active id or a
    // reload) whose chrome images are large and not yet decoded leaves
    // everything as it is while they decode on a worker thread, then applies
    // the id, the mode and the resolved skin together on the main thread.
    void toggle();
    // A switch is waiting for its images.
    bool isSwitchPending() const { return pending_.has_value(); }
    // Blocks until every decode started so far has ended; the switch they
    // were for stays pending until the main loop runs. The application calls
    // this when it shuts down, before anything a decode reads is destroyed.
    void waitForDecodes();
    // Rebuilds availableSkins from the user and the application skin folders.
    void discoverSkins();
    // Start-up activation of the configured id: no reload, no window update,
    // no theme notification.
    void loadInitialSkin(const std::optional<std::string>& id);
    // Re-resolves the active skin (or the built-in theme), re-registers its
    // fonts, updates the windows and posts "vantorelThemeChanged".
    void reloadCurrentSkin();
    // Paints the mode and the window background through the installed hook.
    void applyToWindow();

    // The interface installs how windows take the mode and background; until
    // then (and without a display) applyToWindow does nothing.
    using WindowApplier = std::function<void(const ResolvedSkin&, bool isDark)>;
    void setWindowApplier(WindowApplier applier) { windowApplier_ = std::move(applier); }

    // "~/.vantorel/skins", created on every access (failures ignored).
    static std::string userSkinsDirectory();
    // The "Skins" folder of the application's resources: beside the
    // executable in a build tree, <prefix>/share/vantorel/Skins installed.
    std::optional<std::string> applicationSkinsDirectory() const;
    // Tests point the application folder elsewhere (nullopt: none at all).
    void setApplicationSkinsDirectory(std::optional<std::string> folder);
    static std::optional<std::string> installedApplicationSkinsDirectory();
    // The same for a given executable path.
    static std::optional<std::string> applicationSkinsDirectoryFor(const std::string& executable);

    // One signal per property, each only on a real change.
    sigc::signal<void()>& signalIsDarkChanged() { return isDarkChanged_; }
    sigc::signal<void()>& signalCurrentSkinChanged() { return currentSkinChanged_; }
    sigc::signal<void()>& signalAvailableSkinsChanged() { return availableSkinsChanged_; }
    sigc::signal<void()>& signalActiveSkinIDChanged() { return activeSkinIDChanged_; }
    // Once per operation in which the skin or the mode changed: what views
    // that read the theme redraw on.
    sigc::signal<void()>& signalChanged() { return changed_; }

    // Undecoded chrome pixels from which a switch decodes off the main thread.
    static constexpr uint64_t kBackgroundDecodePixels = 512 * 512;

    // The name of a decode's thread (at most 15 bytes), as the system shows it.
    static constexpr const char* kDecodeThreadName = "skin-decode";

    // A user "skin.json" above this size is skipped.
    static constexpr size_t kMaxUserSkinFileBytes = 1'024'000;
    // Application skins ship with us; the bound only keeps a broken install
    // from exhausting start-up.
    static constexpr size_t kMaxApplicationSkinFileBytes = size_t{64} * 1024 * 1024;

  private:
    std::string skinDirectoryURL(const std::string& id) const;
    const SkinDefinition* findSkin(const std::optional<std::string>& id) const;
    void setCurrentSkin(ResolvedSkin skin);
    void registerFonts(const ResolvedSkin& skin);

    // Starts decoding the look's chrome on a worker thread when it is large;
    // false when the look can be applied at once.
    bool decodeFirst(const std::optional<std::string>& id, bool dark);
    // Sets the id and the mode and reloads, as one change.
    void applyLook(const std::optional<std::string>& id, bool dark);
    void finishSwitch(uint64_t request);
    // Joins the decodes that have ended.
    void reapDecodes();

    // Collects change notices inside one operation and emits signalChanged once.
    class ChangeBatch;
    void noteChange();

    bool isDark_ = true;
    ResolvedSkin currentSkin_ = ResolvedSkin::builtinDefault(true);
    std::vector<SkinDefinition> availableSkins_;
    std::optional<std::string> activeSkinID_;
    std::vector<std::string> registeredFontPaths_;
    bool skipReload_ = false;
    // The pending switch's images are decoded: its reload decodes nothing more.
    bool applyingDecoded_ = false;

    std::optional<std::optional<std::string>> applicationSkinsOverride_;
    WindowApplier windowApplier_;
    struct PendingLook {
        std::optional<std::string> id;
        bool dark = true;
    };
    std::optional<PendingLook> pending_;
    // Each request outdates the ones before it.
    uint64_t lookRequests_ = 0;
    // Lets a decode's hand-back that runs after the manager is gone do nothing.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    // Every decode thread is joined by the manager (at the latest when it
    // goes), so none still reads the process's statics while they are
    // destroyed at exit.
    struct Decode {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Decode> decodes_;
    int batchDepth_ = 0;
    bool batchChanged_ = false;

    sigc::signal<void()> isDarkChanged_;
    sigc::signal<void()> currentSkinChanged_;
    sigc::signal<void()> availableSkinsChanged_;
    sigc::signal<void()> activeSkinIDChanged_;
    sigc::signal<void()> changed_;
};

} // namespace vantorel
