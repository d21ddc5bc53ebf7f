// Pseudo-terminal plumbing for peer tests.
#include "support/PtyTerminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <regex>

namespace vantorel::test {

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& cwd) {
    // a and e point into the callers' strings, and each list ends with nullptr as execve requires.
    std::vector<char*> a, e;
    for (const auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    for (const auto& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    e.push_back(nullptr);
    // 40 rows by 120 columns, so programs lay out their output for that size.
    struct winsize size = {40, 120, 0, 0};
    // forkpty returns 0 in the child, the child's pid in the parent, and -1 on failure; master_
    // receives the terminal's controlling side.
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        // execve does not search PATH, so argv[0] must be a path; a failed chdir or execve ends
        // the child with status 127.
        if (::chdir(cwd.c_str()) == 0)
            ::execve(a[0], a.data(), e.data());
        ::_exit(127);
    }
    if (pid_ > 0)
        reader_ = std::thread([this] { pump(); });
}

PtyTerminal::~PtyTerminal() {
    // Kills and reaps the child unless waitForExit already reaped it, so no zombie is left behind.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // pump checks stop_ after each 50 ms poll, so the join returns shortly after this.
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    if (master_ >= 0)
        ::close(master_);
}

// Reads all the program writes, so it never blocks on a full terminal.
void PtyTerminal::pump() {
    char buffer[65536];
    while (!stop_) {
        struct pollfd p = {master_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file, or any error other than EINTR, ends the reader thread.
        if (got <= 0)
            return;
        std::lock_guard guard(lock_);
        output_.append(buffer, static_cast<size_t>(got));
    }
}

void PtyTerminal::sendText(std::string_view text) {
    while (!text.empty()) {
        // After a partial write the remainder is sent again; any error other than EINTR drops the
        // rest silently.
        ssize_t put = ::write(master_, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(put));
    }
}

size_t PtyTerminal::mark() const {
    std::lock_guard guard(lock_);
    return output_.size();
}

std::string PtyTerminal::screenText(size_t from) const {
    std::string raw;
    {
        std::lock_guard guard(lock_);
        // A `from` past the end is clamped, giving empty text.
        raw = output_.substr(std::min(from, output_.size()));
    }
    // Removes CSI sequences, OSC strings ended by BEL or ESC backslash, and any other ESC plus one
    // character.
    static const std::regex escapes("\x1b(\\[[0-9;?<>=]*[ -/]*[@-~]|\\][^\x07\x1b]*(\x07|\x1b\\\\)|.)");
    std::string text = std::regex_replace(raw, escapes, "");
    std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    return text;
}

bool PtyTerminal::waitForText(const std::string& text, std::chrono::seconds limit,
                              size_t from) const {
    std::string wanted = text;
    // The wanted text is stripped of blanks the same way, so "Hello world" matches a drawn
    // "Helloworld".
    std::erase_if(wanted, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (screenText(from).find(wanted) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void PtyTerminal::waitUntilSettled(std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Starting from npos forces at least two samples 500 ms apart; when the deadline passes first,
    // it returns without saying so.
    size_t last = std::string::npos;
    while (std::chrono::steady_clock::now() < deadline) {
        const size_t now = mark();
        if (now == last)
            return;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

bool PtyTerminal::waitForExit(std::chrono::seconds limit, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reaped_) {
        // WNOHANG only polls; status is written only when the child is reaped here, and a later
        // call returns true without touching it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace vantorel::test
