// What the menu handlers ask of the main window's presentation: alerts,
// sheets, the open panel and keyboard focus. The UI implements it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vantorel {

class WindowPresenter {
  public:
    virtual ~WindowPresenter() = default;

    virtual void presentCloseSessionConfirm() = 0;
    virtual void presentCloseAllConfirm() = 0;
    virtual void presentAbout() = 0;
    virtual void presentHelp() = 0;
    // The settings window: where Claude Code's files live, buttons opening them.
    virtual void presentSettings() = 0;
    // Files only, several allowed; onChosen runs on the main thread with the
    // chosen paths in the panel's order, and never on cancel.
    virtual void presentOpenPanel(const std::string& startDirectory,
                                  std::function<void(std::vector<std::string>)> onChosen) = 0;
    // Gives the active tab's terminal the keyboard focus (after a short delay).
    virtual void focusActiveTerminal() = 0;
};

} // namespace vantorel
