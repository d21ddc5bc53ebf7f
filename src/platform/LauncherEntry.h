// The launcher entry of the desktop's dock or task bar (the Unity launcher
// API over D-Bus, which GNOME docks, KDE and others follow): a count badge
// and an urgent mark for our application's icon.
#pragma once

#include <giomm/dbusconnection.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class LauncherEntry {
  public:
    struct Update {
        std::optional<int64_t> count; // shown when present
        bool urgent = false;
        friend bool operator==(const Update&, const Update&) = default;
    };

    // appId names the desktop file ("dev.vantorel" for "dev.vantorel.desktop").
    explicit LauncherEntry(std::string appId);
    // Sends the update once the session bus is reached; without a session
    // bus nothing is shown and nothing fails.
    void send(const Update& update);

    // The signal's body: the application URI and the entry's properties.
    static Glib::VariantContainerBase parameters(const std::string& appId, const Update& update);

  private:
    // Shared with the pending bus look-up, which may end after this entry.
    struct Link {
        std::string appId;
        Glib::RefPtr<Gio::DBus::Connection> connection;
        bool connecting = false;
        std::optional<Update> pending;
        void emit(const Update& update);
    };
    std::shared_ptr<Link> link_;
};

} // namespace vantorel
