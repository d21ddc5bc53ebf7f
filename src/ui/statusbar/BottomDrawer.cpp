// Bottom drawer frame and cheat sheet.
#include "ui/statusbar/BottomDrawer.h"

#include "core/VR.h"
#include "core/panels/CheatSheet.h"
#include "core/panels/DrawerHeader.h"
#include "ui/panels/PanelStyles.h"
#include "ui/panels/PanelWidgets.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedDivider.h"

#include <glibmm/ustring.h>
#include <gtkmm/scrolledwindow.h>

namespace vantorel {

namespace {
constexpr int kHeaderSpacing = 8;
constexpr int kSymbolSize = 9;
constexpr int kCloseSize = 9;
constexpr int kCloseFrame = 18;
constexpr int kCheatSheetHeight = 110;
constexpr int kAddServerHeight = 200;
constexpr int kServerDetailHeight = 160;
constexpr int kGroupSpacing = 20;
constexpr int kItemSpacing = 4;
constexpr int kKeySpacing = 8;
constexpr int kKeyMinWidth = 50;

constexpr const char* kCheatPage = "cheatSheet";
constexpr const char* kAddPage = "addMCP";
constexpr const char* kDetailPage = "mcpDetail";

// One column of the sheet: the group's title in capitals, then one row per item. Each key label
// asks for at least 50 wide, so descriptions of short keys line up within the group.
Gtk::Widget* cheatGroup(const CheatSheet::Group& group) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, kItemSpacing);
    column->set_valign(Gtk::Align::CENTER);
    column->append(*PanelWidgets::label(Glib::ustring(group.title).uppercase(), "vr-cheat-title"));
    for (const auto& item : group.items) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kKeySpacing);
        auto* key = PanelWidgets::label(item.key, "vr-cheat-key");
        key->set_size_request(kKeyMinWidth, -1);
        row->append(*key);
        row->append(*PanelWidgets::label(item.description, "vr-cheat-description"));
        column->append(*row);
    }
    return column;
}
} // namespace

BottomDrawer::BottomDrawer(ShellContext& context, Forms forms)
    : context_(context), forms_(std::move(forms)), frame_(Gtk::Orientation::VERTICAL) {
    PanelStyles::install();
    add_css_class("vr-drawer");
    add_css_class("bottom-drawer");
    // The drawer is as high as its mode says. Left to the toolkit, the
    // expanding fields of a form inside would make it claim a share of the
    // window's spare height, and keep claiming it as a blank strip once it
    // has slid shut with the form still inside.
    set_vexpand(false);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kHeaderSpacing);
    header->add_css_class("vr-drawer-header");
    symbol_.set_pixel_size(kSymbolSize);
    symbol_.add_css_class("vr-drawer-symbol");
    header->append(symbol_);
    title_.add_css_class("vr-drawer-title");
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    header->append(title_);
    header->append(*PanelWidgets::flexibleSpace());
    // The button does not change the mode itself. The context is asked, and the closed mode comes
    // back through signalDrawerModeChanged to onModeChanged.
    header->append(*PanelWidgets::iconButton(
        {"xmark", kCloseSize, "vr-drawer-close", "", "Close drawer", kCloseFrame, kCloseFrame},
        [this] { context_.onCloseDrawer(); }));
    frame_.append(*header);
    frame_.append(*Gtk::make_managed<ThemedDivider>());
    // With both off, the stack sizes to its visible page: 110 for the cheat sheet, 200 for the add
    // form, 160 for a detail. Otherwise it would take the tallest page every time.
    content_.set_hhomogeneous(false);
    content_.set_vhomogeneous(false);
    frame_.append(content_);
    set_child(frame_);

    // A faint line over the frame's top edge. START keeps it at the top instead of stretching over
    // the whole drawer.
    auto* accent = Gtk::make_managed<ThemedDivider>(ThemeColor::member(&VR::purple, 0.15));
    accent->set_valign(Gtk::Align::START);
    add_overlay(*accent);

    connections_ += context_.state.signalDrawerModeChanged().connect(
        [this](const BottomDrawerMode& mode) { onModeChanged(mode); });
    auto& m = context_.sessionManager;
    // Rebuilds only when the choice between the Claude set and the other set flips. For example, a
    // tab rename that keeps the tab kind and detection leaves the sheet as it is. Signal arguments
    // are ignored.
    const auto tabs = [this](auto&&...) {
        if (CheatSheet::showsClaudeGroups(activeTab().activeTabKind,
                                          activeTab().drawerClaudeDetected) != claudeShortcuts_)
            showCheatSheet();
    };
    connections_ += m.signalActiveSessionChanged().connect(tabs);
    connections_ += m.signalActiveTabChanged().connect(tabs);
    connections_ += m.signalTabChanged().connect(tabs);
    connections_ += m.signalTabRemoved().connect(tabs);
    // Applies the current mode once. wasClosed_ starts true, so an open mode here counts as a new
    // opening.
    onModeChanged(context_.state.drawerMode());
}

// With no active session or no active tab, the state is built from null.
ActiveTabState BottomDrawer::activeTab() const {
    const auto& session = context_.sessionManager.activeSession();
    if (!session)
        return ActiveTabState::from(nullptr);
    const auto tab = context_.sessionManager.activeTab(*session);
    return ActiveTabState::from(tab ? &*tab : nullptr);
}

void BottomDrawer::onModeChanged(const BottomDrawerMode& mode) {
    if (mode.isClosed()) {
        // The last content stays while the drawer slides away.
        wasClosed_ = true;
        return;
    }
    if (wasClosed_) {
        // A new opening: the forms start empty again.
        for (auto** form : {&addServer_, &serverDetail_}) {
            if (*form) {
                content_.remove(**form);
                *form = nullptr;
            }
        }
        wasClosed_ = false;
    }
    showMode(mode);
}

void BottomDrawer::showMode(const BottomDrawerMode& mode) {
    const auto header = DrawerHeader::forMode(mode);
    // Header symbol and title follow the mode even when the page already exists.
    symbol_.set_from_icon_name(SymbolIcons::iconName(header.symbol));
    title_.set_text(header.title);
    switch (mode.kase) {
    case BottomDrawerMode::Case::cheatSheet:
        // The sheet is rebuilt on every showing of this mode, so it always reflects the tab active
        // at that moment.
        showCheatSheet();
        content_.set_visible_child(kCheatPage);
        return;
    case BottomDrawerMode::Case::addMCP:
        if (!addServer_) {
            // With no builder handed in, a centred label with the mode's title fills the page. The
            // height is requested once, when the page is made.
            addServer_ = forms_.addServer ? forms_.addServer(context_) : placeholder(header.title);
            addServer_->set_size_request(-1, kAddServerHeight);
            content_.add(*addServer_, kAddPage);
        }
        content_.set_visible_child(kAddPage);
        return;
    case BottomDrawerMode::Case::mcpDetail:
        if (!serverDetail_) {
            serverDetail_ =
                forms_.serverDetail ? forms_.serverDetail(context_) : placeholder(header.title);
            serverDetail_->set_size_request(-1, kServerDetailHeight);
            content_.add(*serverDetail_, kDetailPage);
        }
        content_.set_visible_child(kDetailPage);
        return;
    // onModeChanged returns before this for a closed mode. The case keeps the switch complete.
    case BottomDrawerMode::Case::closed:
        return;
    }
}

void BottomDrawer::showCheatSheet() {
    const auto tab = activeTab();
    claudeShortcuts_ = CheatSheet::showsClaudeGroups(tab.activeTabKind, tab.drawerClaudeDetected);
    // Removing the visible page lets the stack show another child. The new sheet is made visible
    // again only if the old one was, so a rebuild triggered by a tab signal never pulls the sheet
    // over an open form.
    const bool visible = cheatSheet_ && content_.get_visible_child() == cheatSheet_;
    if (cheatSheet_)
        content_.remove(*cheatSheet_);

    auto* groups = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kGroupSpacing);
    groups->add_css_class("vr-cheat-sheet");
    groups->set_valign(Gtk::Align::CENTER);
    groups->set_halign(Gtk::Align::START);
    for (const auto& group : CheatSheet::groups(tab.activeTabKind, tab.drawerClaudeDetected))
        groups->append(*cheatGroup(group));
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Scrolls sideways when narrow, without scroll bars.
    scroller->set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::NEVER);
    scroller->set_size_request(-1, kCheatSheetHeight);
    scroller->set_child(*groups);
    cheatSheet_ = scroller;
    content_.add(*scroller, kCheatPage);
    if (visible)
        content_.set_visible_child(kCheatPage);
}

// Centred horizontally, standing in for a form that has no builder.
Gtk::Widget* BottomDrawer::placeholder(const std::string& text) {
    auto* label = PanelWidgets::label(text, "vr-drawer-placeholder");
    label->set_xalign(0.5);
    return label;
}

} // namespace vantorel
