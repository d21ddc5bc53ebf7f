// Adding servers from pasted JSON on the MCP configuration page.
#include "ui/mcp/MCPAddServerSection.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPShownText.h"
#include "ui/mcp/MCPTextEditor.h"
#include "ui/mcp/MCPViewStyle.h"

#include <glibmm/main.h>

namespace vantorel {

using namespace MCPViewStyle;

namespace {
Gtk::Widget* hint(const std::string& text) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    row->append(*label("\u00b7", {10}, &VR::text3));
    // A whole pixel size: wrapped text of a fractional one measures a pixel
    // taller for a given width than without one, which the toolkit rejects.
    auto* l = label(text, {10}, &VR::text3);
    l->set_wrap(true);
    row->append(*l);
    return row;
}
} // namespace

MCPAddServerSection::MCPAddServerSection(MCPServerRegistry& registry)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10), registry_(registry),
      result_(Gtk::Orientation::VERTICAL, 8) {
    set_name("mcp-add-section");
    set_margin(16);

    title_ = label("Add Server", {}, {});
    subtitle_ = label("Paste JSON config", {}, {});
    auto* title = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    title->append(*title_);
    title->append(*subtitle_);
    append(*title);

    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 16);
    editor_ = Gtk::make_managed<MCPTextEditor>(MCPPasteForm::placeholder());
    editor_->set_size_request(-1, 120);
    editor_->set_hexpand(true);
    editor_->set_valign(Gtk::Align::START);
    body->append(*editor_);
    result_.set_size_request(220, -1);
    body->append(result_);
    append(*body);

    connections_ += editor_->signalTextChanged().connect([this](const std::string& text) {
        skipped_.clear();
        form_.setInput(text);
    });
    connections_ += form_.signalChanged().connect([this] { scheduleShowResult(); });
    restyle();
    showResult();
}

void MCPAddServerSection::restyle() {
    styleLabel(*title_, {13, 600}, &VR::text0);
    styleLabel(*subtitle_, {10}, &VR::text3);
}

MCPAddServerSection::~MCPAddServerSection() {
    idle_.disconnect();
}

// The result area holds the add button: it is replaced only after the click
// (or the paste box's focus change) that changed the text has returned.
void MCPAddServerSection::scheduleShowResult() {
    deferOnce(idle_, [this] { showResult(); });
}

void MCPAddServerSection::showResult() {
    idle_.disconnect();
    while (auto* child = result_.get_first_child())
        result_.remove(*child);
    const auto& result = form_.result();
    if (!result) {
        auto* hints = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
        hints->append(*label("Supported formats:", {10, 500}, &VR::text2));
        hints->append(*hint("Full mcpServers JSON block"));
        hints->append(*hint("Single server config object"));
        hints->append(*hint(kWrapHint));
        result_.append(*hints);
        appendSkipped();
        return;
    }
    if (!result->isValid()) {
        result_.append(*parseMessageRow(result->message(), &VR::error));
        return;
    }
    for (const auto& server : result->servers()) {
        auto* row = parsedServerRow(server.name);
        row->append(*label(MCPShownText::field(server.transport), {9, 400, true}, &VR::text3));
        result_.append(*row);
    }
    result_.append(*addParsedButton(form_.addButtonLabel(), 6, [this] { addParsedServers(); }));
    // Kept text: the servers it still holds are shown with why they are not saved.
    appendSkipped();
}

void MCPAddServerSection::appendSkipped() {
    if (skipped_.empty())
        return;
    auto* line = label(MCPShownText::cut(skipped_, MCPShownText::kMessage), {9}, &VR::amber, 0.7);
    line->set_name("mcp-add-skipped");
    line->set_wrap(true);
    result_.append(*line);
}

void MCPAddServerSection::addParsedServers() {
    // The box keeps the text until its servers are saved: after a failed
    // write the pasted JSON is still there to fix or to try again.
    const MCPPasteForm pasted = form_;
    std::weak_ptr<bool> alive = alive_;
    pasted.addParsedServers(
        registry_, [this, alive, text = pasted.input()](const MCPPasteForm::AddOutcome& outcome) {
            // Once something new is typed, the page's error line carries a refusal.
            if (alive.expired() || form_.input() != text)
                return;
            if (!outcome.leftSomethingUnsaved()) {
                form_.clear();
                editor_->setText({});
            }
            skipped_ = MCPPasteForm::notAddedLine(outcome);
            scheduleShowResult();
        });
}

} // namespace vantorel
