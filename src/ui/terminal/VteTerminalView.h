// One VteTerminal with its child process: spawning with our own environment,
// typing, colours and font, copy and paste with its right-click menu, and the
// four callbacks a tab coordinator takes.
#pragma once

#include "core/TerminalView.h"
#include "core/terminal/TerminalAppearance.h"
#include "ui/status/WindowSurfaceWatch.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _VteTerminal VteTerminal;
typedef struct _GtkWidget GtkWidget;
typedef struct _GError GError;
typedef struct _GtkEventController GtkEventController;
typedef struct _GtkGesture GtkGesture;
typedef struct _GSimpleActionGroup GSimpleActionGroup;
typedef struct _GSimpleAction GSimpleAction;
typedef struct _GVariant GVariant;

namespace vantorel {

class VteTerminalView : public TerminalView, public std::enable_shared_from_this<VteTerminalView> {
  public:
    struct Callbacks {
        std::function<void(const std::string& title)> titleChanged;
        std::function<void(const std::optional<std::string>& directory)> directoryReported;
        std::function<void(int columns, int rows)> sizeChanged;
        std::function<void(std::optional<int> exitCode)> processEnded;
    };

    static std::shared_ptr<VteTerminalView> create();
    ~VteTerminalView() override;
    VteTerminalView(const VteTerminalView&) = delete;
    VteTerminalView& operator=(const VteTerminalView&) = delete;

    GtkWidget* widget() const;
    VteTerminal* terminal() const { return terminal_; }

    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

    // Starts argv in workingDirectory with exactly env as its environment.
    // The shell starts in its folder rather than being moved there by a typed
    // "cd": its first directory report then names the right folder. Once the
    // child runs, startText (if any) is typed: typed earlier, VTE drops it.
    // A failure is logged and shown as one line in the terminal.
    void spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& workingDirectory, std::optional<std::string> startText);
    // For a shell started somewhere other than its session's folder: its
    // folder is reported as soon as it runs, so nothing shows the folder it
    // is not in until the shell or a focus change says otherwise.
    void reportDirectoryOnStart() { reportDirectoryOnStart_ = true; }
    pid_t childPid() const { return childPid_; }
    bool childRunning() const { return childPid_ > 0 && !childExited_; }

    // Typed as keyboard input to the child.
    void sendText(std::string_view text) override;
    // Shown in the terminal, never sent to the child.
    void showNotice(const std::string& line);
    // Only a terminal on screen takes the keyboard.
    void focus() override;

    // All colours in one go: VTE resets cursor and selection colours (and the
    // palette when none is passed) on every colour change, and has no getter
    // for the palette, so the last one installed is remembered here.
    void applyColors(const TerminalAppearance& appearance);
    // Font family (empty: monospace) at size in CSS pixels.
    void setFont(const std::string& family, double size);
    // True when Pango knows the family (case-insensitive).
    bool hasFontFamily(const std::string& family) const;

    // The desktop terminal's Edit commands. Copy takes the selection as
    // text and does nothing without one; paste hands the clipboard to VTE,
    // which brackets it when the program asked for bracketed paste.
    void copySelection();
    void pasteClipboard();
    void selectAll();
    // Empties the screen and the scrollback; an idle shell is asked to
    // draw its prompt again.
    void clearScreen();
    bool hasSelection() const;

    // The foreground process group of the terminal, or -1.
    pid_t foregroundGroup() const;
    // True while the shell has handed the terminal to a command (a job in
    // the foreground, Claude Code included); an idle shell runs nothing,
    // nor does one still running the clear its start line typed.
    bool runsCommand() const;
    // The name of the program in the foreground (bash, vim, claude), or
    // nothing before the child runs or after it ended.
    std::optional<std::string> foregroundProgram() const;
    bool foregroundRuns(std::string_view program) const;
    // The foreground process's directory, else the last reported one.
    std::optional<std::string> currentDirectory() const;
    // For shells that never report (no OSC 7): hands the foreground
    // process's directory to the directory callback when it moved since the
    // last hand-off. Called when the terminal loses focus and on title changes.
    void reportDirectoryFallback();

    std::optional<std::vector<RGBA>> installedPalette() const { return palette_; }

  private:
    VteTerminalView();
    static void onTitle(VteTerminal*, void* self);
    static void onDirectory(VteTerminal*, void* self);
    static void onChildExited(VteTerminal*, int status, void* self);
    static void onUnmap(GtkWidget* widget, void*);
    static void onMap(GtkWidget* widget, void* self);
    // Minimised or unmapped by the desktop, the window keeps its widgets
    // mapped: the terminal is taken off screen here, and back.
    void followSurface();
    static void onFocusLeave(void* controller, void* self);
    static void onSelectionChanged(VteTerminal*, void* self);
    static void onMenuAction(GSimpleAction* action, GVariant*, void* self);
    static void onSecondaryPress(GtkGesture* gesture, int presses, double x, double y, void* self);
    static void onSecondaryRelease(GtkGesture* gesture, int presses, double x, double y,
                                   void* self);
    void installContextMenu();
    void showContextMenu(double x, double y);
    void spawnFinished(pid_t pid, GError* error);

    VteTerminal* terminal_ = nullptr;
    GtkEventController* focusController_ = nullptr;
    GSimpleActionGroup* menuActions_ = nullptr;
    GtkGesture* secondaryPress_ = nullptr;
    GtkWidget* contextMenu_ = nullptr; // a popover parented on the terminal
    Callbacks callbacks_;
    pid_t childPid_ = -1;
    bool childExited_ = false;
    std::string spawnedPath_;
    std::optional<std::string> startText_;
    bool typedClear_ = false;
    bool sawDirectoryReport_ = false;
    bool reportDirectoryOnStart_ = false;
    std::optional<std::string> lastFallbackDirectory_;
    std::optional<std::vector<RGBA>> palette_;
    WindowSurfaceWatch surface_;
    bool awayWithSurface_ = false;
};

} // namespace vantorel
