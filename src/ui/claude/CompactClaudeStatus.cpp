// The collapsed Claude information panel.
#include "ui/claude/CompactClaudeStatus.h"

#include "core/VR.h"
#include "core/claude/CompactClaudeStatusModel.h"
#include "core/skins/SkinManager.h"
#include "ui/claude/ClaudeViewStyle.h"
#include "ui/status/WidgetCss.h"
#include "ui/theme/SymbolIcons.h"

namespace vantorel {

namespace {
// This is the space between the top of the column and the expand button.
constexpr int kTopSpace = 38;
constexpr int kMetricMargin = 6;

// A value over its label, both centred.
Gtk::Box* metric(Gtk::Label& value, const char* name) {
    // The box and the name label are managed, so whatever container they end up in owns them. The
    // value label is the caller's member and is only styled and appended here.
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 1);
    box->set_margin_top(kMetricMargin);
    box->set_margin_bottom(kMetricMargin);
    value.add_css_class("mini-value");
    auto* label = Gtk::make_managed<Gtk::Label>(name);
    label->add_css_class("mini-label");
    box->append(value);
    box->append(*label);
    return box;
}
} // namespace

// The gauge is the overlay's main child and content_ is added over it, so the gradient is drawn
// behind the labels.
CompactClaudeStatus::CompactClaudeStatus(ClaudeSessionMonitor& monitor,
                                         std::function<void()> onExpand)
    : monitor_(monitor), content_(Gtk::Orientation::VERTICAL, 0), dot_(8),
      agentsBox_(Gtk::Orientation::VERTICAL, 0) {
    // install() does nothing after its first call, so every compact panel can call it.
    ClaudeViewStyle::install();
    add_css_class("claude-mini");

    gauge_.set_draw_func(sigc::mem_fun(*this, &CompactClaudeStatus::drawGauge));
    // The gauge fills the column by its alignment. Asking it to expand
    // would pass the wish up to the column, which then takes every spare
    // pixel of the window's width instead of its fixed narrow size.
    gauge_.set_vexpand(true);
    set_child(gauge_);
    set_hexpand(false);

    content_.set_halign(Gtk::Align::CENTER);
    content_.set_margin_top(kTopSpace);
    expand_.set_icon_name(SymbolIcons::iconName("sidebar.right"));
    expand_.add_css_class("plain");
    expand_.add_css_class("mini-expand");
    expand_.set_has_frame(false);
    expand_.set_halign(Gtk::Align::CENTER);
    expand_.set_tooltip_text("Expand Claude info panel");
    gtk_accessible_update_property(GTK_ACCESSIBLE(expand_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Expand Claude info panel", -1);
    expand_.set_margin_bottom(8);
    expand_.signal_clicked().connect(std::move(onExpand));
    content_.append(expand_);
    dot_.set_margin_bottom(12);
    content_.append(dot_);
    content_.append(*metric(messages_, "MSG"));
    content_.append(*metric(tools_, "TLS"));
    // The agents metric is wrapped in agentsBox_ so that render() can hide the value and its label
    // together.
    auto* agents = metric(agents_, "AGT");
    agentsBox_.append(*agents);
    content_.append(agentsBox_);

    // This expanding filler pushes the token block down to the bottom of the column.
    auto* fill = Gtk::make_managed<Gtk::Box>();
    fill->set_vexpand(true);
    content_.append(*fill);
    auto* tokenBlock = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
    tokenBlock->set_margin_bottom(8);
    tokens_.add_css_class("mini-tokens");
    auto* tok = Gtk::make_managed<Gtk::Label>("TOK");
    tok->add_css_class("mini-label");
    percent_.add_css_class("mini-percent");
    tokenBlock->append(tokens_);
    tokenBlock->append(*tok);
    tokenBlock->append(percent_);
    content_.append(*tokenBlock);
    add_overlay(content_);

    // A skin change also re-renders, because the dot and gauge colours are read from VR inside
    // render(). The call at the end fills the labels before any signal arrives.
    connections_ += monitor_.signalStateChanged().connect([this] { render(); });
    connections_ += SkinManager::shared().signalChanged().connect([this] { render(); });
    render();
}

// The model turns the session state into display strings. Optional fields hide their widget when
// they are empty, and value_or("") clears any text left from before.
void CompactClaudeStatus::render() {
    const auto m = CompactClaudeStatusModel::from(monitor_.state());
    dot_.setFill(m.isActive ? VR::teal() : VR::dotIdle());
    // An idle dot gets a fully transparent glow, and the radius stays at 3 in both cases.
    dot_.setGlow(m.isActive ? VR::teal().withAlpha(0.5) : RGBA{0, 0, 0, 0}, 3);
    dot_.setPulsing(m.isActive);
    messages_.set_text(m.messages);
    tools_.set_text(m.toolCalls);
    agentsBox_.set_visible(m.subagents.has_value());
    agents_.set_text(m.subagents.value_or(""));
    tokens_.set_text(m.tokens);
    percent_.set_visible(m.contextPercent.has_value());
    percent_.set_text(m.contextPercent.value_or(""));
    // The height is stored first and the redraw queued after it, so drawGauge reads the new value
    // on the next frame.
    gaugeHeight_ = m.gaugeHeight;
    gauge_.queue_draw();
}

// Rises from the bottom: teal at 0.08 below to 0.15 at its top.
void CompactClaudeStatus::drawGauge(const Cairo::RefPtr<Cairo::Context>& cr, int width,
                                    int height) {
    // A zero or negative height draws nothing at all.
    if (gaugeHeight_ <= 0)
        return;
    // For a 600px area and a gauge height of 150, top is 450, so the rectangle covers y 450 to
    // 600. Offset 0 of the gradient is the bottom, so alpha rises from teal's alpha × 0.08 at y
    // 600 to × 0.15 at y 450.
    const double top = height - gaugeHeight_;
    const RGBA teal = VR::teal();
    auto gradient = Cairo::LinearGradient::create(0, height, 0, top);
    gradient->add_color_stop_rgba(0, teal.red, teal.green, teal.blue, teal.alpha * 0.08);
    gradient->add_color_stop_rgba(1, teal.red, teal.green, teal.blue, teal.alpha * 0.15);
    cr->set_source(gradient);
    cr->rectangle(0, top, width, gaugeHeight_);
    cr->fill();
}

} // namespace vantorel
