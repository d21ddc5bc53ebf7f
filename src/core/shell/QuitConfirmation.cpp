// Wording of the close-window question.
#include "core/shell/QuitConfirmation.h"

namespace vantorel {

std::string QuitConfirmation::message(int runningTabs) {
    return "Some commands are still running in " + std::to_string(runningTabs) +
           (runningTabs == 1 ? " tab" : " tabs") +
           ". Closing the window ends them, including any running Claude Code instances.";
}

} // namespace vantorel
