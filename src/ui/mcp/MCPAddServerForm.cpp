// The drawer's add-server form.
#include "ui/mcp/MCPAddServerForm.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPShownText.h"
#include "core/mcp/views/MCPStatusStyle.h"
#include "ui/mcp/MCPTextEditor.h"
#include "ui/mcp/MCPViewStyle.h"

#include <glibmm/main.h>
#include <gtkmm/scrolledwindow.h>

namespace vantorel {

using namespace MCPViewStyle;

namespace {
Gtk::Widget* bulletPoint(const std::string& text) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    row->append(*label("\u00b7", {10}, &VR::text3));
    row->append(*label(text, {9.5}, &VR::text3));
    return row;
}
} // namespace

MCPAddServerForm::MCPAddServerForm(MCPServerRegistry& registry)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 16), registry_(registry),
      result_(Gtk::Orientation::VERTICAL, 6), action_(Gtk::Orientation::VERTICAL),
      success_(Gtk::Orientation::HORIZONTAL, 5) {
    set_name("mcp-add-form");
    set_margin_start(16);
    set_margin_end(16);
    set_margin_top(12);
    set_margin_bottom(12);
    set_size_request(-1, 200);

    auto* left = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    left->set_hexpand(true);
    heading_ = label("Paste server config (JSON)", {}, {});
    left->append(*heading_);
    editor_ = Gtk::make_managed<MCPTextEditor>(MCPPasteForm::placeholder());
    editor_->set_size_request(-1, 120);
    left->append(*editor_);
    append(*left);

    auto* right = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    right->set_size_request(200, -1);
    // Twenty pasted servers would otherwise grow the drawer over the window.
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller->set_vexpand(true);
    scroller->set_child(result_);
    right->append(*scroller);
    right->append(action_);
    successText_ = label({}, {}, {});
    successText_->set_name("mcp-add-success");
    successText_->set_wrap(true);
    successIcon_ = symbol("checkmark.circle.fill", 12, &VR::teal);
    success_.append(*besideIcon(*successIcon_, *successText_));
    success_.set_visible(false);
    right->append(success_);
    skipped_ = label({}, {}, {});
    skipped_->set_name("mcp-add-skipped");
    skipped_->set_wrap(true);
    skipped_->set_visible(false);
    right->append(*skipped_);
    append(*right);

    connections_ += editor_->signalTextChanged().connect([this](const std::string& text) {
        skipped_->set_visible(false);
        form_.setInput(text);
    });
    connections_ += form_.signalChanged().connect([this] { scheduleShowResult(); });
    // Names already listed change with the registry; only the line naming
    // them is redrawn. Other list changes (a status, a switch) leave the
    // result as it is. Each server of a pasted block is written on its own,
    // so an add of twenty changes the list twenty times, and redrawing the
    // parsed servers each time cost a frame or more.
    connections_ += registry_.signalServersChanged().connect([this] {
        if (form_.existingNames(registry_.servers()) != shownExisting_)
            deferOnce(actionIdle_, [this] { showAction(); });
    });
    restyle();
    showResult();
}

void MCPAddServerForm::restyle() {
    styleLabel(*heading_, {10, 500}, &VR::text2);
    styleLabel(*successText_, {10, 500}, &VR::teal);
    styleLabel(*skipped_, {9}, &VR::amber, 0.8);
    paint(*successIcon_, "color: " + css(&VR::teal) + ";");
}

MCPAddServerForm::~MCPAddServerForm() {
    successDismiss_.disconnect();
    idle_.disconnect();
    actionIdle_.disconnect();
}

// The result area holds the add button, and the registry changes while that
// button's click runs: the area is replaced after the click has returned.
void MCPAddServerForm::scheduleShowResult() {
    deferOnce(idle_, [this] { showResult(); });
}

void MCPAddServerForm::showResult() {
    idle_.disconnect();
    ++timesShown_;
    while (auto* child = result_.get_first_child())
        result_.remove(*child);
    showAction();
    const auto& result = form_.result();
    if (!result) {
        result_.set_margin_top(18);
        result_.append(*label("Supported formats:", {10, 500}, &VR::text2));
        result_.append(*bulletPoint("Full mcpServers JSON block"));
        result_.append(*bulletPoint("Single server config object"));
        result_.append(*bulletPoint("Server with headers/auth"));
        return;
    }
    result_.set_margin_top(0);
    if (!result->isValid()) {
        result_.append(*parseMessageRow(result->message(), MCPStatusStyle::failedRed()));
        return;
    }
    for (const auto& server : result->servers()) {
        result_.append(*parsedServerRow(server.name));
        auto* second = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        second->append(*label(MCPShownText::field(server.transport), {9, 400, true}, &VR::text3));
        if (!server.command.empty()) {
            auto* command = label(MCPShownText::field(server.command), {9, 400, true}, &VR::text2);
            command->set_ellipsize(Pango::EllipsizeMode::END);
            second->append(*command);
        }
        result_.append(*second);
    }
}

void MCPAddServerForm::showAction() {
    actionIdle_.disconnect();
    shownExisting_.clear();
    while (auto* child = action_.get_first_child())
        action_.remove(*child);
    const auto& result = form_.result();
    if (!result || !result->isValid())
        return;
    shownExisting_ = form_.existingNames(registry_.servers());
    const auto existing = MCPPasteForm::existingLine(shownExisting_);
    if (!existing.empty()) {
        auto* line =
            label(MCPShownText::cut(existing, MCPShownText::kMessage), {9}, &VR::amber, 0.7);
        line->set_name("mcp-existing");
        line->set_wrap(true);
        action_.append(*line);
    }
    action_.append(*addParsedButton(form_.addButtonLabel(), 5, [this] { addParsedServers(); }));
}

void MCPAddServerForm::addParsedServers() {
    // The outcome shows once the writes are over: a write refused then is
    // listed as skipped, never announced as added.
    std::weak_ptr<bool> alive = alive_;
    form_.addParsedServers(registry_, [this, alive](const MCPPasteForm::AddOutcome& outcome) {
        if (!alive.expired())
            showOutcome(outcome);
    });
}

void MCPAddServerForm::showOutcome(const MCPPasteForm::AddOutcome& outcome) {
    const std::string notAdded = MCPPasteForm::notAddedLine(outcome);
    skipped_->set_text(MCPShownText::cut(notAdded, MCPShownText::kMessage));
    skipped_->set_visible(!notAdded.empty());
    successDismiss_.disconnect();
    // The restart hint only for servers that were really added.
    if (outcome.added.empty()) {
        setShowSuccess(false);
        return;
    }
    successText_->set_text(
        MCPShownText::cut(MCPPasteForm::addedLine(outcome), MCPShownText::kMessage));
    setShowSuccess(true);
    successDismiss_ = Glib::signal_timeout().connect(
        [this] {
            setShowSuccess(false);
            return false;
        },
        MCPPasteForm::kSuccessNoteSeconds * 1000);
}

void MCPAddServerForm::setShowSuccess(bool show) {
    showSuccess_ = show;
    success_.set_visible(show);
}

} // namespace vantorel
