// The launcher entry's count and urgent mark over D-Bus.
#include "platform/LauncherEntry.h"

#include "base/VRLog.h"

#include <map>

namespace vantorel {

namespace {
// The Update signal is emitted under this interface name, from this object path on our own
// connection.
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kObjectPath = "/dev/vantorel/LauncherEntry";
} // namespace

LauncherEntry::LauncherEntry(std::string appId) : link_(std::make_shared<Link>()) {
    link_->appId = std::move(appId);
}

Glib::VariantContainerBase LauncherEntry::parameters(const std::string& appId,
                                                     const Update& update) {
    std::map<Glib::ustring, Glib::VariantBase> props;
    // With no count, 0 is sent and count-visible is false: Update{count=3} gives count 3 and
    // count-visible true, while Update{} gives count 0 and count-visible false.
    props["count"] = Glib::Variant<gint64>::create(update.count.value_or(0));
    props["count-visible"] = Glib::Variant<bool>::create(update.count.has_value());
    props["urgent"] = Glib::Variant<bool>::create(update.urgent);
    return Glib::VariantContainerBase::create_tuple(
        {Glib::Variant<Glib::ustring>::create("application://" + appId + ".desktop"),
         Glib::Variant<std::map<Glib::ustring, Glib::VariantBase>>::create(props)});
}

void LauncherEntry::send(const Update& update) {
    if (link_->connection) {
        link_->emit(update);
        return;
    }
    // Only the latest update waits: a second send before the bus answers replaces the first, and
    // no second look-up starts.
    link_->pending = update;
    if (link_->connecting)
        return;
    link_->connecting = true;
    // Asynchronously: a missing session bus must not hold up the window.
    std::weak_ptr<Link> weak = link_;
    Gio::DBus::Connection::get(
        Gio::DBus::BusType::SESSION, [weak](Glib::RefPtr<Gio::AsyncResult>& result) {
            Glib::RefPtr<Gio::DBus::Connection> connection;
            try {
                connection = Gio::DBus::Connection::get_finish(result);
            } catch (const Glib::Error& e) {
                VRLog::debug("Failed to reach the session bus: " + std::string(e.what()));
            }
            // If the entry was destroyed meanwhile, the lock fails and the result is dropped.
            const auto link = weak.lock();
            if (!link)
                return;
            link->connecting = false;
            // On failure, connection stays null and connecting is cleared, so the next send tries
            // the bus again; the pending update is dropped.
            link->connection = connection;
            if (connection && link->pending)
                link->emit(*link->pending);
            link->pending.reset();
        });
}

void LauncherEntry::Link::emit(const Update& update) {
    // Emission errors are only logged, so send never reports a failure.
    try {
        connection->emit_signal(kObjectPath, kInterface, "Update", {}, parameters(appId, update));
    } catch (const Glib::Error& e) {
        VRLog::debug("Failed to update the launcher entry: " + std::string(e.what()));
    }
}

} // namespace vantorel
