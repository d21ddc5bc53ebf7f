// The drawer's server detail form.
#include "ui/mcp/MCPServerDetailForm.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/mcp/views/MCPDeleteConfirmation.h"
#include "core/mcp/views/MCPShownText.h"
#include "core/mcp/views/MCPStatusStyle.h"
#include "ui/mcp/MCPStatusDot.h"
#include "ui/mcp/MCPViewStyle.h"

#include <glibmm/main.h>

namespace vantorel {

using namespace MCPViewStyle;

namespace {

// The width of 65 matches the caption width passed to editField in leftColumn, so the view and
// edit layouts align.
Gtk::Widget* fieldLabel(const std::string& text) {
    auto* l = label(text, {9.5}, &VR::text3);
    l->set_size_request(65, -1);
    l->set_xalign(1);
    return l;
}

// Names the value label "mcp-detail-<name>", for example "mcp-detail-URL".
Gtk::Widget* infoLabel(const std::string& name, const std::string& value) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    row->append(*fieldLabel(name));
    auto* v = label(value, {9.5, 400, true}, &VR::text1);
    v->set_ellipsize(Pango::EllipsizeMode::END);
    v->set_name("mcp-detail-" + name);
    row->append(*v);
    return row;
}

Gtk::Widget* errorLine(const std::string& text) {
    // A whole pixel size: wrapped text of a fractional one measures a pixel
    // taller for a given width than without one, which the toolkit rejects.
    auto* l = label(MCPShownText::message(text), {10}, &VR::error);
    l->set_name("mcp-detail-error");
    l->set_wrap(true);
    return l;
}

// Names the button "mcp-detail-<text>", for example "mcp-detail-Copy Config".
Gtk::Button* drawerButton(const std::string& text, const ThemeColor& color, const std::string& fill,
                          std::function<void()> action) {
    auto* b = textButton(text, {10, 500}, color, fill, 4, 4, 12, std::move(action));
    b->set_name("mcp-detail-" + text);
    return b;
}

} // namespace

// Every registry change only schedules a rebuild, which connections_ keeps connected. The first
// build runs at once, so the form has content before any idle turn.
MCPServerDetailForm::MCPServerDetailForm(MCPServerRegistry& registry, std::string serverName,
                                         std::function<void()> onClose)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 20), registry_(registry),
      serverName_(std::move(serverName)), onClose_(std::move(onClose)) {
    set_name("mcp-detail-form");
    set_margin_start(16);
    set_margin_end(16);
    set_margin_top(14);
    set_margin_bottom(14);
    set_size_request(-1, 160);
    connections_ += registry_.signalServersChanged().connect([this] { scheduleRebuild(); });
    rebuild();
}

// A pending rebuild is cancelled here so that it never runs on a destroyed form.
MCPServerDetailForm::~MCPServerDetailForm() {
    idle_.disconnect();
}

// Picking the same name keeps the current edit. A new name cancels the draft and clears the
// removal message, so neither carries over to the other server.
void MCPServerDetailForm::setServerName(const std::string& name) {
    if (name == serverName_)
        return;
    serverName_ = name;
    draft_.cancel();
    removeError_.reset();
    scheduleRebuild();
}

// Matches by name rather than id and returns the first match. A null result makes rebuild show
// "Server not found".
MCPServerPtr MCPServerDetailForm::shown() const {
    for (const auto& e : registry_.servers().pointers())
        if (e->name == serverName_)
            return e;
    return nullptr;
}

void MCPServerDetailForm::startEdit(const MCPServerEntry& entry) {
    removeError_.reset();
    draft_.start(entry);
    scheduleRebuild();
}

// The callback given to saveTo schedules another rebuild. One is also scheduled at once, so the
// form shows the draft's state right after the click.
void MCPServerDetailForm::saveEdit(const MCPServerEntry& entry) {
    removeError_.reset();
    draft_.saveTo(registry_, entry, [this] { scheduleRebuild(); });
    scheduleRebuild();
}

void MCPServerDetailForm::removeServer(const MCPServerEntry& entry) {
    // An empty message means the removal succeeded, and the drawer then closes through onClose_.
    const auto result = registry_.removeServer(entry.id);
    removeError_ = MCPDeleteConfirmation::message(result);
    if (removeError_) {
        // The drawer stays with the reason: closing would say it worked.
        scheduleRebuild();
        return;
    }
    if (onClose_)
        onClose_();
}

// Widgets are replaced after the click that changed things has returned.
void MCPServerDetailForm::scheduleRebuild() {
    // The pending call is held in idle_, which rebuild disconnects on entry.
    deferOnce(idle_, [this] { rebuild(); });
}

void MCPServerDetailForm::rebuild() {
    // Disconnecting first means a direct call also cancels any rebuild that is still pending.
    idle_.disconnect();
    // A list change that leaves this server, its edit and its messages as
    // they were leaves the form alone.
    const MCPServerPtr entry = shown();
    // The registry shares unchanged entries, so comparing the entry pointer together with the edit
    // flag and both messages tells whether anything shown has changed.
    Shown now{entry, entry && draft_.isEditing(entry->id), draft_.error(), removeError_};
    if (shown_ && *shown_ == now)
        return;
    shown_ = std::move(now);
    // Focus is saved before the children are removed and restored after the new ones are added, so
    // typing in an edit field survives a rebuild.
    const auto focused = focusedEntry(*this);
    while (auto* child = get_first_child())
        remove(*child);
    if (!entry) {
        auto* missing = label("Server not found", {11}, &VR::text2);
        missing->set_valign(Gtk::Align::START);
        missing->set_name("mcp-detail-missing");
        append(*missing);
        return;
    }
    const bool editing = draft_.isEditing(entry->id);
    auto* left = leftColumn(*entry, editing);
    left->set_hexpand(true);
    append(*left);
    append(*rightColumn(*entry, editing));
    restoreFocus(*this, focused);
}

// The status row always comes first. Then come either the draft's three fields and its error, or
// the detail rows and any removal error.
Gtk::Widget* MCPServerDetailForm::leftColumn(const MCPServerEntry& e, bool editing) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    column->set_valign(Gtk::Align::START);
    auto* status = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    status->append(*dot(8, MCPStatusStyle::detailDotColor(e)));
    auto* word = label(MCPShownText::cut(e.status.label()), {11, 600}, &VR::text0);
    word->set_name("mcp-detail-status");
    status->append(*word);
    status->append(*badge(configSourceLabel(e.source), {8, 700},
                          MCPStatusStyle::sourceBadgeColor(e.source), 0.6, 0.1, "1px 4px", 2));
    column->append(*status);
    if (editing) {
        column->append(
            *editField("Command", draft_.command, "npx", 65, {9.5}, "mcp-detail-edit-Command"));
        column->append(*editField("Args", draft_.args, "-y @org/mcp-server", 65, {9.5},
                                  "mcp-detail-edit-Args"));
        column->append(
            *editField("URL", draft_.url, "https://...", 65, {9.5}, "mcp-detail-edit-URL"));
        if (draft_.error())
            column->append(*errorLine(*draft_.error()));
        return column;
    }
    // Command and its joined args share one row, which is skipped when there is no command.
    if (!e.command.empty()) {
        const std::string command = MCPShownText::cut(e.command);
        column->append(*infoLabel(
            "Command", MCPShownText::field(command + " " + MCPShownText::joined(e.args))));
    }
    // The row appears whenever url holds a value.
    if (e.url)
        column->append(*infoLabel("URL", MCPShownText::field(*e.url)));
    column->append(*infoLabel("Transport", MCPShownText::field(e.transport)));
    if (e.connectionTime)
        column->append(*infoLabel("Connected", MCPShownText::field(*e.connectionTime)));
    if (removeError_)
        column->append(*errorLine(*removeError_));
    return column;
}

// An authentication hint shows for needsAuth and the cloud note outside editing. Below them come
// Cancel and Save while editing, or the refusal, Edit, Copy Config and Remove otherwise.
Gtk::Widget* MCPServerDetailForm::rightColumn(const MCPServerEntry& e, bool editing) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    column->set_halign(Gtk::Align::END);
    column->set_valign(Gtk::Align::START);
    const bool cloud = configSourceIsCloud(e.source);
    if (e.status.kind == MCPStatus::Kind::needsAuth) {
        auto* title = label("Needs authentication", {10}, &VR::amber, 0.8);
        title->set_xalign(1);
        column->append(*title);
        auto* hint = label("Run /mcp in Claude Code to authenticate", {9}, &VR::text3);
        hint->set_xalign(1);
        hint->set_justify(Gtk::Justification::RIGHT);
        hint->set_wrap(true);
        column->append(*hint);
    }
    if (cloud && !editing) {
        auto* note = label(MCPConfigPageModel::cloudNote(), {9}, &VR::text3);
        note->set_xalign(1);
        column->append(*note);
    }
    // The id is copied so the Copy lambda holds just a string.
    const std::string id = e.id;
    if (editing) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        row->append(*drawerButton("Cancel", &VR::text2, css(&VR::overlay6), [this] {
            draft_.cancel();
            scheduleRebuild();
        }));
        row->append(
            *drawerButton("Save", &VR::teal, css(&VR::teal, 0.15), [this, e] { saveEdit(e); }));
        column->append(*row);
        return column;
    }
    // Only servers of the global file can be changed from here; the others say why.
    const bool editable = MCPConfigPageModel::isEditable(e);
    if (auto refusal = MCPConfigPageModel::editRefusal(e)) {
        auto* why = label(MCPShownText::cut(*refusal, MCPShownText::kMessage), {9}, &VR::text3);
        why->set_name("mcp-detail-refusal");
        why->set_xalign(1);
        why->set_justify(Gtk::Justification::RIGHT);
        why->set_wrap(true);
        why->set_max_width_chars(40);
        column->append(*why);
    }
    if (editable)
        column->append(
            *drawerButton("Edit", &VR::text1, css(&VR::overlay6), [this, e] { startEdit(e); }));
    column->append(*drawerButton("Copy Config", &VR::text1, css(&VR::overlay6),
                                 [this, id] { copyConfig(*this, registry_, id); }));
    if (editable)
        column->append(*drawerButton("Remove", ThemeColor::member(&VR::error, 0.8),
                                     css(&VR::error, 0.1), [this, e] { removeServer(e); }));
    // Every child is right-aligned, so the buttons and notes line up along the form's right edge.
    for (auto* child = column->get_first_child(); child; child = child->get_next_sibling())
        child->set_halign(Gtk::Align::END);
    return column;
}

} // namespace vantorel
