// One server in the MCP panel: state, name, source, transport, and a
// context menu of what may be done with it.
#include "ui/mcp/MCPServerRow.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/mcp/views/MCPShownText.h"
#include "core/mcp/views/MCPStatusStyle.h"
#include "ui/mcp/MCPViewStyle.h"

#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>

namespace vantorel {

using namespace MCPViewStyle;

namespace {
const std::string kRowCss = "padding: 4px 8px; border-radius: 5px;";
}

MCPServerRow::MCPServerRow(const MCPServerEntry& e, MCPServerRegistry& registry,
                           std::function<void()> onTap, std::function<void()> onDelete)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6), entry_(e), registry_(registry),
      onTap_(std::move(onTap)), onDelete_(std::move(onDelete)) {
    add_css_class("mcp-server-row");
    set_name("mcp-row-" + e.id);
    paint(*this, kRowCss);

    const std::string hoverFill = css(&VR::overlay3);
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([this, hoverFill](double, double) {
        paint(*this, kRowCss + " background-color: " + hoverFill + ";");
    });
    motion->signal_leave().connect([this] { paint(*this, kRowCss); });
    add_controller(motion);

    auto click = Gtk::GestureClick::create();
    click->set_button(1);
    click->signal_released().connect([this](int, double, double) {
        if (onTap_)
            onTap_();
    });
    add_controller(click);

    // The actions act on the row's server by id, whatever its entry shows now.
    auto actions = Gio::SimpleActionGroup::create();
    const std::string id = e.id;
    actions->add_action("toggle", [this, id] { registry_.toggleServer(id); });
    actions->add_action("copy", [this, id] { copyConfig(*this, registry_, id); });
    actions->add_action("remove", [this] {
        if (onDelete_)
            onDelete_();
    });
    insert_action_group("row", actions);
    popover_.set_parent(*this);
    popover_.set_has_arrow(false);
    auto* popover = &popover_;
    auto secondary = Gtk::GestureClick::create();
    secondary->set_button(3);
    secondary->signal_pressed().connect([popover](int, double x, double y) {
        popover->set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
        popover->popup();
    });
    add_controller(secondary);
    draw();
}

MCPServerRow::~MCPServerRow() {
    popover_.unparent();
}

void MCPServerRow::update(const MCPServerEntry& entry) {
    if (entry == entry_)
        return;
    entry_ = entry;
    draw();
}

void MCPServerRow::draw() {
    ++timesDrawn_;
    // The menu is a child too: it stays, only its model changes.
    for (auto* child = get_first_child(); child;) {
        auto* next = child->get_next_sibling();
        if (child != &popover_)
            remove(*child);
        child = next;
    }
    const auto& e = entry_;
    set_opacity(e.isActive ? 1 : 0.45);

    std::optional<ThemeColor> glow;
    if (MCPStatusStyle::glows(e))
        glow = ThemeColor::memberAtAlpha(&VR::teal, 0.4);
    append(*dot(6, MCPStatusStyle::panelDotColor(e), glow, 2));

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 1);
    auto* first = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    auto* name = label(MCPShownText::cut(e.name), {10, 500}, e.isActive ? &VR::text0 : &VR::text2);
    name->set_ellipsize(Pango::EllipsizeMode::END);
    first->append(*name);
    auto* source = badge(configSourceLabel(e.source), {7, 700},
                         MCPStatusStyle::sourceBadgeColor(e.source), 0.5, 0.08, "1px 3px", 2);
    first->append(*source);
    column->append(*first);
    auto* second = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    second->append(*label(MCPShownText::cut(e.transport), {8, 400, true}, &VR::text3));
    if (e.connectionTime)
        second->append(*label(MCPShownText::cut(*e.connectionTime), {8, 400, true}, &VR::text3));
    column->append(*second);
    column->set_hexpand(true);
    append(*column);

    auto* word = badge(MCPStatusStyle::word(e), {8, 500, true}, MCPStatusStyle::panelWordColor(e),
                       0.8, 0.1, "2px 5px", 99);
    word->add_css_class("mcp-status-word");
    append(*word);

    // Context menu: global and local servers can be switched, copied and removed;
    // project servers only copied; cloud servers name who manages them.
    auto menu = Gio::Menu::create();
    if (MCPConfigPageModel::isEditable(e)) {
        auto top = Gio::Menu::create();
        top->append(e.isActive ? "Deactivate" : "Re-activate", "row.toggle");
        top->append("Copy Config", "row.copy");
        menu->append_section(top);
        auto bottom = Gio::Menu::create();
        bottom->append("Remove", "row.remove");
        menu->append_section(bottom);
    } else if (configSourceIsCloud(e.source)) {
        menu->append(MCPConfigPageModel::cloudNote(), "row.none");
    } else {
        menu->append("Copy Config", "row.copy");
    }
    popover_.set_menu_model(menu);
}

} // namespace vantorel
