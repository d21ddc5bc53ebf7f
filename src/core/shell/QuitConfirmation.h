// The question before a window closes while its tabs still run commands, as
// desktop terminals ask it, or while a document holds text its file could
// not take (invalid JSON, a file changed on disk): closing drops that text.
#pragma once

#include "core/SessionStore.h"

#include <string>

namespace vantorel {

class QuitConfirmation {
  public:
    static constexpr const char* kTitle = "Close Window?";
    static constexpr const char* kButton = "Close Window";

    // Asked only when at least one tab runs something other than an idle
    // shell, or holds text that is not on disk.
    static bool asks(int runningTabs, int unsavedDocuments = 0) {
        return runningTabs > 0 || unsavedDocuments > 0;
    }
    // "Some commands are still running in 2 tabs. …" with the counts.
    static std::string message(int runningTabs, int unsavedDocuments = 0);

    // Asked when the sessions cannot be saved as the window closes. While
    // later tries go on, the window closes by itself once one saves them;
    // when none can work before the next start, the question says so.
    static constexpr const char* kUnsavedSessionsTitle = "Sessions Not Saved";
    static constexpr const char* kUnsavedSessionsButton = "Close Anyway";
    // What closing now loses: the sessions, for reason, and what the close
    // also ends or drops that nobody agreed to yet (the system asked to end,
    // so the close-window question was not asked or was put away for this
    // one). One question says all of it.
    // The sessions are named by what closing loses of them; not known,
    // as those opened or changed.
    struct Loss {
        std::string reason;
        bool retrying = false;
        int runningTabs = 0;
        int unsavedDocuments = 0;
        SessionStore::Unsaved sessions{.unread = true};
    };
    static std::string unsavedSessionsMessage(const Loss& loss);
};

} // namespace vantorel
