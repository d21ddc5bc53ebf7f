// Wording of the close-window question.
#include "core/shell/QuitConfirmation.h"

namespace vantorel {

// Each part appears only when its count is positive, so both counts at zero give an empty string.
// Example: (2, 1) gives "…running in 2 tabs. … 1 document holds changes…".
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

namespace {

// Only exactly 1 takes the singular; 0 reads "0 sessions".
std::string sessionsCounted(int count) {
    return std::to_string(count) + (count == 1 ? " session" : " sessions");
}

// What closing does to the sessions: "loses 1 session opened and 2 changed
// since the last save", and a session closed meanwhile that the store
// still holds comes back at the next start.
std::string whatClosingDoes(const SessionStore::Unsaved& lost, bool retrying) {
    const std::string since = retrying ? " since the last save" : " since Vantorel started";
    // When the counts could not be read, the general wording replaces the numbers.
    if (lost.unread)
        return "loses the sessions opened or changed" + since;
    std::string loses;
    if (lost.opened > 0)
        loses = sessionsCounted(lost.opened) + " opened";
    // When it follows the opened count, the changed count drops the word "session". Example:
    // opened 1 and changed 2 gives "1 session opened and 2 changed".
    if (lost.changed > 0)
        loses += loses.empty() ? sessionsCounted(lost.changed) + " changed"
                               : " and " + std::to_string(lost.changed) + " changed";
    std::string text = loses.empty() ? "" : "loses " + loses + since;
    // The closed part is joined with ", and " after a loss, or stands alone when nothing was lost.
    if (lost.closed > 0)
        text += (text.empty() ? "" : ", and ") + std::string("brings back at the next start ") +
                sessionsCounted(lost.closed) + " closed" + since;
    return text;
}

} // namespace

std::string QuitConfirmation::unsavedSessionsMessage(const Loss& loss) {
    std::string text =
        "The open sessions can't be saved: " + loss.reason +
        (loss.retrying ? ". Vantorel keeps trying and closes the window once they are saved. "
                         "Closing it now "
                       : ". They can't be saved before Vantorel starts again. Closing the window ") +
        whatClosingDoes(loss.sessions, loss.retrying) + ".";
    // Running tabs and unsaved documents are appended to the same text, so one question covers
    // everything the close drops.
    if (asks(loss.runningTabs, loss.unsavedDocuments))
        text += " " + message(loss.runningTabs, loss.unsavedDocuments);
    return text;
}

} // namespace vantorel
