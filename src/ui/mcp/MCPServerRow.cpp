// One server in the MCP panel: state, name, source, transport, and a
// context menu of what may be done with it.
#include "ui/mcp/MCPServerRow.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/mcp/views/MCPShownText.h"
#include "core/mcp/views/MCPStatusStyle.h"
#include "ui/mcp/MCPStatusDot.h"
#include "ui/mcp/MCPViewStyle.h"

#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <glibmm/main.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <sigc++/adaptors/track_obj.h>

namespace vantorel {

using namespace MCPViewStyle;

namespace {
// Base padding and corners of the row. The hover handlers add a background to a copy of this
// string, so leaving paints this string alone again and removes the fill.
const std::string kRowCss = "padding: 4px 8px; border-radius: 5px;";
// Dot diameter in pixels. With a glow, MCPStatusDot::set grows the widget by twice kRowGlow, so 6
// becomes 10.
constexpr int kRowDot = 6;
constexpr int kRowGlow = 2;
// Alpha given to the teal glow of a server whose status glows.
constexpr double kRowGlowAlpha = 0.4;
// A switched-off server's row is drawn faintly.
constexpr double kRowInactiveOpacity = 0.45;
const Font kRowNameFont{10, 500};
const Font kRowSourceFont{7, 700};
const Font kRowDetailFont{8, 400, true};
const Font kRowWordFont{8, 500, true};
} // namespace

// The widget name is built from the entry's id, so each row can be found by name.
MCPServerRow::MCPServerRow(MCPServerPtr entry, MCPServerRegistry& registry,
                           std::function<void()> onTap, std::function<void()> onDelete)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6), entry_(std::move(entry)), registry_(registry),
      onTap_(std::move(onTap)), onDelete_(std::move(onDelete)) {
    add_css_class("mcp-server-row");
    set_name("mcp-row-" + entry_->id);
    paint(*this, kRowCss);

    // The hover colour string is built once, here, and captured by the enter handler.
    const std::string hoverFill = css(&VR::overlay3);
    auto motion = Gtk::EventControllerMotion::create();
    connections_ += motion->signal_enter().connect([this, hoverFill](double, double) {
        paint(*this, kRowCss + " background-color: " + hoverFill + ";");
    });
    connections_ += motion->signal_leave().connect([this] { paint(*this, kRowCss); });
    add_controller(motion);

    auto click = Gtk::GestureClick::create();
    // Only the primary button taps, and the tap fires on release.
    click->set_button(1);
    connections_ += click->signal_released().connect([this](int, double, double) {
        if (onTap_)
            onTap_();
    });
    add_controller(click);

    // Opened when the button is let go, as the session rows' menu.
    auto secondary = Gtk::GestureClick::create();
    secondary->set_button(3);
    // Claiming the right press keeps other gestures from also taking it. The handler captures the
    // raw gesture pointer rather than its RefPtr, so the gesture does not hold a reference to
    // itself.
    secondary->signal_pressed().connect([secondary = secondary.get()](int, double, double) {
        secondary->set_state(Gtk::EventSequenceState::CLAIMED);
    });
    // x and y are in the row's coordinates. The 1×1 rectangle makes the popover point at the click
    // spot. menu() builds the popover on this first use.
    connections_ += secondary->signal_released().connect([this](int, double x, double y) {
        auto& popover = menu();
        popover.set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
        popover.popup();
    });
    add_controller(secondary);
    build();
    showEntry();
}

// The popover was attached with set_parent, and GTK requires such a child to be unparented before
// the unique_ptr deletes it.
MCPServerRow::~MCPServerRow() {
    if (popover_)
        popover_->unparent();
}

// The first call builds the action group and popover. Each later call returns the same popover.
Gtk::PopoverMenu& MCPServerRow::menu() {
    if (popover_)
        return *popover_;
    // The actions act on the row's server by id, whatever its entry shows now.
    auto actions = Gio::SimpleActionGroup::create();
    const std::string id = entry_->id;
    actions->add_action("toggle", [this, id] { registry_.toggleServer(id); });
    actions->add_action("copy", [this, id] { copyConfig(*this, registry_, id); });
    actions->add_action("remove", [this] {
        if (onDelete_)
            onDelete_();
    });
    // The "row" prefix matches the detailed action names in showMenu. "row.none" has no action
    // here, so GTK shows the cloud item insensitive.
    insert_action_group("row", actions);
    popover_ = std::make_unique<Gtk::PopoverMenu>();
    popover_->set_parent(*this);
    popover_->set_has_arrow(false);
    // After the close has run its course: the menu's own item may still be
    // finishing its click.
    connections_ += popover_->signal_closed().connect([this] {
        // track_obj drops the idle callback if the row is destroyed first. showMenu then applies
        // any change of items it held back while the menu was open.
        Glib::signal_idle().connect_once(sigc::track_obj([this] { showMenu(); }, *this));
    });
    // Calls from showEntry returned early while popover_ was null, so this call fills the new
    // popover with items for the current entry.
    showMenu();
    return *popover_;
}

void MCPServerRow::update(const MCPServerPtr& entry) {
    // For an equal entry nothing is redrawn and timesDrawn_ does not grow.
    if (sameEntry(entry, entry_))
        return;
    entry_ = entry;
    showEntry();
}

void MCPServerRow::build() {
    // Widgets are made once. showEntry only refills and restyles them, which is what keeps updates
    // in place.
    dot_ = Gtk::make_managed<MCPStatusDot>(kRowDot, kRowGlow);
    append(*dot_);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 1);
    auto* first = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    // Created with empty text. showEntry sets the real text and colours right after build().
    name_ = label({}, kRowNameFont, &VR::text0);
    name_->set_ellipsize(Pango::EllipsizeMode::END);
    first->append(*name_);
    source_ = label({}, kRowSourceFont, &VR::text0);
    source_->set_valign(Gtk::Align::CENTER);
    first->append(*source_);
    column->append(*first);
    auto* second = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    transport_ = label({}, kRowDetailFont, &VR::text3);
    second->append(*transport_);
    time_ = label({}, kRowDetailFont, &VR::text3);
    second->append(*time_);
    column->append(*second);
    column->set_hexpand(true);
    append(*column);
    word_ = label({}, kRowWordFont, &VR::text0);
    word_->set_valign(Gtk::Align::CENTER);
    word_->add_css_class("mcp-status-word");
    append(*word_);
}

void MCPServerRow::showEntry() {
    // This counts every fill, including the constructor's, so a new row reports 1.
    ++timesDrawn_;
    const auto& e = *entry_;
    set_opacity(e.isActive ? 1 : kRowInactiveOpacity);

    std::optional<ThemeColor> glow;
    // A glowing status gets teal at kRowGlowAlpha, which also grows the dot from 6 to 10 pixels.
    if (MCPStatusStyle::glows(e))
        glow = ThemeColor::memberAtAlpha(&VR::teal, kRowGlowAlpha);
    dot_->set(MCPStatusStyle::panelDotColor(e), glow);

    name_->set_text(MCPShownText::name(e.name));
    // The name is restyled on each fill because its colour follows isActive: text0 when active,
    // text2 when not.
    styleLabel(*name_, kRowNameFont, e.isActive ? &VR::text0 : &VR::text2);
    source_->set_text(configSourceLabel(e.source));
    styleBadge(*source_, kRowSourceFont, MCPStatusStyle::sourceBadgeColor(e.source), 0.5, 0.08,
               "1px 3px", 2);
    transport_->set_text(MCPShownText::field(e.transport));
    // Without a connection time the label is hidden. Its old text stays but is not shown.
    time_->set_visible(e.connectionTime.has_value());
    if (e.connectionTime)
        time_->set_text(MCPShownText::field(*e.connectionTime));
    word_->set_text(MCPStatusStyle::word(e));
    // A radius of 99 rounds the badge into a pill at any height it takes.
    styleBadge(*word_, kRowWordFont, MCPStatusStyle::panelWordColor(e), 0.8, 0.1, "2px 5px", 99);
    // Keeps the menu's items in step with the new state.
    showMenu();
}

void MCPServerRow::showMenu() {
    // Context menu: global and local servers can be switched, copied and removed;
    // project servers only copied; cloud servers name who manages them.
    const auto& e = *entry_;
    const bool editable = MCPConfigPageModel::isEditable(e);
    const bool cloud = !editable && configSourceIsCloud(e.source);
    const std::string shape = editable ? (e.isActive ? "Deactivate" : "Re-activate")
                              : cloud  ? MCPConfigPageModel::cloudNote()
                                       : "Copy Config";
    // Skips the rebuild when no popover exists yet, when the shape is unchanged, or while the menu
    // is shown. The closed handler calls this again once it hides.
    if (!popover_ || shape == menuShape_ || popover_->get_visible())
        return;
    menuShape_ = shape;
    auto menu = Gio::Menu::create();
    if (editable) {
        auto top = Gio::Menu::create();
        top->append(shape, "row.toggle");
        top->append("Copy Config", "row.copy");
        menu->append_section(top);
        auto bottom = Gio::Menu::create();
        bottom->append("Remove", "row.remove");
        menu->append_section(bottom);
    } else if (cloud) {
        // A single item bound to the missing "row.none" action, so it only shows the note.
        menu->append(shape, "row.none");
    } else {
        menu->append(shape, "row.copy");
    }
    popover_->set_menu_model(menu);
}

} // namespace vantorel
