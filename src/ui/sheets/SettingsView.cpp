// Settings view layout; its buttons only post "vantorelOpenFile".
#include "ui/sheets/SettingsView.h"

#include "core/NotificationCenter.h"

#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>

namespace vantorel {

namespace {
// Minimum size of the view in pixels.
constexpr int kWidth = 500;
constexpr int kHeight = 300;
// The width held for each icon, so the titles line up even when the icons differ.
constexpr int kIconFrame = 20;

// Plain literal pointers, so the table below can be constexpr.
struct QuickAccess {
    const char* icon; // freedesktop stand-in for the symbol
    const char* title;
    const char* caption;
    const char* path;
};
// Each entry becomes one button. Its path, "~" and the bare name included, is posted exactly as
// written here.
constexpr QuickAccess kQuickAccess[] = {
    {"text-x-generic-symbolic", "Open claude.json", "Global MCP config", "~/.claude.json"},
    {"emblem-system-symbolic", "Open Claude Settings", "Permissions, model",
     "~/.claude/settings.json"},
    {"applications-engineering-symbolic", "Open Vantorel Config", "Terminal, themes",
     "config.json"},
};

// Hands the new ListBox back through list so the caller can fill it after the section is appended.
// Rows cannot be selected.
Gtk::Box* section(const char* heading, Gtk::ListBox*& list) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    auto* label = Gtk::make_managed<Gtk::Label>(heading);
    label->set_xalign(0);
    label->add_css_class("vr-settings-heading");
    box->append(*label);
    list = Gtk::make_managed<Gtk::ListBox>();
    list->set_selection_mode(Gtk::SelectionMode::NONE);
    list->add_css_class("boxed-list");
    box->append(*list);
    return box;
}

// The name on the left takes the spare width, which pushes the value to the right.
Gtk::Widget* pathRow(const char* title, const std::string& value) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    row->set_margin(8);
    auto* name = Gtk::make_managed<Gtk::Label>(title);
    name->set_hexpand(true);
    name->set_xalign(0);
    auto* shown = Gtk::make_managed<Gtk::Label>(value);
    shown->add_css_class("vr-settings-value");
    // The value can be selected so that the path can be copied.
    shown->set_selectable(true);
    row->append(*name);
    row->append(*shown);
    return row;
}

Gtk::Widget* quickAccessButton(const QuickAccess& item) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(item.icon);
    icon->set_size_request(kIconFrame, -1);
    auto* title = Gtk::make_managed<Gtk::Label>(item.title);
    title->set_hexpand(true);
    title->set_xalign(0);
    auto* caption = Gtk::make_managed<Gtk::Label>(item.caption);
    caption->add_css_class("vr-settings-caption");
    content->append(*icon);
    content->append(*title);
    content->append(*caption);
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_child(*content);
    button->add_css_class("flat");
    // Copied into a std::string so the closure owns its own path.
    const std::string path = item.path;
    button->signal_clicked().connect(
        [path] { NotificationCenter::defaultCenter().post(Notifications::openFile, path); });
    return button;
}
} // namespace

// The config is loaded once, in the initialiser list, before the body reads its paths; the rows
// show that snapshot.
SettingsView::SettingsView()
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), config_(VantorelConfig::load()) {
    set_size_request(kWidth, kHeight);
    auto* form = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 18);
    form->set_margin(20);
    Gtk::ListBox* paths = nullptr;
    // section() sets paths, and the next line dereferences it, so this call has to come first.
    form->append(*section("Paths", paths));
    paths->append(*pathRow("Config", config_.claudeConfigPath));
    paths->append(*pathRow("Projects", config_.claudeProjectsPath));
    Gtk::ListBox* quick = nullptr;
    // The same out-parameter pattern fills quick before the loop below appends to it.
    form->append(*section("Quick Access", quick));
    for (const auto& item : kQuickAccess)
        quick->append(*quickAccessButton(item));
    append(*form);
}

} // namespace vantorel
