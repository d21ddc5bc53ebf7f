// VteTerminal behind a small C++ face.
#include "ui/terminal/VteTerminalView.h"

#include "base/VRLog.h"
#include "core/terminal/DirectoryReport.h"
#include "core/terminal/ForegroundProcess.h"
#include "core/terminal/ShellLaunch.h"
#include "ui/CaretBlink.h"
#include "ui/theme/GdkColor.h"

#include <gtk/gtk.h>
#include <vte/vte.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>

namespace vantorel {

namespace {

constexpr const char* kMonospaceFamily = "Monospace";
// VTE keeps 512 lines; a long Claude Code answer needs far more.
constexpr long kScrollbackLines = 10000;
// The right-click menu's actions live on the terminal under this prefix.
constexpr const char* kMenuActionPrefix = "terminal";

// The right-click menu in order: each entry's title, its action's name and
// what the action does.
struct MenuEntry {
    const char* title;
    const char* action;
    void (VteTerminalView::*run)();
};
constexpr MenuEntry kMenuEntries[] = {
    {"Copy", "copy", &VteTerminalView::copySelection},
    {"Paste", "paste", &VteTerminalView::pasteClipboard},
    {"Select All", "select-all", &VteTerminalView::selectAll},
};
constexpr const char* kCopyAction = kMenuEntries[0].action;
// What an idle shell takes as "clear and draw the prompt again".
constexpr const char* kRedrawKey = "\x0c";

std::vector<char*> cStrings(const std::vector<std::string>& list) {
    std::vector<char*> out;
    for (const auto& s : list)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

std::shared_ptr<VteTerminalView> VteTerminalView::create() {
    return std::shared_ptr<VteTerminalView>(new VteTerminalView());
}

VteTerminalView::VteTerminalView() : surface_([this] { followSurface(); }) {
    terminal_ = VTE_TERMINAL(vte_terminal_new());
    g_object_ref_sink(terminal_);
    GtkWidget* w = GTK_WIDGET(terminal_);
    gtk_widget_set_hexpand(w, TRUE);
    gtk_widget_set_vexpand(w, TRUE);
    // GTK's own caret blink is off app-wide (see CaretBlink); the terminal's
    // cursor blinks as the desktop asked.
    vte_terminal_set_cursor_blink_mode(
        terminal_, CaretBlink::desktopBlinks() ? VTE_CURSOR_BLINK_ON : VTE_CURSOR_BLINK_OFF);
    vte_terminal_set_scroll_on_output(terminal_, FALSE);
    vte_terminal_set_scroll_on_keystroke(terminal_, TRUE);
    vte_terminal_set_scrollback_lines(terminal_, kScrollbackLines);
    g_signal_connect(terminal_, "window-title-changed", G_CALLBACK(onTitle), this);
    g_signal_connect(terminal_, "current-directory-uri-changed", G_CALLBACK(onDirectory), this);
    g_signal_connect(terminal_, "child-exited", G_CALLBACK(onChildExited), this);
    g_signal_connect_after(terminal_, "unmap", G_CALLBACK(onUnmap), nullptr);
    g_signal_connect_after(terminal_, "map", G_CALLBACK(onMap), this);
    focusController_ = gtk_event_controller_focus_new();
    g_signal_connect(focusController_, "leave", G_CALLBACK(onFocusLeave), this);
    gtk_widget_add_controller(w, focusController_); // the widget owns it
    installContextMenu();
}

VteTerminalView::~VteTerminalView() {
    // The popover goes before the terminal it is parented on.
    if (contextMenu_) {
        g_signal_handlers_disconnect_by_data(contextMenu_, terminal_);
        gtk_widget_unparent(contextMenu_);
    }
    gtk_widget_insert_action_group(GTK_WIDGET(terminal_), kMenuActionPrefix, nullptr);
    for (const auto& entry : kMenuEntries)
        g_signal_handlers_disconnect_by_data(
            g_action_map_lookup_action(G_ACTION_MAP(menuActions_), entry.action), this);
    g_object_unref(menuActions_);
    g_signal_handlers_disconnect_by_data(secondaryPress_, this);
    g_signal_handlers_disconnect_by_data(terminal_, this);
    g_signal_handlers_disconnect_by_data(focusController_, this);
    surface_.stop();
    // Dropping the last reference ends the pseudo-terminal, which hangs up
    // the child.
    g_object_unref(terminal_);
}

// VTE keeps a terminal that is realized but off screen on its 30 ms redraw
// timer for as long as it has drawn nothing since its last output: a
// background tab that printed while hidden would wake the application 34
// times a second for good. Unrealized, VTE skips the redraw bookkeeping and
// still reads the child; showing the tab realizes it again and draws it whole.
void VteTerminalView::onUnmap(GtkWidget* widget, void*) {
    gtk_widget_unrealize(widget);
}

// A window minimised or unmapped by the desktop keeps its widgets mapped,
// and VTE keeps waiting to draw there too: the terminal leaves the screen
// with the window's surface and comes back with it.
void VteTerminalView::onMap(GtkWidget* widget, void* self) {
    static_cast<VteTerminalView*>(self)->surface_.follow(widget);
}

void VteTerminalView::followSurface() {
    const bool shown = surface_.shown();
    if (shown == !awayWithSurface_)
        return;
    if (!shown && !gtk_widget_get_mapped(widget()))
        return; // off screen already; it comes back with its tab
    awayWithSurface_ = !shown;
    gtk_widget_set_child_visible(widget(), shown);
}

GtkWidget* VteTerminalView::widget() const {
    return GTK_WIDGET(terminal_);
}

void VteTerminalView::spawn(const std::vector<std::string>& argv,
                            const std::vector<std::string>& env,
                            const std::string& workingDirectory,
                            std::optional<std::string> startText) {
    spawnedPath_ = argv.empty() ? std::string() : argv.front();
    startText_ = std::move(startText);
    auto args = cStrings(argv);
    auto envv = cStrings(env);
    auto* weak = new std::weak_ptr<VteTerminalView>(weak_from_this());
    vte_terminal_spawn_async(
        terminal_, VTE_PTY_DEFAULT, workingDirectory.empty() ? nullptr : workingDirectory.c_str(),
        args.data(), envv.data(),
        static_cast<GSpawnFlags>(G_SPAWN_DEFAULT | VTE_SPAWN_NO_PARENT_ENVV), nullptr, nullptr,
        nullptr, -1, nullptr,
        [](VteTerminal*, GPid pid, GError* error, gpointer data) {
            auto* weakSelf = static_cast<std::weak_ptr<VteTerminalView>*>(data);
            if (auto self = weakSelf->lock())
                self->spawnFinished(pid, error);
            delete weakSelf;
        },
        weak);
}

void VteTerminalView::spawnFinished(pid_t pid, GError* error) {
    if (error) {
        const std::string message = error->message ? error->message : "unknown error";
        VRLog::error("Failed to start shell " + spawnedPath_ + ": " + message);
        showNotice("Vantorel could not start " + spawnedPath_ + ": " + message);
        return;
    }
    childPid_ = pid;
    if (startText_) {
        typedClear_ = startText_->starts_with(ShellLaunch::kClearProgram);
        sendText(*startText_);
        startText_.reset();
    }
    if (reportDirectoryOnStart_)
        reportDirectoryFallback();
}

void VteTerminalView::sendText(std::string_view text) {
    if (text.empty())
        return;
    vte_terminal_feed_child(terminal_, text.data(), static_cast<gssize>(text.size()));
}

void VteTerminalView::showNotice(const std::string& line) {
    const std::string text = "\r\n" + line + "\r\n";
    vte_terminal_feed(terminal_, text.data(), static_cast<gssize>(text.size()));
}

void VteTerminalView::focus() {
    if (gtk_widget_get_mapped(widget()))
        gtk_widget_grab_focus(widget());
}

void VteTerminalView::applyColors(const TerminalAppearance& a) {
    if (a.palette) {
        std::vector<RGBA> palette;
        for (const auto& e : *a.palette)
            palette.push_back({e.red / 65535.0, e.green / 65535.0, e.blue / 65535.0, 1});
        palette_ = std::move(palette);
    }
    const GdkRGBA fg = gdkColor(a.foreground);
    const GdkRGBA bg = gdkColor(a.background);
    std::vector<GdkRGBA> palette;
    if (palette_)
        for (const auto& c : *palette_)
            palette.push_back(gdkColor(c));
    vte_terminal_set_colors(terminal_, &fg, &bg, palette.empty() ? nullptr : palette.data(),
                            palette.size());
    const GdkRGBA cursor = gdkColor(a.cursor);
    const GdkRGBA selection = gdkColor(a.selection);
    vte_terminal_set_color_cursor(terminal_, &cursor);
    vte_terminal_set_color_highlight(terminal_, &selection);
}

void VteTerminalView::setFont(const std::string& family, double size) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family.empty() ? kMonospaceFamily : family.c_str());
    pango_font_description_set_weight(desc, PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    vte_terminal_set_font(terminal_, desc);
    pango_font_description_free(desc);
}

bool VteTerminalView::hasFontFamily(const std::string& family) const {
    if (family.empty())
        return false;
    PangoContext* context = gtk_widget_get_pango_context(widget());
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_context_list_families(context, &families, &count);
    const std::string wanted = lower(family);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = lower(pango_font_family_get_name(families[i])) == wanted;
    g_free(families);
    return found;
}

void VteTerminalView::installContextMenu() {
    menuActions_ = g_simple_action_group_new();
    for (const auto& entry : kMenuEntries) {
        GSimpleAction* action = g_simple_action_new(entry.action, nullptr);
        // The actions go with the view: the destructor removes the group.
        g_signal_connect(action, "activate", G_CALLBACK(onMenuAction), this);
        g_action_map_add_action(G_ACTION_MAP(menuActions_), G_ACTION(action));
        g_object_unref(action);
    }
    gtk_widget_insert_action_group(GTK_WIDGET(terminal_), kMenuActionPrefix,
                                   G_ACTION_GROUP(menuActions_));
    g_signal_connect(terminal_, "selection-changed", G_CALLBACK(onSelectionChanged), this);
    onSelectionChanged(terminal_, this);

    secondaryPress_ = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondaryPress_), GDK_BUTTON_SECONDARY);
    g_signal_connect(secondaryPress_, "pressed", G_CALLBACK(onSecondaryPress), this);
    g_signal_connect(secondaryPress_, "released", G_CALLBACK(onSecondaryRelease), this);
    // The widget owns the gesture.
    gtk_widget_add_controller(GTK_WIDGET(terminal_), GTK_EVENT_CONTROLLER(secondaryPress_));
}

void VteTerminalView::showContextMenu(double x, double y) {
    if (!contextMenu_) {
        GMenu* menu = g_menu_new();
        for (const auto& entry : kMenuEntries) {
            const std::string name = std::string(kMenuActionPrefix) + "." + entry.action;
            g_menu_append(menu, entry.title, name.c_str());
        }
        contextMenu_ = gtk_popover_menu_new_from_model(G_MENU_MODEL(menu));
        g_object_unref(menu);
        gtk_popover_set_has_arrow(GTK_POPOVER(contextMenu_), FALSE);
        gtk_widget_set_halign(contextMenu_, GTK_ALIGN_START);
        gtk_widget_set_parent(contextMenu_, GTK_WIDGET(terminal_));
        // Closing the menu hands the keyboard back to the terminal.
        g_signal_connect_swapped(contextMenu_, "closed", G_CALLBACK(gtk_widget_grab_focus),
                                 terminal_);
    }
    const GdkRectangle at{static_cast<int>(x), static_cast<int>(y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(contextMenu_), &at);
    gtk_popover_popup(GTK_POPOVER(contextMenu_));
}

// The press is the terminal's own (no selection or paste starts); the menu
// opens when the button is let go. A menu mapped under the pointer while the
// button is still down got a release it never saw pressed, and GTK warned of
// broken active-state accounting at each right-click of a person.
void VteTerminalView::onSecondaryPress(GtkGesture* gesture, int, double, double, void*) {
    gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
}

void VteTerminalView::onSecondaryRelease(GtkGesture*, int, double x, double y, void* data) {
    auto* self = static_cast<VteTerminalView*>(data);
    gtk_widget_grab_focus(self->widget());
    self->showContextMenu(x, y);
}

void VteTerminalView::onMenuAction(GSimpleAction* action, GVariant*, void* data) {
    auto* self = static_cast<VteTerminalView*>(data);
    const std::string_view name = g_action_get_name(G_ACTION(action));
    for (const auto& entry : kMenuEntries)
        if (name == entry.action)
            (self->*entry.run)();
}

void VteTerminalView::onSelectionChanged(VteTerminal*, void* data) {
    auto* self = static_cast<VteTerminalView*>(data);
    GAction* copy = g_action_map_lookup_action(G_ACTION_MAP(self->menuActions_), kCopyAction);
    g_simple_action_set_enabled(G_SIMPLE_ACTION(copy), self->hasSelection());
}

bool VteTerminalView::hasSelection() const {
    return vte_terminal_get_has_selection(terminal_);
}

void VteTerminalView::copySelection() {
    if (hasSelection())
        vte_terminal_copy_clipboard_format(terminal_, VTE_FORMAT_TEXT);
}

void VteTerminalView::pasteClipboard() {
    vte_terminal_paste_clipboard(terminal_);
}

void VteTerminalView::selectAll() {
    vte_terminal_select_all(terminal_);
}

void VteTerminalView::clearScreen() {
    vte_terminal_reset(terminal_, TRUE, TRUE);
    if (childRunning() && !runsCommand())
        sendText(kRedrawKey);
}

bool VteTerminalView::runsCommand() const {
    if (!childRunning())
        return false;
    const pid_t group = foregroundGroup();
    // The shell leads its own group; a job it starts gets a group of its own.
    if (group <= 0 || group == childPid_)
        return false;
    // The clear we typed at the start is no command of the user's, and it
    // ends at once: a window closed right after it opened asks nothing.
    return !typedClear_ ||
           ForegroundProcess::programName("/proc", group) != ShellLaunch::kClearProgram;
}

std::optional<std::string> VteTerminalView::foregroundProgram() const {
    if (!childRunning())
        return std::nullopt;
    return ForegroundProcess::programName("/proc", foregroundGroup());
}

pid_t VteTerminalView::foregroundGroup() const {
    VtePty* pty = vte_terminal_get_pty(terminal_);
    return pty ? ForegroundProcess::group(vte_pty_get_fd(pty)) : -1;
}

bool VteTerminalView::foregroundRuns(std::string_view program) const {
    return childRunning() && ForegroundProcess::groupRuns(foregroundGroup(), program);
}

std::optional<std::string> VteTerminalView::currentDirectory() const {
    // /proc tells where the foreground process is now; a report may be a
    // prompt old.
    if (childRunning()) {
        if (auto dir = ForegroundProcess::workingDirectory(foregroundGroup()))
            return dir;
    }
    if (const char* uri = vte_terminal_get_current_directory_uri(terminal_))
        return DirectoryReport::pathFromReport(uri);
    return std::nullopt;
}

void VteTerminalView::reportDirectoryFallback() {
    if (sawDirectoryReport_ || !childRunning() || !callbacks_.directoryReported)
        return;
    auto dir = ForegroundProcess::workingDirectory(foregroundGroup());
    if (!dir || dir == lastFallbackDirectory_)
        return;
    lastFallbackDirectory_ = dir;
    callbacks_.directoryReported(dir);
}

void VteTerminalView::onTitle(VteTerminal* terminal, void* data) {
    auto* self = static_cast<VteTerminalView*>(data);
    const char* title = vte_terminal_get_window_title(terminal);
    if (self->callbacks_.titleChanged)
        self->callbacks_.titleChanged(title ? title : "");
    self->reportDirectoryFallback();
}

void VteTerminalView::onDirectory(VteTerminal* terminal, void* data) {
    auto* self = static_cast<VteTerminalView*>(data);
    const char* uri = vte_terminal_get_current_directory_uri(terminal);
    if (uri)
        self->sawDirectoryReport_ = true;
    if (self->callbacks_.directoryReported)
        self->callbacks_.directoryReported(uri ? std::optional<std::string>(uri) : std::nullopt);
}

void VteTerminalView::onChildExited(VteTerminal*, int status, void* data) {
    auto* self = static_cast<VteTerminalView*>(data);
    self->childExited_ = true;
    std::optional<int> code;
    if (WIFEXITED(status))
        code = WEXITSTATUS(status);
    if (self->callbacks_.processEnded)
        self->callbacks_.processEnded(code);
}

void VteTerminalView::onFocusLeave(void*, void* data) {
    static_cast<VteTerminalView*>(data)->reportDirectoryFallback();
}

} // namespace vantorel
