// Server cards of the MCP configuration page.
#include "ui/mcp/MCPServerCard.h"

#include "core/VR.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/mcp/views/MCPEditDraft.h"
#include "core/mcp/views/MCPStatusStyle.h"
#include "ui/mcp/MCPViewStyle.h"
#include "ui/status/IndicatorDot.h"
#include "ui/theme/ThemedDivider.h"
#include "ui/theme/ThemedStyles.h"

#include <gtkmm/box.h>

namespace vantorel::MCPServerCard {

using namespace MCPViewStyle;

namespace {

Gtk::Box* hbox(int spacing) {
    return Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing);
}
Gtk::Box* vbox(int spacing) {
    return Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, spacing);
}
void inset(Gtk::Widget& w, int h, int top, int bottom) {
    w.set_margin_start(h);
    w.set_margin_end(h);
    w.set_margin_top(top);
    w.set_margin_bottom(bottom);
}

Gtk::Widget* rowLabel(const std::string& text) {
    auto* l = label(text, {9, 500}, VR::text3());
    l->set_size_request(60, -1);
    l->set_xalign(1);
    return l;
}

Gtk::Widget* cardRow(const std::string& name, const std::string& value) {
    auto* row = hbox(8);
    row->append(*rowLabel(name));
    auto* v = label(value, {9.5, 400, true}, VR::text1());
    v->set_ellipsize(Pango::EllipsizeMode::END);
    v->set_single_line_mode(true);
    v->set_hexpand(true);
    row->append(*v);
    return row;
}

Gtk::Widget* divider() {
    auto* line = Gtk::make_managed<ThemedDivider>();
    line->set_margin_start(14);
    line->set_margin_end(14);
    return line;
}

Gtk::Widget* button(const std::string& text, const RGBA& color, double opacity,
                    std::function<void()> action) {
    auto* b = textButton(text, {9, 500}, color.withAlpha(color.alpha * opacity), "none", 0, 3, 8,
                         std::move(action));
    b->set_name("mcp-button-" + text);
    return b;
}

Gtk::Widget* statusPill(const MCPServerEntry& e) {
    const RGBA color = MCPStatusStyle::statusColor(e);
    auto* pill = hbox(4);
    pill->add_css_class("mcp-status-pill");
    if (e.status.kind == MCPStatus::Kind::connecting) {
        // A pulsing dot, not a spinner: it stops when the page is hidden
        // and draws a few small steps a second instead of every frame.
        auto* pulse = Gtk::make_managed<IndicatorDot>(5);
        pulse->setFill(color);
        pulse->setPulsing(true);
        pill->append(*pulse);
    }
    pill->append(*label(MCPStatusStyle::word(e), {8, 500, true}, color, 0.8));
    paint(*pill,
          "padding: 2px 6px; border-radius: 99px; background-color: " + css(color, 0.1) + ";");
    pill->set_valign(Gtk::Align::CENTER);
    return pill;
}

Gtk::Widget* infoBody(const MCPServerEntry& e) {
    auto* body = vbox(5);
    inset(*body, 14, 10, 10);
    body->set_size_request(-1, 40);
    if (!e.command.empty())
        body->append(*cardRow("Command", e.command));
    if (!e.args.empty()) {
        std::string joined;
        for (const auto& a : e.args)
            joined += (joined.empty() ? "" : " ") + a;
        body->append(*cardRow("Args", joined));
    }
    if (e.url && !e.url->empty())
        body->append(*cardRow("URL", *e.url));
    body->append(*cardRow("Transport", e.transport));
    if (e.connectionTime)
        body->append(*cardRow("Latency", *e.connectionTime));
    if (e.status.kind == MCPStatus::Kind::failed) {
        auto* reason = label(e.status.reason, {9}, VR::error(), 0.7);
        reason->set_wrap(true);
        reason->set_lines(2);
        reason->set_ellipsize(Pango::EllipsizeMode::END);
        body->append(*reason);
    }
    if (configSourceIsCloud(e.source) && e.command.empty() && !e.url)
        body->append(*label(MCPConfigPageModel::cloudNote(), {9, 400, false, true}, VR::text3()));
    return body;
}

} // namespace

Gtk::Widget* make(const MCPServerEntry& e, bool editable, MCPEditDraft& draft, Actions a) {
    auto* card = vbox(0);
    card->add_css_class("mcp-server-card");
    card->set_name("mcp-card-" + e.id);
    card->set_hexpand(true);

    auto* header = hbox(8);
    inset(*header, 14, 12, 8);
    std::optional<RGBA> glow;
    if (MCPStatusStyle::glows(e))
        glow = VR::teal().withAlpha(0.5);
    header->append(*dot(8, MCPStatusStyle::statusColor(e), glow, 3));
    auto* name = label(e.name, {12, 600}, VR::text0());
    name->set_ellipsize(Pango::EllipsizeMode::END);
    name->set_hexpand(true);
    header->append(*name);
    auto* source = badge(configSourceLabel(e.source), {7, 700},
                         MCPStatusStyle::sourceBadgeColor(e.source), 0.6, 0.08, "2px 4px", 3);
    header->append(*source);
    card->append(*header);
    card->append(*divider());

    const bool editing = draft.isEditing(e.id);
    if (editing) {
        auto* body = vbox(6);
        inset(*body, 14, 10, 10);
        body->append(*editField("Command", draft.command, "npx", 60, {9, 500}, "mcp-edit-Command"));
        body->append(
            *editField("Args", draft.args, "-y @org/mcp-server", 60, {9, 500}, "mcp-edit-Args"));
        body->append(*editField("URL", draft.url, "https://...", 60, {9, 500}, "mcp-edit-URL"));
        if (draft.error()) {
            auto* error = label(*draft.error(), {9}, VR::error());
            error->set_name("mcp-edit-error");
            error->set_wrap(true);
            body->append(*error);
        }
        card->append(*body);
    } else {
        card->append(*infoBody(e));
    }
    card->append(*divider());

    auto* footer = hbox(0);
    inset(*footer, 14, 8, 8);
    footer->append(*statusPill(e));
    auto* spacer = hbox(0);
    spacer->set_hexpand(true);
    footer->append(*spacer);
    if (editing) {
        footer->append(*button("Cancel", VR::text2(), 1, a.cancelEdit));
        footer->append(*button("Save", VR::teal(), 1, a.saveEdit));
    } else {
        footer->append(*button("Test", VR::teal(), 1, a.test));
        if (editable)
            footer->append(*button("Edit", VR::text1(), 1, a.startEdit));
        footer->append(*button("Copy", VR::text1(), 1, a.copy));
        if (editable)
            footer->append(*button("Remove", VR::error(), 0.7, a.remove));
    }
    card->append(*footer);
    return themedPanel(*card, ThemeColor::member(&VR::bg1),
                       MCPStatusStyle::glows(e) ? ThemeColor::member(&VR::teal, 0.15)
                                                : ThemeColor::member(&VR::borderDefault),
                       10, 0.5);
}

} // namespace vantorel::MCPServerCard
