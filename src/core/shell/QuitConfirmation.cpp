// Wording of the close-window question.
#include "core/shell/QuitConfirmation.h"

namespace vantorel {

std::string QuitConfirmation::message(int runningTabs, int unsavedDocuments) {
    std::string text;
    if (runningTabs > 0)
        text = "Some commands are still running in " + std::to_string(runningTabs) +
               (runningTabs == 1 ? " tab" : " tabs") +
               ". Closing the window ends them, including any running Claude Code instances.";
    if (unsavedDocuments > 0) {
        if (!text.empty())
            text += " ";
        text += std::to_string(unsavedDocuments) +
                (unsavedDocuments == 1 ? " document holds" : " documents hold") +
                " changes that could not be saved. Closing the window discards them.";
    }
    return text;
}

std::string QuitConfirmation::unsavedSessionsMessage(const Loss& loss) {
    std::string text =
        "The open sessions can't be saved: " + loss.reason +
        (loss.retrying ? ". Vantorel keeps trying and closes the window once they are saved. "
                         "Closing it now loses the sessions opened or changed since the last save."
                       : ". They can't be saved before Vantorel starts again. Closing the window "
                         "loses the sessions opened or changed since it started.");
    if (asks(loss.runningTabs, loss.unsavedDocuments))
        text += " " + message(loss.runningTabs, loss.unsavedDocuments);
    return text;
}

} // namespace vantorel
