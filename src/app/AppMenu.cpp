// Menu bar model and application actions built from the command table.
#include "app/AppMenu.h"

#include "core/MenuCommands.h"

#include <giomm/menu.h>
#include <giomm/simpleaction.h>
#include <gtkmm/window.h>

#include <map>

namespace vantorel {

void AppMenu::install(Gtk::Application& app, AppActions& actions) {
    auto* application = &app;
    const auto openWeb = [application](const std::string& url) {
        auto windows = application->get_windows();
        Gtk::Window* parent = windows.empty() ? nullptr : windows.front();
        gtk_show_uri(parent ? parent->gobj() : nullptr, url.c_str(), GDK_CURRENT_TIME);
    };

    std::map<MenuCommands::Menu, std::map<int, Glib::RefPtr<Gio::Menu>>> sections;
    for (const auto& command : MenuCommands::all()) {
        auto action = Gio::SimpleAction::create(command.action);
        const MenuCommands::Command* c = &command;
        action->signal_activate().connect([c, &actions, openWeb](const Glib::VariantBase&) {
            MenuCommands::perform(*c, actions, openWeb);
        });
        app.add_action(action);
        if (!command.accelerator.empty())
            app.set_accel_for_action("app." + command.action, command.accelerator);
        auto& section = sections[command.menu][command.section];
        if (!section)
            section = Gio::Menu::create();
        section->append(command.title, "app." + command.action);
    }

    // The standard quit command stays, with the terminal-safe binding.
    auto quit = Gio::SimpleAction::create("quit");
    quit->signal_activate().connect(
        [application](const Glib::VariantBase&) { application->quit(); });
    app.add_action(quit);
    app.set_accel_for_action("app.quit", kQuitAccelerator);
    auto quitSection = Gio::Menu::create();
    quitSection->append("Quit Vantorel", "app.quit");

    const auto submenu = [&](MenuCommands::Menu menu) {
        auto model = Gio::Menu::create();
        for (const auto& [index, section] : sections[menu])
            model->append_section(section);
        return model;
    };
    auto appMenu = submenu(MenuCommands::Menu::application);
    appMenu->append_section(quitSection);
    auto bar = Gio::Menu::create();
    bar->append_submenu("Vantorel", appMenu);
    bar->append_submenu("File", submenu(MenuCommands::Menu::file));
    bar->append_submenu("Help", submenu(MenuCommands::Menu::help));
    app.set_menubar(bar);
}

} // namespace vantorel
