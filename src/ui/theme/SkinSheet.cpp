// Display style sheets that follow the skin.
#include "ui/theme/SkinSheet.h"

#include "core/skins/SkinManager.h"
#include "ui/status/WidgetCss.h"

#include <gdkmm/display.h>
#include <gtkmm/stylecontext.h>

namespace vantorel::SkinSheet {

// Adds the provider to the default display, loads write() into it at once, and reloads it from a
// fresh write() on every skin or mode change; without a display nothing is added and an empty
// pointer is returned.
Glib::RefPtr<Gtk::CssProvider> install(int priority, std::function<std::string()> write) {
    const auto display = Gdk::Display::get_default();
    if (!display)
        return {};
    auto provider = Gtk::CssProvider::create();
    Gtk::StyleContext::add_provider_for_display(display, provider, priority);
    WidgetCss::loadIfChanged(provider->gobj(), write());
    // The lambda holds its own reference to the provider and takes over write, and the connection
    // is never dropped, so both live as long as the process.
    SkinManager::shared().signalChanged().connect([provider, write = std::move(write)] {
        WidgetCss::loadIfChanged(provider->gobj(), write());
    });
    return provider;
}

} // namespace vantorel::SkinSheet
