// A program on a pseudo-terminal behind the core's terminal view: what the
// core types reaches the program byte for byte, as from the terminal tab,
// and what the program draws is kept for the test to read.
#pragma once

#include "core/TerminalView.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantorel::test {

class PtyTerminal : public TerminalView {
  public:
    PtyTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& cwd);
    ~PtyTerminal() override;
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    void focus() override {}
    void sendText(std::string_view text) override;

    bool started() const { return pid_ > 0; }
    // How much the program has drawn so far, to read only what comes after.
    size_t mark() const;
    // What the program drew since `from`, without escape sequences and
    // blanks (a program may draw a blank as a cursor move).
    std::string screenText(size_t from = 0) const;
    // Waits (up to `limit`) until what was drawn since `from` holds `text`,
    // blanks aside.
    bool waitForText(const std::string& text, std::chrono::seconds limit, size_t from = 0) const;
    // Waits (up to `limit`) until what the program draws stays the same for
    // a moment: a loaded machine may still be starting it after a first paint.
    void waitUntilSettled(std::chrono::seconds limit) const;
    // Waits (up to `limit`) for the program to end by itself; true with its
    // exit status when it did.
    bool waitForExit(std::chrono::seconds limit, int& status);

  private:
    void pump();

    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::string output_;
    std::thread reader_;
};

} // namespace vantorel::test
