// VteTerminal behind a small C++ face.
#include "ui/terminal/VteTerminalView.h"

#include "core/VRLog.h"
#include "core/terminal/DirectoryReport.h"
#include "core/terminal/ForegroundProcess.h"

#include <gtk/gtk.h>
#include <vte/vte.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>

namespace vantorel {

namespace {

constexpr const char* kMonospaceFamily = "Monospace";

GdkRGBA gdk(const RGBA& c) {
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
            static_cast<float>(c.alpha)};
}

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

VteTerminalView::VteTerminalView() {
    terminal_ = VTE_TERMINAL(vte_terminal_new());
    g_object_ref_sink(terminal_);
    GtkWidget* w = GTK_WIDGET(terminal_);
    gtk_widget_set_hexpand(w, TRUE);
    gtk_widget_set_vexpand(w, TRUE);
    vte_terminal_set_scroll_on_output(terminal_, FALSE);
    vte_terminal_set_scroll_on_keystroke(terminal_, TRUE);
    g_signal_connect(terminal_, "window-title-changed", G_CALLBACK(onTitle), this);
    g_signal_connect(terminal_, "current-directory-uri-changed", G_CALLBACK(onDirectory), this);
    g_signal_connect(terminal_, "child-exited", G_CALLBACK(onChildExited), this);
    focusController_ = gtk_event_controller_focus_new();
    g_signal_connect(focusController_, "leave", G_CALLBACK(onFocusLeave), this);
    gtk_widget_add_controller(w, focusController_); // the widget owns it
}

VteTerminalView::~VteTerminalView() {
    g_signal_handlers_disconnect_by_data(terminal_, this);
    g_signal_handlers_disconnect_by_data(focusController_, this);
    // Dropping the last reference ends the pseudo-terminal, which hangs up
    // the child.
    g_object_unref(terminal_);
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
        sendText(*startText_);
        startText_.reset();
    }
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
    const GdkRGBA fg = gdk(a.foreground);
    const GdkRGBA bg = gdk(a.background);
    std::vector<GdkRGBA> palette;
    if (palette_)
        for (const auto& c : *palette_)
            palette.push_back(gdk(c));
    vte_terminal_set_colors(terminal_, &fg, &bg, palette.empty() ? nullptr : palette.data(),
                            palette.size());
    const GdkRGBA cursor = gdk(a.cursor);
    const GdkRGBA selection = gdk(a.selection);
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
