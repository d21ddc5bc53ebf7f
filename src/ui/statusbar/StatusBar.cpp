// Status bar layout and the home directory button.
#include "ui/statusbar/StatusBar.h"

#include "core/BidiIsolation.h"
#include "core/PathText.h"
#include "core/VR.h"
#include "core/panels/HomeDirectoryToggle.h"
#include "ui/panels/PanelStyles.h"
#include "ui/panels/PanelWidgets.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedDivider.h"

#include <gtkmm/overlay.h>

namespace vantorel {

namespace {
constexpr int kHeight = 30;
constexpr int kHomeSpacing = 4;
constexpr int kHomeIconSize = 9;
constexpr int kChipRowSpacing = 4;
constexpr int kChipRowPaddingEnd = 8;
constexpr int kChipSpacing = 3;
constexpr int kChipIconSize = 8;
constexpr int kShortcutsSpacing = 4;
constexpr int kShortcutsIconSize = 9;

// A chip shows a symbol and a short code, with the full name in its tooltip. Clicking does not
// move keyboard focus onto the button.
Gtk::Button* chip(const std::string& symbol, const std::string& text, const std::string& help,
                  std::function<void()> action) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kChipSpacing);
    content->append(*PanelWidgets::icon(symbol, kChipIconSize));
    content->append(*PanelWidgets::label(text, "vr-chip-label"));
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->add_css_class("vr-plain");
    button->add_css_class("vr-chip");
    button->set_child(*content);
    button->set_tooltip_text(help);
    button->set_focus_on_click(false);
    button->set_valign(Gtk::Align::CENTER);
    button->signal_clicked().connect(std::move(action));
    return button;
}
} // namespace

StatusBar::StatusBar(ShellContext& context)
    : Gtk::Box(Gtk::Orientation::VERTICAL), context_(context),
      homeLabel_(Gtk::Orientation::HORIZONTAL, kHomeSpacing) {
    PanelStyles::install();
    add_css_class("vr-status-bar-frame");

    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    row->add_css_class("vr-status-bar");
    row->set_size_request(-1, kHeight);

    homeIcon_.set_pixel_size(kHomeIconSize);
    homeIcon_.add_css_class("vr-home-icon");
    // Ellipsizing at the start keeps the deepest folders of the path visible when the bar is
    // narrow.
    homeText_.set_ellipsize(Pango::EllipsizeMode::START);
    homeLabel_.append(homeIcon_);
    homeLabel_.append(homeText_);
    home_.set_child(homeLabel_);
    home_.add_css_class("vr-plain");
    home_.add_css_class("vr-home");
    home_.set_focus_on_click(false);
    home_.set_valign(Gtk::Align::CENTER);
    // The click only toggles the home state; the configuration is not re-read first.
    connections_ += home_.signal_clicked().connect([this] { setAsHome(); });
    row->append(home_);
    row->append(*PanelWidgets::flexibleSpace());

    auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kChipRowSpacing);
    chips->set_margin_end(kChipRowPaddingEnd);
    buildChips(*chips);
    row->append(*chips);

    auto* toggle = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kShortcutsSpacing);
    toggle->append(*PanelWidgets::icon("keyboard", kShortcutsIconSize));
    toggle->append(*Gtk::make_managed<Gtk::Label>("Shortcuts"));
    shortcuts_.set_child(*toggle);
    shortcuts_.add_css_class("vr-plain");
    shortcuts_.add_css_class("vr-shortcuts");
    shortcuts_.set_focus_on_click(false);
    shortcuts_.set_valign(Gtk::Align::CENTER);
    PanelStyles::setAccessibleLabel(shortcuts_, "Toggle shortcuts");
    // The toggle goes through the context. Its lit look comes back through the drawer-mode signal
    // and showDrawerMode.
    connections_ += shortcuts_.signal_clicked().connect([this] { context_.onToggleCheatSheet(); });
    row->append(shortcuts_);

    // The divider lies over the bar's top edge rather than above it.
    auto* frame = Gtk::make_managed<Gtk::Overlay>();
    frame->set_child(*row);
    auto* divider = Gtk::make_managed<ThemedDivider>(ThemeColor::member(&VR::statusBarBorder));
    divider->set_valign(Gtk::Align::START);
    frame->add_overlay(*divider);
    append(*frame);

    auto& m = context_.sessionManager;
    // Every session and tab signal funnels here with its arguments ignored. The directory
    // comparison then filters out most of them. For example, switching between two tabs in the
    // same folder triggers no configuration check.
    const auto again = [this](auto&&...) { onDirectoryMaybeChanged(); };
    connections_ += m.signalActiveSessionChanged().connect(again);
    connections_ += m.signalSessionChanged().connect(again);
    connections_ += m.signalSessionRemoved().connect(again);
    connections_ += m.signalActiveTabChanged().connect(again);
    connections_ += m.signalTabWorkingDirectoryChanged().connect(again);
    connections_ +=
        context_.state.signalDrawerModeChanged().connect([this](auto&&...) { showDrawerMode(); });

    // Before the first check, isHomeActive_ is still false, so the button first shows as not
    // active.
    directory_ = m.activeWorkingDirectory();
    showHome();
    showDrawerMode();
    // The configuration is first read when the bar is shown.
    signal_map().connect([this] {
        if (!checkedOnce_) {
            checkedOnce_ = true;
            checkHomeState();
        }
    });
}

void StatusBar::buildChips(Gtk::Box& row) {
    // Makes one click handler per editor target. Each handler captures its target by value.
    const auto editor = [this](ConfigEditorTarget target) {
        return [this, target] { context_.onOpenConfigEditor(target); };
    };
    row.append(*chip("gearshape", "VRC", "Vantorel Config", editor(ConfigEditorTarget::vantorel)));
    row.append(*chip("sparkles", "CCC", "Claude Code Config — ~/.claude/settings.json",
                     editor(ConfigEditorTarget::claudeGlobal)));
    row.append(*chip("doc.badge.gearshape", "CCP", "Claude Code Project — .claude.json",
                     editor(ConfigEditorTarget::claudeProject)));
    auto* separator = Gtk::make_managed<Gtk::Box>();
    separator->add_css_class("vr-chip-separator");
    separator->set_valign(Gtk::Align::CENTER);
    row.append(*separator);
    row.append(
        *chip("server.rack", "MCP", "MCP Server Config", [this] { context_.onOpenMCPConfig(); }));
}

// Optionals compare equal when both are empty too. Going from a directory to none still counts as
// a change: the check runs with no directory, and showHome hides the button.
void StatusBar::onDirectoryMaybeChanged() {
    auto directory = context_.sessionManager.activeWorkingDirectory();
    if (directory == directory_)
        return;
    directory_ = std::move(directory);
    checkHomeState();
}

void StatusBar::checkHomeState() {
    checkedOnce_ = true;
    isHomeActive_ = HomeDirectoryToggle::check(directory_);
    showHome();
}

// Does nothing without a directory. The toggle returns the new state, which is kept as is with no
// second check.
void StatusBar::setAsHome() {
    if (!directory_)
        return;
    isHomeActive_ = HomeDirectoryToggle::toggle(*directory_);
    showHome();
}

void StatusBar::showHome() {
    // The button is hidden while there is no working directory. Its text, icon and tooltip keep
    // their last values.
    home_.set_visible(directory_.has_value());
    if (!directory_)
        return;
    // The home part of the path is shown as a tilde. The result is isolated so that right-to-left
    // folder names cannot reorder the path's separators.
    homeText_.set_text(BidiIsolation::isolatePath(shortenedWithTilde(*directory_)));
    homeIcon_.set_from_icon_name(SymbolIcons::iconName(isHomeActive_ ? "house.fill" : "house"));
    // The filled icon and the "active" class always change together, so styling can key on either.
    if (isHomeActive_)
        homeIcon_.add_css_class("active");
    else
        homeIcon_.remove_css_class("active");
    home_.set_tooltip_text(isHomeActive_ ? "Home directory (active)" : "Set as home directory");
}

void StatusBar::showDrawerMode() {
    // Lit only for the cheat sheet. The add-server and detail modes leave the toggle unlit, even
    // though the drawer is open.
    if (context_.state.drawerMode().kase == BottomDrawerMode::Case::cheatSheet)
        shortcuts_.add_css_class("lit");
    else
        shortcuts_.remove_css_class("lit");
}

} // namespace vantorel
