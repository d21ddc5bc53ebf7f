// The MCP configuration tab.
#include "ui/mcp/MCPConfigView.h"

#include "core/BidiIsolation.h"
#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/mcp/views/MCPShownText.h"
#include "core/skins/SkinManager.h"
#include "ui/mcp/MCPAddServerSection.h"
#include "ui/mcp/MCPDeleteOverlay.h"
#include "ui/mcp/MCPServerCard.h"
#include "ui/mcp/MCPViewStyle.h"
#include "ui/status/IndicatorDot.h"
#include "ui/theme/ThemedStyles.h"

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <cstdint>

namespace vantorel {

using namespace MCPViewStyle;

namespace {
// A page of many servers is made a few cards per main-loop turn, each turn
// drawn before the next: a card is some fifty widgets to style, measure and
// draw, and on a busy machine the whole list at once held the window for
// a tenth of a second and more.
constexpr size_t kNewCardsPerTurn = 4;

// The page's sections in their order, as the page model names them.
struct SectionName {
    // The section's heading, and the source file with its scope; a null subtitle makes build() use
    // MCPConfigPageModel::cloudNote() instead.
    const char* title;
    const char* subtitle;
};
// Entry i names sections_[i] and the group that MCPConfigPageModel::sectionIndex returns as i;
// build() reads kSections[i] for every i below sections_.size(), so both counts have to stay at
// four.
const std::array<SectionName, 4> kSections = {{
    {"Global Servers", "~/.claude.json \u2014 all projects"},
    {"Local Servers", "~/.claude.json \u2014 this folder only"},
    {"Project Servers", ".mcp.json \u2014 this project only"},
    {"Cloud Servers", nullptr},
}};

// update() runs this on every pass, so the comparison leaves labels whose text is unchanged
// untouched.
void setTextIfChanged(Gtk::Label& label, const std::string& text) {
    if (std::string(label.get_text()) != text)
        label.set_text(text);
}

// Moves a child that is already attached to another cell through its grid layout child, changing
// the column or row only when it differs; updateSection uses it for kept cards whose position
// shifted.
void place(Gtk::Grid& grid, Gtk::Widget& child, int column, int row) {
    auto* layout = GTK_GRID_LAYOUT_CHILD(gtk_layout_manager_get_layout_child(
        gtk_widget_get_layout_manager(GTK_WIDGET(grid.gobj())), child.gobj()));
    if (gtk_grid_layout_child_get_column(layout) != column)
        gtk_grid_layout_child_set_column(layout, column);
    if (gtk_grid_layout_child_get_row(layout) != row)
        gtk_grid_layout_child_set_row(layout, row);
}
} // namespace

// The page stacks servers_, then the add-server panel, then a spacer inside the scroller, with the
// delete overlay laid over all of it; registry signals only schedule updates, and build() makes
// the sections and the first cards.
MCPConfigView::MCPConfigView(MCPServerRegistry& registry)
    : registry_(registry), content_(Gtk::Orientation::VERTICAL, 24),
      servers_(Gtk::Orientation::VERTICAL, 24) {
    set_name("mcp-config-view");
    paintBackground();
    // The page never scrolls sideways; cards share the width.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    // The page's scroller stays shown: an overlay one fades in and out on
    // every pointer move, and each of its frames draws the whole page again.
    scroller_.set_overlay_scrolling(false);
    content_.set_margin_start(40);
    content_.set_margin_end(40);
    content_.set_margin_top(32);
    // servers_ goes first, so every section of cards sits above the add-server box.
    content_.append(servers_);
    addSection_ = Gtk::make_managed<MCPAddServerSection>(registry_);
    content_.append(*themedPanel(*addSection_, ThemeColor::member(&VR::bg1),
                                 ThemeColor::member(&VR::borderDefault), 10, 0.5));
    // At least 40 pixels, and it takes up any spare height below the add section, so the content
    // stays at the top.
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_size_request(-1, 40);
    spacer->set_vexpand(true);
    content_.append(*spacer);
    scroller_.set_child(content_);
    set_child(scroller_);

    // The overlay and each card's remove action share deletion_, so opening the confirmation from
    // a card shows this overlay over the whole page.
    overlay_ = Gtk::make_managed<MCPDeleteOverlay>(deletion_, registry_);
    add_overlay(*overlay_);

    // Each of the four signals only calls scheduleUpdate, so the cards never change inside the
    // registry's own emission.
    connections_ += registry_.signalServersChanged().connect([this] { scheduleUpdate(); });
    connections_ += registry_.signalIsRefreshingChanged().connect([this] { scheduleUpdate(); });
    connections_ += registry_.signalProjectDirectoryChanged().connect([this] { scheduleUpdate(); });
    connections_ += registry_.signalLastErrorChanged().connect([this] { scheduleUpdate(); });
    // Skin and mode switches need nothing here: every colour of the page is
    // named in its CSS or read when drawn.
    build();
}

// A pending idle would call update() on a destroyed view.
MCPConfigView::~MCPConfigView() {
    idle_.disconnect();
}

// Stops following the registry and drops any pending update before takeApart runs, so no update
// can bring back cards while they are being removed.
void MCPConfigView::retire() {
    connections_.clear();
    idle_.disconnect();
}

// Removes at most four cards per call, taken from the back of each section in turn, with `left`
// shared by all sections, and returns true while any card remains. Example: with 3 and 5 cards,
// the first call removes 3 and 1, leaves 4 and returns true.
bool MCPConfigView::takeApart() {
    size_t left = kNewCardsPerTurn;
    for (auto& section : sections_)
        while (left > 0 && !section.cards.empty()) {
            section.grid->remove(*section.cards.back());
            section.cards.pop_back();
            --left;
        }
    return std::any_of(sections_.begin(), sections_.end(),
                       [](const Section& s) { return !s.cards.empty(); });
}

void MCPConfigView::paintBackground() {
    // On the page, not its scrolled window, whose undershoot areas a rule
    // there would paint opaque over the first and last lines in view.
    paint(*this, "background-color: " + css(&VR::bg0) + ";");
}

// Cards change after the click that changed the list has returned.
void MCPConfigView::scheduleUpdate() {
    // An update from idle adds at most four new cards; update() schedules another turn for the
    // rest.
    deferOnce(idle_, [this] { update(kNewCardsPerTurn); });
}

// SIZE_MAX lifts the cap, so every missing card is made in this one call and none is left for a
// later turn.
void MCPConfigView::rebuildNow() {
    update(SIZE_MAX);
}

// Searches every section. It returns null for an unlisted id, and also for a server whose card has
// not been made yet.
MCPServerCard* MCPConfigView::card(const std::string& id) const {
    for (const auto& section : sections_)
        for (auto* c : section.cards)
            if (c->id() == id)
                return c;
    return nullptr;
}

// The order of appends is the page order: header, counters, error line, the four sections, then
// the empty state.
void MCPConfigView::build() {
    servers_.append(*header());
    servers_.append(*statistics());
    // The label starts empty; update() sets its text and hides it while it is empty.
    lastError_ = label({}, {11}, &VR::error);
    lastError_->set_name("mcp-last-error");
    lastError_->set_wrap(true);
    servers_.append(*lastError_);
    for (size_t i = 0; i < sections_.size(); ++i) {
        Section& section = sections_[i];
        section.box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
        section.grid = Gtk::make_managed<Gtk::Grid>();
        section.grid->set_column_spacing(12);
        section.grid->set_row_spacing(12);
        // Equal columns give each card half the row.
        section.grid->set_column_homogeneous(true);
        // A lone card keeps half the width, as in a two-column grid.
        section.filler = Gtk::make_managed<Gtk::Box>();
        // The filler sits in column 1, row 0. It is shown only when a section has exactly one
        // card, and is hidden when a second card takes that same cell.
        section.grid->attach(*section.filler, 1, 0);
        section.box->append(*section.grid);
        servers_.append(*section.box);
        auto* title = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        title->append(*label(kSections[i].title, {13, 600}, &VR::text0));
        const std::string subtitle =
            kSections[i].subtitle ? kSections[i].subtitle : MCPConfigPageModel::cloudNote();
        title->append(*label(subtitle, {10, 400, true}, &VR::text3));
        section.box->prepend(*title);
    }
    empty_ = emptyState();
    servers_.append(*empty_);
    // The first pass adds four cards at most; the rest arrive on later idle turns.
    update(kNewCardsPerTurn);
}

void MCPConfigView::update(size_t newCards) {
    // This pass does the pending work. If cards are still left to add, the pass schedules a new
    // one at its end.
    idle_.disconnect();
    const auto& servers = registry_.servers();
    // The page model's folder text is shortened by MCPShownText::cut, then isolated as a path so
    // that right-to-left names do not reorder it.
    setTextIfChanged(*folder_, BidiIsolation::isolatePath(MCPShownText::cut(
                                   MCPConfigPageModel::folderLine(registry_.projectDirectory()))));
    // While the registry refreshes, the pulsing dot replaces the icon and Test All is disabled, so
    // a second run cannot start.
    const bool refreshing = registry_.isRefreshing();
    testPulse_->set_visible(refreshing);
    testPulse_->setPulsing(refreshing);
    testIcon_->set_visible(!refreshing);
    setTextIfChanged(*testLabel_, MCPConfigPageModel::testAllLabel(refreshing));
    testAll_->set_sensitive(!refreshing);

    const auto stats = MCPConfigPageModel::statistics(servers);
    // This order must match the order of the card() calls in statistics(), which filled counts_ as
    // Total, Connected, Global, Cloud.
    const std::array<int, 4> values = {stats.total, stats.connected, stats.global, stats.cloud};
    for (size_t i = 0; i < counts_.size(); ++i)
        setTextIfChanged(*counts_[i], std::to_string(values[i]));

    const std::string error = MCPShownText::message(registry_.lastError());
    setTextIfChanged(*lastError_, error);
    lastError_->set_visible(!error.empty());

    // The list's shared entries, grouped without copying them.
    std::array<MCPServerSnapshot::Pointers, 4> grouped;
    // The section index goes into grouped unchecked, so it has to be below four.
    for (const auto& e : servers.pointers())
        grouped[MCPConfigPageModel::sectionIndex(*e)].push_back(e);
    bool leftOut = false;
    for (size_t i = 0; i < sections_.size(); ++i)
        leftOut = updateSection(sections_[i], grouped[i], newCards) || leftOut;
    // The empty state follows the registry's list, not how many cards exist.
    empty_->set_visible(servers.empty());
    if (leftOut)
        scheduleUpdate();
}

bool MCPConfigView::updateSection(Section& section, const MCPServerSnapshot::Pointers& servers,
                                  size_t& newCards) {
    // Cards of servers that left the section go; the others stay and follow.
    std::vector<MCPServerCard*> kept;
    // First pass: cards whose id is no longer in this section's list leave the grid.
    for (auto* c : section.cards) {
        const bool listed = std::any_of(servers.begin(), servers.end(),
                                        [&](const auto& e) { return e->id == c->id(); });
        if (listed)
            kept.push_back(c);
        else
            section.grid->remove(*c);
    }
    std::vector<MCPServerCard*> ordered;
    bool leftOut = false;
    // Second pass, in list order: a card's index counts only the cards placed before it. A server
    // skipped for lack of budget leaves no hole, and the cards after it move back once its card
    // arrives.
    for (const auto& entry : servers) {
        const auto found = std::find_if(
            kept.begin(), kept.end(), [&](const MCPServerCard* c) { return c->id() == entry->id; });
        MCPServerCard* c = found != kept.end() ? *found : nullptr;
        const int index = static_cast<int>(ordered.size());
        if (c) {
            // Cards fill two columns, row by row. Example: index 5 goes to column 1, row 2.
            place(*section.grid, *c, index % 2, index / 2);
            c->update(entry);
        } else if (newCards == 0) {
            leftOut = true;
            continue;
        } else {
            --newCards;
            c = makeCard(entry);
            // A new card is attached straight into its cell; place() is only for cards that are
            // already children.
            section.grid->attach(*c, index % 2, index / 2);
        }
        ordered.push_back(c);
    }
    section.cards = std::move(ordered);
    section.filler->set_visible(section.cards.size() == 1);
    // A section with no card is hidden, even when its servers are only waiting for cards.
    section.box->set_visible(!section.cards.empty());
    return leftOut;
}

MCPServerCard* MCPConfigView::makeCard(const MCPServerPtr& entry) {
    // Actions find the server by id when they run: the card outlives the
    // entry it was made from.
    const std::string id = entry->id;
    MCPServerCard::Actions actions;
    actions.test = [this, id] { registry_.testConnection(id); };
    actions.copy = [this, id] { copyConfig(*this, registry_, id); };
    actions.startEdit = [this, id] { startEdit(id); };
    // Cancelling the draft, then updating, takes the card out of edit mode.
    actions.cancelEdit = [this] {
        draft_.cancel();
        scheduleUpdate();
    };
    actions.saveEdit = [this, id] { saveEdit(id); };
    actions.remove = [this, id] {
        // A server that has left the list by the time of the click opens no confirmation.
        if (const auto* e = listedServer(registry_, id))
            deletion_.open(*e);
    };
    // Every card gets the same draft_, so only one edit exists across the whole page.
    return Gtk::make_managed<MCPServerCard>(entry, draft_, std::move(actions));
}

Gtk::Widget* MCPConfigView::header() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    titles->append(*label("MCP Servers", {22, 600}, &VR::text0));
    auto* folder = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    folder->append(*symbol("folder", 10, &VR::text3));
    // update() sets the text. Middle ellipsis keeps both the start and the end of a long path in
    // view.
    folder_ = label({}, {11, 400, true}, &VR::text2);
    folder_->set_name("mcp-folder-line");
    folder_->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    folder->append(*folder_);
    titles->append(*folder);
    titles->set_hexpand(true);
    row->append(*titles);

    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    // A pulsing dot, as on a card being tested, rather than a spinner that
    // would draw the whole button area every frame while the test runs.
    testPulse_ = Gtk::make_managed<IndicatorDot>(6);
    testPulse_->setFill(VR::teal());
    // track_obj ends the slot with the dot, so a skin change after the dot is gone runs nothing;
    // otherwise the dot takes the new skin's teal.
    SkinManager::shared().signalChanged().connect(
        sigc::track_obj([pulse = testPulse_] { pulse->setFill(VR::teal()); }, *testPulse_));
    testPulse_->set_visible(false);
    content->append(*testPulse_);
    testIcon_ = symbol("arrow.trianglehead.2.clockwise", 10, &VR::teal);
    content->append(*testIcon_);
    testLabel_ = label({}, {11, 500}, &VR::teal);
    content->append(*testLabel_);
    // The button starts a refresh of every status; update() disables it until isRefreshing turns
    // false.
    testAll_ = plainButton(*content, [this] { registry_.refreshAllStatuses(); });
    testAll_->set_name("mcp-test-all");
    testAll_->set_valign(Gtk::Align::END);
    paint(*testAll_, "padding: 6px 12px; min-height: 0; background-color: " + css(&VR::teal, 0.1) +
                         "; border: 0.5px solid " + css(&VR::teal, 0.2) +
                         "; border-radius: 6px; box-shadow: none;");
    row->append(*testAll_);
    return row;
}

Gtk::Widget* MCPConfigView::statistics() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 16);
    size_t slot = 0;
    // `slot` is captured by reference, so each call takes the next entry of counts_.
    const auto card = [&](const std::string& name, ThemeColor::Member member) {
        const ThemeColor color = member;
        auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
        stack->set_size_request(70, 50);
        stack->set_valign(Gtk::Align::CENTER);
        // "0" stands until the first update() sets the real count.
        auto* number = label("0", {20, 700}, color);
        number->set_halign(Gtk::Align::CENTER);
        number->set_name("mcp-stat-" + name);
        number->set_vexpand(true);
        number->set_valign(Gtk::Align::END);
        counts_[slot++] = number;
        auto* caption = label(name, {9, 500}, &VR::text3);
        caption->set_halign(Gtk::Align::CENTER);
        caption->set_vexpand(true);
        caption->set_valign(Gtk::Align::START);
        stack->append(*number);
        stack->append(*caption);
        row->append(*themedPanel(*stack, ThemeColor::member(member, 0.06),
                                 ThemeColor::member(member, 0.12), 8, 0.5));
    };
    // Exactly four calls, one per counts_ entry, in the order that update() reads values.
    card("Total", &VR::purple);
    card("Connected", &VR::teal);
    card("Global", &VR::teal);
    card("Cloud", &VR::purple);
    return row;
}

Gtk::Widget* MCPConfigView::emptyState() {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    box->set_name("mcp-empty-state");
    box->set_margin_top(30);
    box->set_margin_bottom(30);
    box->set_hexpand(true);
    auto* icon = symbol("server.rack", 32, &VR::text3);
    icon->set_halign(Gtk::Align::CENTER);
    box->append(*icon);
    auto* title = label("No MCP servers configured", {14, 500}, &VR::text2);
    title->set_halign(Gtk::Align::CENTER);
    box->append(*title);
    auto* hint = label("Add a server below or run /mcp in Claude Code", {11}, &VR::text3);
    hint->set_halign(Gtk::Align::CENTER);
    box->append(*hint);
    return box;
}

// The update is scheduled even when the server is gone, so the cards still match the draft.
void MCPConfigView::startEdit(const std::string& id) {
    if (const auto* e = listedServer(registry_, id))
        draft_.start(*e);
    scheduleUpdate();
}

// saveTo gets a callback that schedules another update; the update scheduled here shows the page
// state just after the click.
void MCPConfigView::saveEdit(const std::string& id) {
    if (const auto* e = listedServer(registry_, id))
        draft_.saveTo(registry_, *e, [this] { scheduleUpdate(); });
    scheduleUpdate();
}

} // namespace vantorel
