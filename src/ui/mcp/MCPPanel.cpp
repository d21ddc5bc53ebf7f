// The MCP panel of the Claude information panel.
#include "ui/mcp/MCPPanel.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/mcp/views/MCPDeleteConfirmation.h"
#include "core/mcp/views/MCPShownText.h"
#include "ui/BoxOrder.h"
#include "ui/mcp/MCPServerRow.h"
#include "ui/mcp/MCPViewStyle.h"
#include "ui/theme/SymbolIcons.h"

#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>

#include <algorithm>

namespace vantorel {

using namespace MCPViewStyle;
using Font = MCPViewStyle::Font;

namespace {
// New rows are made a screenful at a time, the top first, each batch laid
// out and drawn before the next: the panel is built afresh each time a
// Claude Code tab comes to the front, and a list of sixty rows at once,
// styled and measured in one turn, held the window for a tenth of a second.
constexpr size_t kNewRowsPerTurn = 16;
} // namespace

// The panel follows the server list and the last error through scheduleUpdate; build() then makes
// the header, the body and the first rows.
MCPPanel::MCPPanel(MCPServerRegistry& registry, Callbacks callbacks)
    : Gtk::Box(Gtk::Orientation::VERTICAL), registry_(registry), callbacks_(std::move(callbacks)) {
    add_css_class("mcp-panel");
    connections_ += registry_.signalServersChanged().connect([this] { scheduleUpdate(); });
    connections_ += registry_.signalLastErrorChanged().connect([this] { scheduleUpdate(); });
    build();
}

// Both idles are cancelled so neither runs on a destroyed panel; the dialog, held through a raw
// pointer, is deleted here.
MCPPanel::~MCPPanel() {
    idle_.disconnect();
    closeIdle_.disconnect();
    delete confirmation_;
}

// The same value returns early; otherwise the chevron icon is swapped and the body slides open or
// shut.
void MCPPanel::setExpanded(bool expanded) {
    if (expanded == isExpanded_)
        return;
    isExpanded_ = expanded;
    if (chevron_)
        chevron_->set_from_icon_name(
            SymbolIcons::iconName(expanded ? "chevron.down" : "chevron.right"));
    if (revealer_)
        revealer_->set_reveal_child(expanded);
}

// Expands the panel, closes any dialog, and forgets the server that was chosen for removal.
void MCPPanel::resetState() {
    setExpanded(true);
    closeConfirmation();
    serverToDelete_.reset();
}

// The pending close is cancelled first, so a close scheduled earlier cannot later delete a newer
// dialog; with no dialog this deletes null and does nothing.
void MCPPanel::closeConfirmation() {
    closeIdle_.disconnect();
    delete confirmation_;
    confirmation_ = nullptr;
}

// Rows change after the handler that changed the list has returned: a row
// must not go inside its own click or menu.
void MCPPanel::scheduleUpdate() {
    deferOnce(idle_, [this] { update(kNewRowsPerTurn); });
}

// Returns null when no row has the id yet, including a server whose row is still waiting to be
// made.
MCPServerRow* MCPPanel::row(const std::string& id) const {
    for (auto* r : rows_)
        if (r->id() == id)
            return r;
    return nullptr;
}

// Clears all children and rows_ first, so every row is made anew; the pending update is dropped
// beforehand.
void MCPPanel::build() {
    idle_.disconnect();
    while (auto* child = get_first_child())
        remove(*child);
    rows_.clear();
    append(*header());
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    // A refused ~/.claude.json must not pass for one without servers.
    error_ = label("", {9}, &VR::error);
    error_->set_name("mcp-panel-error");
    error_->set_wrap(true);
    error_->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    error_->set_margin_start(12);
    error_->set_margin_end(12);
    error_->set_margin_top(2);
    body->append(*error_);
    auto* empty = label("No servers", {9.5}, &VR::text3);
    empty->set_halign(Gtk::Align::CENTER);
    empty->set_margin_top(8);
    empty->set_margin_bottom(8);
    empty_ = empty;
    body->append(*empty);
    list_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    list_->set_margin_start(4);
    list_->set_margin_end(4);
    list_->set_margin_top(2);
    list_->set_margin_bottom(2);
    body->append(*list_);
    add_ = addButton();
    body->append(*add_);
    revealer_ = Gtk::make_managed<Gtk::Revealer>();
    revealer_->set_name("mcp-panel-body");
    revealer_->set_transition_type(Gtk::RevealerTransitionType::SLIDE_DOWN);
    revealer_->set_transition_duration(kToggleMilliseconds);
    revealer_->set_reveal_child(isExpanded_);
    revealer_->set_child(*body);
    append(*revealer_);
    // Sixteen rows at most now; the rest come on idle turns.
    update(kNewRowsPerTurn);
}

void MCPPanel::update(size_t newRows) {
    idle_.disconnect();
    const auto& servers = registry_.servers();
    // The badge shows the active count and is hidden at zero.
    const int active = MCPConfigPageModel::statistics(servers).active;
    const std::string count = std::to_string(active);
    if (std::string(count_->get_text()) != count)
        count_->set_text(count);
    count_->set_visible(active > 0);
    const std::string error = MCPShownText::message(registry_.lastError());
    if (std::string(error_->get_text()) != error)
        error_->set_text(error);
    error_->set_visible(!error.empty());
    empty_->set_visible(servers.empty());
    list_->set_visible(!servers.empty());

    std::vector<MCPServerRow*> kept;
    // Rows of servers no longer listed leave the box.
    for (auto* r : rows_) {
        if (servers.contains(r->id()))
            kept.push_back(r);
        else
            list_->remove(*r);
    }
    std::vector<MCPServerRow*> ordered;
    bool leftOut = false;
    for (const auto& e : servers.pointers()) {
        const auto found = std::find_if(kept.begin(), kept.end(),
                                        [&](const MCPServerRow* r) { return r->id() == e->id; });
        MCPServerRow* r = found != kept.end() ? *found : nullptr;
        if (r) {
            r->update(e);
        } else if (newRows == 0) {
            leftOut = true;
            continue;
        } else {
            --newRows;
            const std::string id = e->id;
            // The callbacks look the server up by id when they run and do nothing once it is gone.
            r = Gtk::make_managed<MCPServerRow>(
                e, registry_,
                [this, id] {
                    if (const auto* entry = listedServer(registry_, id);
                        entry && callbacks_.onServerClicked)
                        callbacks_.onServerClicked(*entry);
                },
                [this, id] {
                    if (const auto* entry = listedServer(registry_, id))
                        confirmRemoval(*entry);
                });
            list_->append(*r);
        }
        // Moves the row to follow the last row placed, or to the front when none is placed yet, so
        // the box order follows the registry's order.
        placeAfter(*list_, *r, ordered.empty() ? nullptr : ordered.back());
        ordered.push_back(r);
    }
    rows_ = std::move(ordered);
    // Rows still missing arrive on the next idle turn, sixteen at most.
    if (leftOut)
        scheduleUpdate();
}

Gtk::Widget* MCPPanel::header() {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    box->set_margin_start(12);
    box->set_margin_end(12);
    box->set_margin_top(7);
    box->set_margin_bottom(7);
    chevron_ = symbol(isExpanded_ ? "chevron.down" : "chevron.right", 7, &VR::text3);
    box->append(*chevron_);
    box->append(*symbol("server.rack", 9, &VR::purple, 0.7));
    box->append(*label("MCP Servers", {10, 600}, &VR::text1));
    count_ = badge("0", {8, 700}, &VR::purple, 0.8, 0.12, "1px 4px", 99);
    count_->set_name("mcp-active-count");
    box->append(*count_);
    // The whole header line, apart from the open button, is the toggle's content.
    auto* toggle = plainButton(*box, [this] { setExpanded(!isExpanded_); });
    toggle->set_hexpand(true);
    toggle->set_tooltip_text("Toggle MCP servers panel");
    setAccessibleLabel(*toggle, "Toggle MCP servers panel");

    // A separate button, so opening the configuration does not also toggle the panel.
    auto* open = plainButton(*symbol("arrow.up.right.square", 9, &VR::text3), [this] {
        if (callbacks_.onOpenConfig)
            callbacks_.onOpenConfig();
    });
    open->set_tooltip_text("Open MCP config");
    open->set_margin_end(12);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    line->append(*toggle);
    line->append(*open);
    return line;
}

Gtk::Widget* MCPPanel::addButton() {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    content->set_halign(Gtk::Align::CENTER);
    content->append(*symbol("plus", 8, &VR::text2));
    content->append(*label("Add Server", {9.5, 500}, &VR::text2));
    auto* button = plainButton(*content, [this] {
        if (callbacks_.onAddServer)
            callbacks_.onAddServer();
    });
    button->set_name("mcp-add-server");
    setAccessibleLabel(*button, "Add MCP server");
    paint(*button, "padding: 6px 0; background-color: " + css(&VR::monitorBg) +
                       "; border-top: 0.5px solid " + css(&VR::borderWeak) + "; border-radius: 0;");
    return button;
}

// Any dialog already open is closed first; the entry remembered in serverToDelete_ is the target
// for the response handler.
void MCPPanel::confirmRemoval(const MCPServerEntry& entry) {
    serverToDelete_ = entry;
    closeConfirmation();
    // The root is not a window while the panel is outside one; the dialog is then not made
    // transient.
    auto* parent = dynamic_cast<Gtk::Window*>(get_root());
    auto* dialog = new Gtk::MessageDialog("Remove " + entry.name + "?", false,
                                          Gtk::MessageType::WARNING, Gtk::ButtonsType::NONE, true);
    confirmation_ = dialog;
    if (parent)
        dialog->set_transient_for(*parent);
    dialog->set_secondary_text(kConfirmMessage);
    dialog->add_button("Cancel", Gtk::ResponseType::CANCEL);
    auto* remove = dialog->add_button("Remove from config", Gtk::ResponseType::ACCEPT);
    remove->add_css_class("destructive-action");
    dialog->signal_response().connect([this, dialog](int response) {
        // Only Remove, with a target still set, leads to removal; Cancel or closing the dialog
        // goes straight to closing.
        if (response == Gtk::ResponseType::ACCEPT && serverToDelete_) {
            // A removal that did not happen keeps the dialog, now saying why.
            if (auto why =
                    MCPDeleteConfirmation::message(registry_.removeServer(serverToDelete_->id))) {
                dialog->set_secondary_text(*why);
                return;
            }
        }
        serverToDelete_.reset();
        // Closing after the response handler has returned.
        closeIdle_ = Glib::signal_idle().connect([this] {
            closeConfirmation();
            return false;
        });
    });
    // Returns at once; the choice arrives later through signal_response.
    dialog->present();
}

} // namespace vantorel
