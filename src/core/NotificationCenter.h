// Application-wide named notifications between panels, on the main thread.
#pragma once

#include <sigc++/signal.h>

#include <map>
#include <optional>
#include <string>

namespace vantorel {

namespace Notifications {
inline constexpr const char* themeChanged = "vantorelThemeChanged";
inline constexpr const char* openFile = "vantorelOpenFile";
inline constexpr const char* renameFile = "vantorelRenameFile";
inline constexpr const char* mdEditorSave = "mdEditorSave";
} // namespace Notifications

class NotificationCenter {
  public:
    using Object = std::optional<std::string>;
    using Slot = sigc::slot<void(const Object&)>;

    static NotificationCenter& defaultCenter();

    // Delivers at once to every observer of the name, in registration order.
    void post(const std::string& name, const Object& object = std::nullopt);
    sigc::connection observe(const std::string& name, Slot slot);

  private:
    std::map<std::string, sigc::signal<void(const Object&)>> signals_;
};

} // namespace vantorel
