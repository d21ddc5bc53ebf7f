// Server cards of the MCP configuration page.
#include "ui/mcp/MCPServerCard.h"

#include "core/VR.h"
#include "core/mcp/views/MCPConfigPageModel.h"
#include "core/mcp/views/MCPEditDraft.h"
#include "core/mcp/views/MCPShownText.h"
#include "core/mcp/views/MCPStatusStyle.h"
#include "core/skins/SkinManager.h"
#include "ui/BoxOrder.h"
#include "ui/mcp/MCPStatusDot.h"
#include "ui/mcp/MCPViewStyle.h"
#include "ui/status/IndicatorDot.h"
#include "ui/theme/ThemedDivider.h"

#include <gtkmm/box.h>
#include <sigc++/adaptors/track_obj.h>

#include <array>
#include <string_view>
#include <tuple>

namespace vantorel {

using namespace MCPViewStyle;

namespace {

// Horizontal margin shared by the header, footer, detail box, edit fields and both dividers, so
// all their left and right edges line up.
constexpr int kInset = 14;
constexpr int kHeaderDot = 8;
constexpr int kHeaderGlow = 3;
constexpr int kPulseDiameter = 5;
constexpr double kHeaderGlowAlpha = 0.5;
constexpr double kPillTextOpacity = 0.8;
constexpr double kPillFillOpacity = 0.1;
constexpr double kReasonOpacity = 0.7;
constexpr double kRemoveOpacity = 0.7;
// A CSS prefix: showFooter appends a background-color declaration to it, so the trailing "; "
// keeps the combined text valid.
constexpr const char* kPillPadding = "padding: 2px 6px; border-radius: 99px; ";

const Font kSourceFont{7, 700};
const Font kPillFont{8, 500, true};
const Font kNoteFont{9, 400, false, true};

// The detail rows in the order they stand.
constexpr std::array<const char*, 5> kRowNames = {"Command", "Args", "URL", "Transport", "Latency"};

// The box is managed, so whichever container it is appended to owns it.
Gtk::Box* hbox(int spacing) {
    return Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, spacing);
}
// Puts the same margin on both sides and a separate top and bottom margin.
void inset(Gtk::Widget& w, int h, int top, int bottom) {
    w.set_margin_start(h);
    w.set_margin_end(h);
    w.set_margin_top(top);
    w.set_margin_bottom(bottom);
}

// Captions get a fixed width of 60 and are right-aligned. Short and long captions then end at the
// same column, and the values start aligned.
Gtk::Widget* rowLabel(const std::string& text) {
    auto* l = label(text, {9, 500}, &VR::text3);
    l->set_size_request(60, -1);
    l->set_xalign(1);
    return l;
}

// Uses the same kInset margins as the parts it separates, so the line stops where their content
// does.
Gtk::Widget* divider() {
    auto* line = Gtk::make_managed<ThemedDivider>();
    line->set_margin_start(kInset);
    line->set_margin_end(kInset);
    return line;
}

// Scales the colour by `opacity` before building the button. It names the button
// "mcp-button-<text>", for example "mcp-button-Remove", so it can be looked up by name.
Gtk::Button* button(const std::string& text, const ThemeColor& color, double opacity,
                    const std::function<void()>& action) {
    auto* b = textButton(text, {9, 500}, color.scaled(opacity), "none", 0, 3, 8, action);
    b->set_name("mcp-button-" + text);
    return b;
}

// The border is teal at 0.15 while MCPStatusStyle::glows holds, and the default border otherwise.
// update() reapplies this style only when that test flips.
ThemedStyle frameStyle(const MCPServerEntry& e) {
    return ThemedStyle::panel(ThemeColor::member(&VR::bg1),
                              MCPStatusStyle::glows(e) ? ThemeColor::member(&VR::teal, 0.15)
                                                       : ThemeColor::member(&VR::borderDefault),
                              10, 0.5);
}

// What each part shows, so an update touches only the parts that differ.
bool sameHeader(const MCPServerEntry& a, const MCPServerEntry& b) {
    // These are the fields showHeader reads, directly or through the status colour and glow. A
    // field read there but missing here would change without the header being redrawn.
    return a.name == b.name && a.source == b.source && a.isActive == b.isActive &&
           a.status == b.status;
}
// Status is compared for the failure reason line, and source for the cloud note and the edit
// refusal, which showInfo also draws.
bool sameBody(const MCPServerEntry& a, const MCPServerEntry& b) {
    return a.command == b.command && a.args == b.args && a.url == b.url &&
           a.transport == b.transport && a.connectionTime == b.connectionTime &&
           a.status == b.status && a.source == b.source;
}
// The pill's word and colour follow the status, and which buttons apply follows the editability
// check.
bool sameFooter(const MCPServerEntry& a, const MCPServerEntry& b) {
    return a.isActive == b.isActive && a.status == b.status && a.source == b.source;
}

// Keeps `slot` in `box` right after `previous` while `shown`, made by `make`
// the first time; takes it out when not. Returns the slot's widget or
// `previous`, for the next line's place.
Gtk::Widget* keepLine(Gtk::Box& box, Gtk::Widget*& slot, Gtk::Widget* previous, bool shown,
                      const std::function<Gtk::Widget*()>& make) {
    // A hidden line is taken out and its slot cleared, so showing it later makes a fresh widget
    // through `make`.
    if (!shown) {
        if (slot)
            box.remove(*slot);
        slot = nullptr;
        // Handing back `previous` lets the next shown line still follow the last line that is
        // actually present.
        return previous;
    }
    // The widget is made and appended only once; placeAfter below then moves it into its ordered
    // place on every call.
    if (!slot) {
        slot = make();
        box.append(*slot);
    }
    placeAfter(box, *slot, previous);
    return slot;
}

} // namespace

// Wraps a plain entry with MCPServerSnapshot::share and delegates to the shared-pointer
// constructor.
MCPServerCard::MCPServerCard(const MCPServerEntry& entry, MCPEditDraft& draft, Actions actions)
    : MCPServerCard(MCPServerSnapshot::share(entry), draft, std::move(actions)) {}

// The base is initialised before the members, so frameStyle reads `entry` before it is moved into
// entry_.
MCPServerCard::MCPServerCard(MCPServerPtr entry, MCPEditDraft& draft, Actions actions)
    : ThemedFrame(frameStyle(*entry)), entry_(std::move(entry)), draft_(draft),
      actions_(std::move(actions)), content_(Gtk::Orientation::VERTICAL),
      header_(Gtk::Orientation::HORIZONTAL, 8), body_(Gtk::Orientation::VERTICAL),
      footer_(Gtk::Orientation::HORIZONTAL) {
    set_name("mcp-card-" + entry_->id);
    set_hexpand(true);
    content_.add_css_class("mcp-server-card");
    inset(header_, kInset, 12, 8);
    inset(footer_, kInset, 8, 8);
    content_.append(header_);
    content_.append(*divider());
    content_.append(body_);
    content_.append(*divider());
    content_.append(footer_);
    setChild(content_);
    // editing_ is read before anything is shown. That way a card made while its server is already
    // being edited opens straight into edit mode.
    editing_ = draft_.isEditing(entry_->id);
    // The build steps make the widgets once; the show steps then fill them. showInfo runs before
    // showEditFields because edit mode hides the detail box it fills.
    buildHeader();
    buildInfoBody();
    buildFooter();
    showHeader();
    showInfo();
    if (editing_)
        showEditFields();
    showFooter();
}

void MCPServerCard::update(const MCPServerPtr& entry) {
    // The list shares unchanged entries: the same pointer is the same server.
    if (!editing_ && !draft_.isEditing(entry->id) && entry == entry_)
        return;
    // The previous entry is kept so that each part can compare its own fields, old against new.
    const MCPServerPtr before = std::exchange(entry_, entry);
    const bool editing = draft_.isEditing(entry_->id);
    const bool modeChanged = editing != editing_;
    editing_ = editing;
    if (!sameHeader(*before, *entry_))
        showHeader();
    if (!sameBody(*before, *entry_))
        showInfo();
    // A mode switch rebuilds the edit fields. Otherwise, while editing, only the error label is
    // refreshed, so the fields keep their text and focus.
    if (modeChanged)
        showEditFields();
    else if (editing_)
        showEditError();
    // The footer is redrawn on a mode switch too, because its buttons' visibility follows
    // editing_.
    if (modeChanged || !sameFooter(*before, *entry_))
        showFooter();
    if (MCPStatusStyle::glows(*before) != MCPStatusStyle::glows(*entry_))
        setStyle(frameStyle(*entry_));
}

ThemeColor MCPServerCard::statusColor() const {
    return MCPStatusStyle::statusColor(*entry_);
}

void MCPServerCard::buildHeader() {
    dot_ = Gtk::make_managed<MCPStatusDot>(kHeaderDot, kHeaderGlow);
    header_.append(*dot_);
    name_ = label({}, {12, 600}, &VR::text0);
    name_->set_ellipsize(Pango::EllipsizeMode::END);
    // The name expands and ellipsizes, which pushes the source badge to the far end of the header.
    name_->set_hexpand(true);
    name_->set_name("mcp-card-name");
    header_.append(*name_);
    source_ = label({}, kSourceFont, &VR::text0);
    source_->set_valign(Gtk::Align::CENTER);
    header_.append(*source_);
}

void MCPServerCard::showHeader() {
    // Each show step counts one drawing here, whether or not its widgets' content actually
    // differs.
    ++partsDrawn_;
    const auto& e = *entry_;
    // Without a glow the optional stays empty and the dot is drawn plain.
    std::optional<ThemeColor> glow;
    if (MCPStatusStyle::glows(e))
        glow = ThemeColor::memberAtAlpha(&VR::teal, kHeaderGlowAlpha);
    dot_->set(statusColor(), glow);
    name_->set_text(MCPShownText::name(e.name));
    source_->set_text(configSourceLabel(e.source));
    styleBadge(*source_, kSourceFont, MCPStatusStyle::sourceBadgeColor(e.source), 0.6, 0.08,
               "2px 4px", 3);
}

void MCPServerCard::buildInfoBody() {
    info_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 5);
    inset(*info_, kInset, 10, 10);
    info_->set_size_request(-1, 40);
    body_.append(*info_);
}

void MCPServerCard::showInfo() {
    ++partsDrawn_;
    const auto& e = *entry_;
    // An empty value hides that row. Transport always has a value, so its row always shows. URL is
    // hidden both when it is absent and when it is empty.
    const std::map<std::string, std::optional<std::string>> values = {
        {"Command",
         e.command.empty() ? std::nullopt : std::optional(MCPShownText::field(e.command))},
        {"Args", e.args.empty() ? std::nullopt
                                : std::optional(MCPShownText::field(MCPShownText::joined(e.args)))},
        {"URL",
         e.url && !e.url->empty() ? std::optional(MCPShownText::field(*e.url)) : std::nullopt},
        {"Transport", MCPShownText::field(e.transport)},
        {"Latency",
         e.connectionTime ? std::optional(MCPShownText::field(*e.connectionTime)) : std::nullopt},
    };
    Gtk::Widget* previous = nullptr;
    for (const char* name : kRowNames) {
        const auto& value = values.at(name);
        // The first lookup of a caption inserts a pair of null pointers, so keepLine makes the row
        // on first use.
        auto& [row, text] = rows_[name];
        // The lambda captures `text` by reference, so the value label it creates is stored into
        // the row's pair.
        previous = keepLine(*info_, row, previous, value.has_value(), [&, name] {
            auto* line = hbox(8);
            line->append(*rowLabel(name));
            text = label({}, {9.5, 400, true}, &VR::text1);
            text->set_ellipsize(Pango::EllipsizeMode::END);
            text->set_single_line_mode(true);
            text->set_hexpand(true);
            text->set_name(std::string("mcp-card-value-") + name);
            line->append(*text);
            return line;
        });
        // The label pointer is cleared together with its row. Text is set only when it differs
        // from what is already shown.
        if (!value)
            text = nullptr;
        else if (text->get_text().raw() != *value)
            text->set_text(*value);
    }

    const bool failed = e.status.kind == MCPStatus::Kind::failed;
    // keepLine needs a Widget* reference, so reason_ is copied into a local and then cast back
    // afterwards.
    Gtk::Widget* reason = reason_;
    previous = keepLine(*info_, reason, previous, failed, [] {
        auto* l = label({}, {9}, ThemeColor::member(&VR::error, kReasonOpacity));
        l->set_wrap(true);
        l->set_lines(2);
        l->set_ellipsize(Pango::EllipsizeMode::END);
        return l;
    });
    reason_ = static_cast<Gtk::Label*>(reason);
    if (reason_)
        reason_->set_text(MCPShownText::message(e.status.reason));

    Gtk::Widget* note = cloudNote_;
    // The note appears only for a cloud source that has neither a command nor a URL to show.
    previous = keepLine(
        *info_, note, previous, configSourceIsCloud(e.source) && e.command.empty() && !e.url,
        [] { return label(MCPConfigPageModel::cloudNote(), kNoteFont, &VR::text3); });
    cloudNote_ = static_cast<Gtk::Label*>(note);

    // Without Edit and Remove, the card says why.
    const auto refusalText = MCPConfigPageModel::editRefusal(e);
    Gtk::Widget* refusal = refusal_;
    // The return value is not needed here, since the refusal is the last line in the box.
    keepLine(*info_, refusal, previous, refusalText.has_value(), [] {
        auto* why = label({}, kNoteFont, &VR::text3);
        why->set_name("mcp-edit-refusal");
        why->set_wrap(true);
        return why;
    });
    refusal_ = static_cast<Gtk::Label*>(refusal);
    if (refusal_)
        refusal_->set_text(MCPShownText::cut(*refusalText, MCPShownText::kMessage));
}

// The fields are made for each edit from the draft's texts and go when it
// ends; the pointer is on the footer's buttons when either happens.
void MCPServerCard::showEditFields() {
    // While editing, the detail box is hidden rather than removed, so its rows survive for when
    // the edit ends.
    ++partsDrawn_;
    info_->set_visible(!editing_);
    if (editFields_) {
        body_.remove(*editFields_);
        editFields_ = nullptr;
        // The error label lived inside the removed fields box, so its pointer is cleared as well.
        editError_ = nullptr;
    }
    if (!editing_)
        return;
    editFields_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    inset(*editFields_, kInset, 10, 10);
    editFields_->append(
        *editField("Command", draft_.command, "npx", 60, {9, 500}, "mcp-edit-Command"));
    editFields_->append(
        *editField("Args", draft_.args, "-y @org/mcp-server", 60, {9, 500}, "mcp-edit-Args"));
    editFields_->append(*editField("URL", draft_.url, "https://...", 60, {9, 500}, "mcp-edit-URL"));
    body_.append(*editFields_);
    // A draft that already carries an error shows it as soon as the fields appear.
    showEditError();
}

void MCPServerCard::showEditError() {
    // The fields keep their text and focus; only the message follows.
    const std::string error = MCPShownText::message(draft_.error().value_or(""));
    // The label is made only once an error first appears. After that it stays and is merely hidden
    // when the error clears. Appending it relies on editFields_ existing, which holds because this
    // is reached only while editing.
    if (!editError_ && !draft_.error())
        return;
    if (!editError_) {
        editError_ = label({}, {9}, &VR::error);
        editError_->set_name("mcp-edit-error");
        editError_->set_wrap(true);
        editFields_->append(*editError_);
    }
    if (editError_->get_text().raw() != error)
        editError_->set_text(error);
    editError_->set_visible(draft_.error().has_value());
}

void MCPServerCard::buildFooter() {
    // The pill holds the pulse dot and the status word. The spacer after it expands, pushing the
    // buttons that showFooter inserts after it to the right.
    pill_ = hbox(4);
    pill_->add_css_class("mcp-status-pill");
    pill_->set_valign(Gtk::Align::CENTER);
    // A pulsing dot, not a spinner: it stops when the page is hidden and
    // its frames draw only itself, at the pulse's rate, not the display's.
    pulse_ = Gtk::make_managed<IndicatorDot>(kPulseDiameter);
    // The connection goes with the dot.
    SkinManager::shared().signalChanged().connect(
        sigc::track_obj([this] { pulse_->setFill(statusColor().resolve()); }, *pulse_));
    pill_->append(*pulse_);
    word_ = label({}, kPillFont, &VR::text0);
    pill_->append(*word_);
    footer_.append(*pill_);
    auto* spacer = hbox(0);
    spacer->set_hexpand(true);
    footer_.append(*spacer);
}

void MCPServerCard::showFooter() {
    ++partsDrawn_;
    const ThemeColor color = statusColor();
    const bool connecting = entry_->status.kind == MCPStatus::Kind::connecting;
    pulse_->setFill(color.resolve());
    // The dot is visible and pulsing only while connecting; in every other status it is hidden.
    pulse_->set_visible(connecting);
    pulse_->setPulsing(connecting);
    word_->set_text(MCPStatusStyle::word(*entry_));
    styleLabel(*word_, kPillFont, color, kPillTextOpacity);
    paint(*pill_, kPillPadding + ("background-color: " + css(color, kPillFillOpacity) + ";"));
    // The buttons stay while they apply; the mode picks the ones shown. Only
    // servers of a file we write offer Edit and Remove.
    const bool editable = MCPConfigPageModel::isEditable(*entry_);
    // Starting from the spacer, each button is placed after the previous one, in the order listed
    // below.
    Gtk::Widget* previous = pill_->get_next_sibling(); // the spacer
    for (const auto& [name, color, opacity, action] : {
             std::tuple{"Cancel", ThemeColor(&VR::text2), 1.0, &actions_.cancelEdit},
             std::tuple{"Save", ThemeColor(&VR::teal), 1.0, &actions_.saveEdit},
             std::tuple{"Test", ThemeColor(&VR::teal), 1.0, &actions_.test},
             std::tuple{"Edit", ThemeColor(&VR::text1), 1.0, &actions_.startEdit},
             std::tuple{"Copy", ThemeColor(&VR::text1), 1.0, &actions_.copy},
             std::tuple{"Remove", ThemeColor(&VR::error), kRemoveOpacity, &actions_.remove},
         }) {
        // Cancel and Save are always kept. Test and Copy are kept for every server. Edit and
        // Remove are kept only when the server is editable. A kept button is visible when its
        // group matches the mode. For example, an editable server outside edit mode shows Test,
        // Edit, Copy and Remove, with Cancel and Save present but hidden.
        const bool inEdit = std::string_view(name) == "Cancel" || std::string_view(name) == "Save";
        const bool applies =
            inEdit || editable ||
            (std::string_view(name) != "Edit" && std::string_view(name) != "Remove");
        Gtk::Widget*& slot = buttons_[name];
        previous = keepLine(footer_, slot, previous, applies,
                            [&, name = name, color = color, opacity = opacity, action = action] {
                                return button(name, color, opacity, *action);
                            });
        if (slot)
            slot->set_visible(inEdit == editing_);
    }
}

} // namespace vantorel
