// Server cards of the MCP configuration page.
#include "ui/mcp/MCPServerCard.h"

#include "core/VR.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/mcp/views/MCPEditDraft.h"
#include "core/mcp/views/MCPShownText.h"
#include "core/mcp/views/MCPStatusStyle.h"
#include "core/skins/SkinManager.h"
#include "ui/mcp/MCPViewStyle.h"
#include "ui/status/IndicatorDot.h"
#include "ui/theme/ThemedDivider.h"

#include <gtkmm/box.h>
#include <sigc++/adaptors/track_obj.h>

namespace vantorel {

using namespace MCPViewStyle;

namespace {

Gtk::Box* hbox(int spacing) {
    return Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing);
}
void inset(Gtk::Widget& w, int h, int top, int bottom) {
    w.set_margin_start(h);
    w.set_margin_end(h);
    w.set_margin_top(top);
    w.set_margin_bottom(bottom);
}
void clear(Gtk::Box& box) {
    while (auto* child = box.get_first_child())
        box.remove(*child);
}

Gtk::Widget* rowLabel(const std::string& text) {
    auto* l = label(text, {9, 500}, &VR::text3);
    l->set_size_request(60, -1);
    l->set_xalign(1);
    return l;
}

// `value` is already cut to what a line shows.
Gtk::Widget* cardRow(const std::string& name, const std::string& value) {
    auto* row = hbox(8);
    row->append(*rowLabel(name));
    auto* v = label(value, {9.5, 400, true}, &VR::text1);
    v->set_ellipsize(Pango::EllipsizeMode::END);
    v->set_single_line_mode(true);
    v->set_hexpand(true);
    v->set_name("mcp-card-value-" + name);
    row->append(*v);
    return row;
}

Gtk::Widget* divider() {
    auto* line = Gtk::make_managed<ThemedDivider>();
    line->set_margin_start(14);
    line->set_margin_end(14);
    return line;
}

Gtk::Widget* button(const std::string& text, const ThemeColor& color, double opacity,
                    const std::function<void()>& action) {
    auto* b = textButton(text, {9, 500}, color.scaled(opacity), "none", 0, 3, 8, action);
    b->set_name("mcp-button-" + text);
    return b;
}

Gtk::Widget* statusPill(const MCPServerEntry& e) {
    const ThemeColor color = MCPStatusStyle::statusColor(e);
    auto* pill = hbox(4);
    pill->add_css_class("mcp-status-pill");
    if (e.status.kind == MCPStatus::Kind::connecting) {
        // A pulsing dot, not a spinner: it stops when the page is hidden
        // and draws a few small steps a second instead of every frame.
        auto* pulse = Gtk::make_managed<IndicatorDot>(5);
        pulse->setFill(color.resolve());
        // The connection goes with the dot.
        SkinManager::shared().signalChanged().connect(
            sigc::track_obj([pulse, color] { pulse->setFill(color.resolve()); }, *pulse));
        pulse->setPulsing(true);
        pill->append(*pulse);
    }
    pill->append(*label(MCPStatusStyle::word(e), {8, 500, true}, color, 0.8));
    paint(*pill,
          "padding: 2px 6px; border-radius: 99px; background-color: " + css(color, 0.1) + ";");
    pill->set_valign(Gtk::Align::CENTER);
    return pill;
}

ThemedStyle frameStyle(const MCPServerEntry& e) {
    return ThemedStyle::panel(ThemeColor::member(&VR::bg1),
                              MCPStatusStyle::glows(e) ? ThemeColor::member(&VR::teal, 0.15)
                                                       : ThemeColor::member(&VR::borderDefault),
                              10, 0.5);
}

// What each part shows, so an update redraws only the parts that differ.
bool sameHeader(const MCPServerEntry& a, const MCPServerEntry& b) {
    return a.name == b.name && a.source == b.source && a.isActive == b.isActive &&
           a.status == b.status;
}
bool sameBody(const MCPServerEntry& a, const MCPServerEntry& b) {
    return a.command == b.command && a.args == b.args && a.url == b.url &&
           a.transport == b.transport && a.connectionTime == b.connectionTime &&
           a.status == b.status && a.source == b.source;
}
bool sameFooter(const MCPServerEntry& a, const MCPServerEntry& b) {
    return a.isActive == b.isActive && a.status == b.status && a.source == b.source;
}

} // namespace

MCPServerCard::MCPServerCard(const MCPServerEntry& entry, MCPEditDraft& draft, Actions actions)
    : ThemedFrame(frameStyle(entry)), entry_(entry), draft_(draft), actions_(std::move(actions)),
      content_(Gtk::Orientation::VERTICAL), header_(Gtk::Orientation::HORIZONTAL, 8),
      body_(Gtk::Orientation::VERTICAL), footer_(Gtk::Orientation::HORIZONTAL) {
    set_name("mcp-card-" + entry.id);
    set_hexpand(true);
    content_.add_css_class("mcp-server-card");
    inset(header_, 14, 12, 8);
    inset(footer_, 14, 8, 8);
    content_.append(header_);
    content_.append(*divider());
    content_.append(body_);
    content_.append(*divider());
    content_.append(footer_);
    setChild(content_);
    editing_ = draft_.isEditing(entry_.id);
    drawHeader();
    drawBody();
    drawFooter();
}

void MCPServerCard::update(const MCPServerEntry& entry) {
    // Entries can hold megabytes of arguments: an unchanged one is not copied.
    if (!editing_ && !draft_.isEditing(entry.id) && entry == entry_)
        return;
    const MCPServerEntry before = std::move(entry_);
    entry_ = entry;
    const bool editing = draft_.isEditing(entry_.id);
    const bool modeChanged = editing != editing_;
    editing_ = editing;
    if (!sameHeader(before, entry_))
        drawHeader();
    if (modeChanged || (!editing_ && !sameBody(before, entry_)))
        drawBody();
    else if (editing_ && editError_) {
        // The fields keep their text and focus; only the message follows.
        const std::string error =
            MCPShownText::cut(draft_.error().value_or(""), MCPShownText::kMessage);
        if (std::string(editError_->get_text()) != error)
            editError_->set_text(error);
        editError_->set_visible(draft_.error().has_value());
    }
    if (modeChanged || !sameFooter(before, entry_))
        drawFooter();
    if (MCPStatusStyle::glows(before) != MCPStatusStyle::glows(entry_))
        setStyle(frameStyle(entry_));
}

void MCPServerCard::drawHeader() {
    ++partsDrawn_;
    clear(header_);
    const auto& e = entry_;
    std::optional<ThemeColor> glow;
    if (MCPStatusStyle::glows(e))
        glow = ThemeColor::memberAtAlpha(&VR::teal, 0.5);
    header_.append(*dot(8, MCPStatusStyle::statusColor(e), glow, 3));
    auto* name = label(MCPShownText::cut(e.name), {12, 600}, &VR::text0);
    name->set_ellipsize(Pango::EllipsizeMode::END);
    name->set_hexpand(true);
    name->set_name("mcp-card-name");
    header_.append(*name);
    header_.append(*badge(configSourceLabel(e.source), {7, 700},
                          MCPStatusStyle::sourceBadgeColor(e.source), 0.6, 0.08, "2px 4px", 3));
}

void MCPServerCard::drawBody() {
    ++partsDrawn_;
    clear(body_);
    editError_ = nullptr;
    const auto& e = entry_;
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, editing_ ? 6 : 5);
    inset(*body, 14, 10, 10);
    body_.append(*body);
    if (editing_) {
        body->append(
            *editField("Command", draft_.command, "npx", 60, {9, 500}, "mcp-edit-Command"));
        body->append(
            *editField("Args", draft_.args, "-y @org/mcp-server", 60, {9, 500}, "mcp-edit-Args"));
        body->append(*editField("URL", draft_.url, "https://...", 60, {9, 500}, "mcp-edit-URL"));
        editError_ = label(MCPShownText::cut(draft_.error().value_or(""), MCPShownText::kMessage),
                           {9}, &VR::error);
        editError_->set_name("mcp-edit-error");
        editError_->set_wrap(true);
        editError_->set_visible(draft_.error().has_value());
        body->append(*editError_);
        return;
    }
    body->set_size_request(-1, 40);
    if (!e.command.empty())
        body->append(*cardRow("Command", MCPShownText::cut(e.command)));
    if (!e.args.empty())
        body->append(*cardRow("Args", MCPShownText::joined(e.args)));
    if (e.url && !e.url->empty())
        body->append(*cardRow("URL", MCPShownText::cut(*e.url)));
    body->append(*cardRow("Transport", MCPShownText::cut(e.transport)));
    if (e.connectionTime)
        body->append(*cardRow("Latency", MCPShownText::cut(*e.connectionTime)));
    if (e.status.kind == MCPStatus::Kind::failed) {
        auto* reason =
            label(MCPShownText::cut(e.status.reason, MCPShownText::kMessage), {9}, &VR::error, 0.7);
        reason->set_wrap(true);
        reason->set_lines(2);
        reason->set_ellipsize(Pango::EllipsizeMode::END);
        body->append(*reason);
    }
    if (configSourceIsCloud(e.source) && e.command.empty() && !e.url)
        body->append(*label(MCPConfigPageModel::cloudNote(), {9, 400, false, true}, &VR::text3));
    // Without Edit and Remove, the card says why.
    if (auto refusal = MCPConfigPageModel::editRefusal(e)) {
        auto* why = label(MCPShownText::cut(*refusal, MCPShownText::kMessage),
                          {9, 400, false, true}, &VR::text3);
        why->set_name("mcp-edit-refusal");
        why->set_wrap(true);
        body->append(*why);
    }
}

void MCPServerCard::drawFooter() {
    ++partsDrawn_;
    clear(footer_);
    footer_.append(*statusPill(entry_));
    auto* spacer = hbox(0);
    spacer->set_hexpand(true);
    footer_.append(*spacer);
    if (editing_) {
        footer_.append(*button("Cancel", &VR::text2, 1, actions_.cancelEdit));
        footer_.append(*button("Save", &VR::teal, 1, actions_.saveEdit));
        return;
    }
    const bool editable = MCPConfigPageModel::isEditable(entry_);
    footer_.append(*button("Test", &VR::teal, 1, actions_.test));
    if (editable)
        footer_.append(*button("Edit", &VR::text1, 1, actions_.startEdit));
    footer_.append(*button("Copy", &VR::text1, 1, actions_.copy));
    if (editable)
        footer_.append(*button("Remove", &VR::error, 0.7, actions_.remove));
}

} // namespace vantorel
