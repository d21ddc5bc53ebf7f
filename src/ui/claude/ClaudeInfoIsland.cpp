// The live figures of the followed Claude Code session.
#include "ui/claude/ClaudeInfoIsland.h"

#include "core/BidiIsolation.h"
#include "core/VR.h"
#include "core/claude/ClaudeFigureFormat.h"
#include "core/claude/ClaudeInfoIslandModel.h"
#include "core/skins/SkinManager.h"
#include "ui/claude/ClaudeViewStyle.h"
#include "ui/claude/ContextBar.h"
#include "ui/status/IndicatorDot.h"
#include "ui/theme/SymbolIcons.h"

#include <gtkmm/centerbox.h>

#include <initializer_list>

namespace vantorel {

namespace {

using Model = ClaudeInfoIslandModel;

// The sections a new island opens with.
const std::set<std::string> kOpenAtStart{Model::kStatus, Model::kTokens};

// A managed, left-aligned label: the widget it is appended to takes it.
Gtk::Label* label(const std::string& text, const char* cssClass) {
    auto* l = Gtk::make_managed<Gtk::Label>(text);
    l->add_css_class(cssClass);
    l->set_xalign(0);
    return l;
}

// The leading widget takes the spare width and sits at the start, which pushes the trailing one to
// the far end.
Gtk::Box* spacerRow(Gtk::Widget* leading, Gtk::Widget* trailing, int spacing = 6) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing);
    row->append(*leading);
    leading->set_hexpand(true);
    leading->set_halign(Gtk::Align::START);
    row->append(*trailing);
    return row;
}

} // namespace

// Its widgets are plain members, not managed ones: cards_ owns each card, and a card moves from
// one render's list to the next while only being borrowed by it.
struct ClaudeInfoIsland::SubagentCard {
    Gtk::Box box{Gtk::Orientation::VERTICAL, 4};
    Gtk::Box top{Gtk::Orientation::HORIZONTAL, 6};
    IndicatorDot dot{6};
    Gtk::Label type;
    Gtk::Label status;
    Gtk::Label prompt;
    Gtk::Box figures{Gtk::Orientation::HORIZONTAL, 8};

    SubagentCard() {
        box.add_css_class("ci-card");
        type.add_css_class("ci-agent-type");
        type.set_hexpand(true);
        type.set_xalign(0);
        status.add_css_class("ci-agent-status");
        prompt.add_css_class("ci-agent-prompt");
        prompt.set_xalign(0);
        prompt.set_wrap(true);
        prompt.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        prompt.set_lines(2);
        prompt.set_ellipsize(Pango::EllipsizeMode::END);
        // With wrapping on, one character of width lets the prompt wrap at whatever width the card
        // gets rather than widening the panel; past two lines it ends in an ellipsis.
        prompt.set_max_width_chars(1);
        top.append(dot);
        top.append(type);
        top.append(status);
        box.append(top);
        box.append(prompt);
        box.append(figures);
    }

    void update(const ClaudeSessionState::SubagentInfo& agent) {
        const bool active = agent.status.isActive();
        // Card and status word both take or lose the active class together.
        for (auto* w : std::initializer_list<Gtk::Widget*>{&box, &status})
            active ? w->add_css_class("active") : w->remove_css_class("active");
        dot.setFill(active ? VR::teal() : VR::dotIdle());
        dot.setPulsing(active);
        type.set_text(BidiIsolation::isolate(agent.agentType));
        status.set_text(agent.status.shortLabel());
        prompt.set_text(BidiIsolation::isolate(agent.prompt));
        prompt.set_visible(!agent.prompt.empty());
        // The figures are rebuilt on each update, since their number can change from one update to
        // the next.
        while (auto* child = figures.get_first_child())
            figures.remove(*child);
        for (const auto& text : Model::subagentFigures(agent))
            figures.append(*label(text, "ci-agent-figures"));
    }
};

// Opens with kOpenAtStart's sections expanded; expanded_ then follows the user's toggles.
ClaudeInfoIsland::ClaudeInfoIsland(ClaudeSessionMonitor& monitor, const std::string& tabName,
                                   std::function<void()> onCollapse)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), monitor_(monitor),
      header_(Gtk::Orientation::HORIZONTAL, 8),
      sectionsBox_(Gtk::Orientation::VERTICAL, 1), expanded_(kOpenAtStart) {
    ClaudeViewStyle::install();
    add_css_class("claude-island");

    header_.add_css_class("ci-header");
    headerIcon_.set_from_icon_name(SymbolIcons::iconName("sparkles"));
    headerIcon_.add_css_class("ci-header-icon");
    tabName_.add_css_class("ci-tab-name");
    tabName_.set_hexpand(true);
    tabName_.set_xalign(0);
    tabName_.set_ellipsize(Pango::EllipsizeMode::END);
    status_.add_css_class("ci-status");
    header_.append(headerIcon_);
    header_.append(tabName_);
    header_.append(status_);
    // The collapse button is only built when there is a callback for it.
    if (onCollapse) {
        collapse_.set_icon_name(SymbolIcons::iconName("sidebar.right"));
        collapse_.add_css_class("plain");
        collapse_.add_css_class("ci-collapse");
        collapse_.set_has_frame(false);
        collapse_.set_tooltip_text("Collapse Claude info panel");
        collapse_.signal_clicked().connect(std::move(onCollapse));
        header_.append(collapse_);
    }
    append(header_);
    divider_.add_css_class("ci-divider");
    append(divider_);
    sectionsBox_.set_margin_top(6);
    sectionsBox_.set_margin_bottom(6);
    append(sectionsBox_);

    setTabName(tabName);
    // State changes and skin changes both rebuild all sections, so the dot colours follow the
    // skin.
    connections_ += monitor_.signalStateChanged().connect([this] { render(); });
    // Colours set in code (dots) follow the skin; the rest is the style sheet's.
    connections_ += SkinManager::shared().signalChanged().connect([this] { render(); });
    render();
}

ClaudeInfoIsland::~ClaudeInfoIsland() {
    // Disconnected first, so no render can run while the widgets are taken down.
    connections_.clear();
    // Dropped so the list's destroy handler cannot reach this object once it is gone.
    listDestroyed_.disconnect();
    // Sections and cards are owned here, not by their parents.
    for (auto* s : shown_)
        sectionsBox_.remove(*s);
    // Cards leave the list before the members they belong to are destroyed, so the list never
    // holds a freed card.
    if (subagentList_)
        for (auto& [id, card] : cards_)
            if (card->box.get_parent() == subagentList_)
                subagentList_->remove(card->box);
}

void ClaudeInfoIsland::setTabName(const std::string& tabName) {
    tabName_.set_text(BidiIsolation::isolate(tabName));
}

void ClaudeInfoIsland::resetState() {
    // Only expanded_ is reset; the sections themselves persist across renders.
    expanded_ = kOpenAtStart;
    // Drawn afresh too: figures such as the time active are read as of now.
    render();
}

void ClaudeInfoIsland::toggleSection(const std::string& key) {
    // erase returns 0 when the key was not there, which makes this a toggle: absent is inserted,
    // present removed.
    if (!expanded_.erase(key))
        expanded_.insert(key);
    // A section not shown in the last render is left alone; its expanded_ entry still applies when
    // it comes back.
    if (auto* s = section(key))
        s->setExpanded(expanded_.count(key) > 0);
}

// Answers only for sections of the last render, even though sections_ keeps all sections ever
// made.
AccordionSection* ClaudeInfoIsland::section(const std::string& key) const {
    const auto it = sections_.find(key);
    if (it == sections_.end())
        return nullptr;
    for (auto* s : shown_)
        if (s == it->second.get())
            return s;
    return nullptr;
}

void ClaudeInfoIsland::render() {
    const auto& state = monitor_.state();
    const bool active = state.status.isActive();
    status_.set_text(BidiIsolation::isolate(state.status.label()));
    active ? status_.add_css_class("active") : status_.remove_css_class("active");

    // Every render takes all shown sections out and appends them again in the model's order, so
    // they can come and go or change order.
    for (auto* s : shown_)
        sectionsBox_.remove(*s);
    shown_.clear();
    for (const auto& info : Model::sections(state)) {
        // operator[] makes an empty slot for a new key; the section is built on first sight and
        // reused after.
        auto& slot = sections_[info.key];
        if (!slot) {
            // Copied out because info does not outlive this loop and the click callback runs
            // later.
            const std::string key = info.key;
            slot = std::make_unique<AccordionSection>(info.title, info.icon,
                                                      [this, key] { toggleSection(key); });
        }
        slot->setBadge(info.badge);
        // expanded_ is the source of truth; the section only mirrors it.
        slot->setExpanded(expanded_.count(info.key) > 0);
        // Chosen by key; any key not listed gets the tips content.
        Gtk::Widget* content = nullptr;
        if (info.key == Model::kStatus)
            content = statusContent(state);
        else if (info.key == Model::kTokens)
            content = tokenContent(state);
        else if (info.key == Model::kActivity)
            content = activityContent(state);
        else if (info.key == Model::kSubagents)
            content = subagentContent(state);
        else if (info.key == Model::kMCP)
            content = mcpContent(state);
        else
            content = tipsContent(state);
        // The content is rebuilt on every render; the old content goes when the revealer takes the
        // new one.
        slot->setContent(content);
        sectionsBox_.append(*slot);
        shown_.push_back(slot.get());
    }
}

Gtk::Widget* ClaudeInfoIsland::statusContent(const ClaudeSessionState& state) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 7);
    // The current time is passed in, so times in the rows are read as of this render.
    for (const auto& [name, value] : Model::statusRows(state, std::chrono::system_clock::now()))
        box->append(*spacerRow(label(name, "ci-row-label"),
                               label(BidiIsolation::isolate(value), "ci-row-value")));
    return box;
}

Gtk::Widget* ClaudeInfoIsland::tokenContent(const ClaudeSessionState& state) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
    auto* context = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    context->append(*Gtk::make_managed<ContextBar>(state.contextUsagePercent()));
    context->append(*label(Model::contextText(state), "ci-context-text"));
    box->append(*context);

    auto* stats = Gtk::make_managed<Gtk::CenterBox>();
    // Builds one centred figure over its name; colour is a CSS class, not a colour value.
    const auto stat = [](const std::string& name, int64_t value, const char* colour) {
        auto* s = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
        auto* v = label(ClaudeFigureFormat::formatNumber(value), "ci-stat-value");
        v->add_css_class(colour);
        v->set_xalign(0.5);
        auto* l = label(name, "ci-stat-label");
        l->set_xalign(0.5);
        s->append(*v);
        s->append(*l);
        return s;
    };
    stats->set_start_widget(*stat("In", state.inputTokens, "teal"));
    stats->set_center_widget(*stat("Out", state.outputTokens, "purple"));
    stats->set_end_widget(*stat("Cache", state.cacheReadTokens, "amber"));
    box->append(*stats);
    return box;
}

Gtk::Widget* ClaudeInfoIsland::activityContent(const ClaudeSessionState& state) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    for (const auto& activity : Model::shownActivities(state)) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
        row->add_css_class("ci-activity");
        auto* icon = label(activity.icon, "ci-activity-icon");
        icon->set_xalign(0.5);
        row->append(*icon);
        row->append(*label(BidiIsolation::isolate(activity.label), "ci-activity-label"));
        if (!activity.detail.empty()) {
            row->append(*label("\u2192", "ci-arrow"));
            auto* detail = label(BidiIsolation::isolate(activity.detail), "ci-activity-detail");
            detail->set_ellipsize(Pango::EllipsizeMode::END);
            detail->set_single_line_mode(true);
            detail->set_hexpand(true);
            row->append(*detail);
        }
        box->append(*row);
    }
    // The placeholder shows when the state has no recent activities at all.
    if (state.recentActivities.empty())
        box->append(*label("No activity yet", "ci-empty"));
    return box;
}

Gtk::Widget* ClaudeInfoIsland::subagentContent(const ClaudeSessionState& state) {
    // A widget has only one parent, so each card leaves the old list before it joins the new one.
    if (subagentList_)
        for (auto& [id, card] : cards_)
            if (card->box.get_parent() == subagentList_)
                subagentList_->remove(card->box);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    subagentList_ = list;
    // Cards are matched by agent id and carried over; one whose agent is gone is destroyed when
    // cards_ is replaced. E.g. cards a and b with agents b and c: b is reused, c made, a dropped.
    std::map<std::string, std::unique_ptr<SubagentCard>> kept;
    for (const auto& agent : state.subagents) {
        auto it = cards_.find(agent.id);
        auto card = it != cards_.end() ? std::move(it->second) : std::make_unique<SubagentCard>();
        card->update(agent);
        list->append(card->box);
        kept[agent.id] = std::move(card);
    }
    cards_ = std::move(kept);
    // The list is destroyed with the section's next content; the cards are not.
    listDestroyed_.disconnect();
    // Clears subagentList_ only if it is still this list, since a newer list may already have
    // replaced it.
    listDestroyed_ = list->signal_destroy().connect([this, list] {
        if (subagentList_ == list)
            subagentList_ = nullptr;
    });
    return list;
}

Gtk::Widget* ClaudeInfoIsland::mcpContent(const ClaudeSessionState& state) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 5);
    for (const auto& server : state.mcpServers) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        auto* dot = Gtk::make_managed<IndicatorDot>(5);
        dot->setFill(server.connected ? VR::teal() : VR::dotIdle());
        row->append(*dot);
        auto* name = label(BidiIsolation::isolate(server.name), "ci-mcp-name");
        name->set_hexpand(true);
        name->set_ellipsize(Pango::EllipsizeMode::END);
        row->append(*name);
        // The tools text is shown only when the model gives one.
        if (const auto tools = Model::mcpToolText(server); !tools.empty())
            row->append(*label(tools, "ci-mcp-tools"));
        box->append(*row);
    }
    return box;
}

Gtk::Widget* ClaudeInfoIsland::tipsContent(const ClaudeSessionState& state) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    const auto tip = Model::tip(state);
    auto* icon = label("\U0001F4A1", "ci-tip-icon");
    icon->set_valign(Gtk::Align::START);
    row->append(*icon);
    // With no tip the label is left empty, so the row shows only the icon.
    auto* text = label(tip ? tip->text : std::string(), "ci-tip");
    if (tip && tip->isWarning)
        text->add_css_class("warning");
    text->set_wrap(true);
    text->set_hexpand(true);
    row->append(*text);
    return row;
}

} // namespace vantorel
