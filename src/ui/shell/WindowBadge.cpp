// The window's badge when Claude Code stops working.
#include "ui/shell/WindowBadge.h"

#include <giomm/notification.h>
#include <gtkmm/application.h>

namespace vantorel {

WindowBadge::WindowBadge(Gtk::Window& window, std::string appId)
    : window_(window), baseTitle_(window.get_title()), launcher_(std::move(appId)) {
    // Becoming active after being inactive is the moment the user has seen it.
    connections_ += window_.property_is_active().signal_changed().connect([this] {
        if (window_.is_active())
            clear();
    });
}

WindowBadge::~WindowBadge() {
    connections_.clear();
}

void WindowBadge::show(DockBadge badge) {
    // The user is looking: nothing to draw their attention to, and nothing
    // that would stay until focus left and came back.
    if (window_.is_active())
        return;
    badge_ = badge;
    window_.set_title(std::string(DockBadgeRule::text(badge)) + " " + baseTitle_);
    LauncherEntry::Update update;
    update.urgent = badge == DockBadge::question;
    if (badge == DockBadge::done)
        update.count = 1;
    launcher_.send(update);
    if (auto app = window_.get_application()) {
        auto note = Gio::Notification::create("Claude Code");
        note->set_body(badge == DockBadge::question ? "Claude Code is waiting for your answer."
                                                    : "Claude Code has finished.");
        app->send_notification(kNotificationId, note);
        notified_ = true;
    }
}

void WindowBadge::clear() {
    if (!badge_)
        return;
    badge_.reset();
    window_.set_title(baseTitle_);
    launcher_.send({});
    if (notified_)
        if (auto app = window_.get_application())
            app->withdraw_notification(kNotificationId);
    notified_ = false;
}

} // namespace vantorel
