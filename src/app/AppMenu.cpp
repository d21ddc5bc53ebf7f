// Menu bar model and application actions built from the command table.
#include "app/AppMenu.h"

#include <giomm/menu.h>
#include <giomm/simpleaction.h>
#include <gtkmm/window.h>

#include <map>

namespace vantorel {

void AppMenu::install(Gtk::Application& app, AppActions& actions,
                      WindowCommandHandler windowCommand) {
    auto* application = &app;
    // Opens the URL with the first application window as parent, or with no parent when there is
    // none.
    const auto openWeb = [application](const std::string& url) {
        auto windows = application->get_windows();
        Gtk::Window* parent = windows.empty() ? nullptr : windows.front();
        gtk_show_uri(parent ? parent->gobj() : nullptr, url.c_str(), GDK_CURRENT_TIME);
    };

    // Keyed by menu, then by section number; std::map iterates in ascending keys, so sections come
    // out sorted by number whatever the table order.
    std::map<MenuCommands::Menu, std::map<int, Glib::RefPtr<Gio::Menu>>> sections;
    for (const auto& command : MenuCommands::all()) {
        auto action = Gio::SimpleAction::create(command.action);
        const MenuCommands::Command* c = &command;
        action->signal_activate().connect(
            [c, &actions, openWeb, windowCommand](const Glib::VariantBase&) {
                // A window command goes only to the handler; when no handler was given, activating
                // it does nothing.
                if (c->windowCommand) {
                    if (windowCommand)
                        windowCommand(*c->windowCommand);
                    return;
                }
                MenuCommands::perform(*c, actions, openWeb);
            });
        app.add_action(action);
        // The primary accelerator comes first, then the extra ones; a command with none gets no
        // accelerator call.
        std::vector<Glib::ustring> keys;
        if (!command.accelerator.empty())
            keys.push_back(command.accelerator);
        for (const auto& more : command.moreAccelerators)
            keys.push_back(more);
        if (!keys.empty())
            app.set_accels_for_action("app." + command.action, keys);
        // operator[] inserts an empty RefPtr the first time a menu and section pair is seen; it is
        // created here.
        auto& section = sections[command.menu][command.section];
        if (!section)
            section = Gio::Menu::create();
        section->append(command.title, "app." + command.action);
    }

    const auto submenu = [&](MenuCommands::Menu menu) {
        auto model = Gio::Menu::create();
        // A menu with no commands yields an empty submenu that still appears in the bar.
        for (const auto& [index, section] : sections[menu])
            model->append_section(section);
        return model;
    };
    auto bar = Gio::Menu::create();
    bar->append_submenu("Vantorel", submenu(MenuCommands::Menu::application));
    bar->append_submenu("File", submenu(MenuCommands::Menu::file));
    bar->append_submenu("Edit", submenu(MenuCommands::Menu::edit));
    bar->append_submenu("Claude Code", submenu(MenuCommands::Menu::claude));
    bar->append_submenu("Help", submenu(MenuCommands::Menu::help));
    app.set_menubar(bar);
}

} // namespace vantorel
