// One-line messages the user must see about our own files (a setting set
// back to its default, a file left unread), kept until a window takes them
// to show. The core posts; the window decides how to show.
#pragma once

#include <sigc++/signal.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vantorel {

class UserNotices {
  public:
    // The instance the window shows; never destroyed.
    static UserNotices& shared();

    UserNotices() = default;
    UserNotices(const UserNotices&) = delete;
    UserNotices& operator=(const UserNotices&) = delete;

    // Any thread. A text equal to one still waiting is not added again. The
    // text may name paths with pathInSentence: it is logged with each whole
    // and plain, and waits as the window shows it (textOnScreen). The
    // posted signal follows on the main loop.
    void post(std::string text);
    // A text as posting leaves it for the window: in the same words, a
    // notice shown without posting reads the same as a posted one.
    static std::string onScreen(const std::string& text);
    // The notices waiting, oldest first, as the window shows them.
    std::vector<std::string> pending() const;
    // The notices waiting, oldest first, no longer waiting.
    std::vector<std::string> take();

    // Main thread, after each post.
    sigc::signal<void()>& signalPosted() { return posted_; }

    // A notice is never cut to fit a line: the strip scrolls. Only a text
    // far past what any notice of ours holds is cut (with an ellipsis)
    // before it reaches a label; the log keeps it whole.
    static constexpr size_t kMaxTextBytes = 16 * 1024;

  private:
    mutable std::mutex mutex_;
    // A post's signal reaches the main loop later: one for an instance
    // gone by then is dropped.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    struct Waiting {
        std::string posted;
        std::string shown;
    };
    std::vector<Waiting> waiting_;
    sigc::signal<void()> posted_;
};

} // namespace vantorel
