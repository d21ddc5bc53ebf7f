// The MCP configuration tab.
#include "ui/mcp/MCPConfigView.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/skins/SkinManager.h"
#include "ui/mcp/MCPAddServerSection.h"
#include "ui/mcp/MCPDeleteOverlay.h"
#include "ui/mcp/MCPServerCard.h"
#include "ui/mcp/MCPViewStyle.h"
#include "ui/theme/ThemedStyles.h"

#include <glibmm/main.h>
#include <gtkmm/grid.h>
#include <gtkmm/spinner.h>

namespace vantorel {

using namespace MCPViewStyle;

MCPConfigView::MCPConfigView(MCPServerRegistry& registry)
    : registry_(registry), content_(Gtk::Orientation::VERTICAL, 24),
      servers_(Gtk::Orientation::VERTICAL, 24) {
    set_name("mcp-config-view");
    paint(scroller_, "background-color: " + css(VR::bg0()) + ";");
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    content_.set_margin_start(40);
    content_.set_margin_end(40);
    content_.set_margin_top(32);
    content_.append(servers_);
    addSection_ = Gtk::make_managed<MCPAddServerSection>(registry_);
    content_.append(*themedPanel(*addSection_, ThemeColor::member(&VR::bg1),
                                 ThemeColor::member(&VR::borderDefault), 10, 0.5));
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_size_request(-1, 40);
    spacer->set_vexpand(true);
    content_.append(*spacer);
    scroller_.set_child(content_);
    set_child(scroller_);

    overlay_ = Gtk::make_managed<MCPDeleteOverlay>(deletion_, registry_);
    add_overlay(*overlay_);

    connections_ += registry_.signalServersChanged().connect([this] { scheduleRebuild(); });
    connections_ += registry_.signalIsRefreshingChanged().connect([this] { scheduleRebuild(); });
    connections_ +=
        registry_.signalProjectDirectoryChanged().connect([this] { scheduleRebuild(); });
    connections_ += registry_.signalLastErrorChanged().connect([this] { scheduleRebuild(); });
    connections_ += SkinManager::shared().signalChanged().connect([this] { scheduleRebuild(); });
    rebuild();
}

MCPConfigView::~MCPConfigView() {
    idle_.disconnect();
}

// Cards are replaced after the click that changed the list has returned.
void MCPConfigView::scheduleRebuild() {
    deferOnce(idle_, [this] { rebuild(); });
}

void MCPConfigView::rebuildNow() {
    idle_.disconnect();
    rebuild();
}

void MCPConfigView::rebuild() {
    idle_.disconnect();
    const auto focused = focusedEntry(servers_);
    while (auto* child = servers_.get_first_child())
        servers_.remove(*child);
    servers_.append(*header());
    servers_.append(*statistics());
    if (!registry_.lastError().empty()) {
        auto* error = label(registry_.lastError(), {11}, VR::error());
        error->set_name("mcp-last-error");
        error->set_wrap(true);
        servers_.append(*error);
    }
    for (const auto& section : MCPConfigPageModel::sections(registry_.servers())) {
        auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
        auto* title = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        title->append(*label(section.title, {13, 600}, VR::text0()));
        title->append(*label(section.subtitle, {10, 400, true}, VR::text3()));
        box->append(*title);
        auto* grid = Gtk::make_managed<Gtk::Grid>();
        grid->set_column_spacing(12);
        grid->set_row_spacing(12);
        grid->set_column_homogeneous(true);
        int index = 0;
        for (const auto& e : section.servers) {
            const std::string id = e.id;
            MCPServerCard::Actions actions;
            actions.test = [this, id] { registry_.testConnection(id); };
            actions.copy = [this, id] { copyConfig(*this, registry_, id); };
            actions.startEdit = [this, e] { startEdit(e); };
            actions.cancelEdit = [this] {
                draft_.cancel();
                scheduleRebuild();
            };
            actions.saveEdit = [this, e] { saveEdit(e); };
            actions.remove = [this, e] { deletion_.open(e); };
            auto* card = MCPServerCard::make(e, section.editable, draft_, std::move(actions));
            grid->attach(*card, index % 2, index / 2);
            ++index;
        }
        // A lone card keeps half the width, as in a two-column grid.
        if (index == 1)
            grid->attach(*Gtk::make_managed<Gtk::Box>(), 1, 0);
        box->append(*grid);
        servers_.append(*box);
    }
    if (registry_.servers().empty())
        servers_.append(*emptyState());
    restoreFocus(servers_, focused);
}

Gtk::Widget* MCPConfigView::header() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    titles->append(*label("MCP Servers", {22, 600}, VR::text0()));
    auto* folder = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    folder->append(*symbol("folder", 10, VR::text3()));
    auto* path = label(MCPConfigPageModel::folderLine(registry_.projectDirectory()),
                       {11, 400, true}, VR::text2());
    path->set_name("mcp-folder-line");
    path->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    folder->append(*path);
    titles->append(*folder);
    titles->set_hexpand(true);
    row->append(*titles);

    const bool refreshing = registry_.isRefreshing();
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    if (refreshing) {
        auto* spinner = Gtk::make_managed<Gtk::Spinner>();
        spinner->set_size_request(12, 12);
        spinner->start();
        content->append(*spinner);
    } else {
        content->append(*symbol("arrow.trianglehead.2.clockwise", 10, VR::teal()));
    }
    content->append(*label(MCPConfigPageModel::testAllLabel(refreshing), {11, 500}, VR::teal()));
    auto* testAll = plainButton(*content, [this] { registry_.refreshAllStatuses(); });
    testAll->set_name("mcp-test-all");
    testAll->set_sensitive(!refreshing);
    testAll->set_valign(Gtk::Align::END);
    paint(*testAll, "padding: 6px 12px; min-height: 0; background-color: " + css(VR::teal(), 0.1) +
                        "; border: 0.5px solid " + css(VR::teal(), 0.2) +
                        "; border-radius: 6px; box-shadow: none;");
    row->append(*testAll);
    return row;
}

Gtk::Widget* MCPConfigView::statistics() {
    const auto stats = MCPConfigPageModel::statistics(registry_.servers());
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 16);
    const auto card = [&](int value, const std::string& name, ThemeColor::Member member) {
        const RGBA color = member();
        auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
        stack->set_size_request(70, 50);
        stack->set_valign(Gtk::Align::CENTER);
        auto* number = label(std::to_string(value), {20, 700}, color);
        number->set_halign(Gtk::Align::CENTER);
        number->set_name("mcp-stat-" + name);
        number->set_vexpand(true);
        number->set_valign(Gtk::Align::END);
        auto* caption = label(name, {9, 500}, VR::text3());
        caption->set_halign(Gtk::Align::CENTER);
        caption->set_vexpand(true);
        caption->set_valign(Gtk::Align::START);
        stack->append(*number);
        stack->append(*caption);
        row->append(*themedPanel(*stack, ThemeColor::member(member, 0.06),
                                 ThemeColor::member(member, 0.12), 8, 0.5));
    };
    card(stats.total, "Total", &VR::purple);
    card(stats.connected, "Connected", &VR::teal);
    card(stats.global, "Global", &VR::teal);
    card(stats.cloud, "Cloud", &VR::purple);
    return row;
}

Gtk::Widget* MCPConfigView::emptyState() {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    box->set_name("mcp-empty-state");
    box->set_margin_top(30);
    box->set_margin_bottom(30);
    box->set_hexpand(true);
    auto* icon = symbol("server.rack", 32, VR::text3());
    icon->set_halign(Gtk::Align::CENTER);
    box->append(*icon);
    auto* title = label("No MCP servers configured", {14, 500}, VR::text2());
    title->set_halign(Gtk::Align::CENTER);
    box->append(*title);
    auto* hint = label("Add a server below or run /mcp in Claude Code", {11}, VR::text3());
    hint->set_halign(Gtk::Align::CENTER);
    box->append(*hint);
    return box;
}

void MCPConfigView::startEdit(const MCPServerEntry& entry) {
    draft_.start(entry);
    scheduleRebuild();
}

void MCPConfigView::saveEdit(const MCPServerEntry& entry) {
    draft_.saveTo(registry_, entry, [this] { scheduleRebuild(); });
    scheduleRebuild();
}

} // namespace vantorel
