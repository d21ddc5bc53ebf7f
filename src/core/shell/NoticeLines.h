// The lines the window's notice strip holds: each text once, with how many
// times it came, newest last. A text that comes again is news again: its
// line moves to the end with its count raised, rather than a second line.
// Bounded: past kMaxLines the oldest line goes (every notice is in the log).
#pragma once

#include <sigc++/signal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantorel {

class NoticeLines {
  public:
    struct Line {
        uint64_t id = 0;
        std::string text;
        int count = 1;
    };

    // A new text makes a new line at the end; a text held already raises
    // that line's count and moves it to the end.
    void add(const std::string& text);
    void clear();

    // Oldest first.
    const std::vector<Line>& lines() const { return lines_; }

    // The new line, now the last.
    sigc::signal<void(const Line&)>& signalAdded() { return added_; }
    // The line, its count raised, now the last.
    sigc::signal<void(const Line&)>& signalRepeated() { return repeated_; }
    // The oldest line, dropped past the bound.
    sigc::signal<void(uint64_t)>& signalRemoved() { return removed_; }
    // Every line gone at once; not emitted when there were none.
    sigc::signal<void()>& signalCleared() { return cleared_; }

    static constexpr size_t kMaxLines = 50;

  private:
    std::vector<Line> lines_;
    uint64_t nextId_ = 1;
    sigc::signal<void(const Line&)> added_;
    sigc::signal<void(const Line&)> repeated_;
    sigc::signal<void(uint64_t)> removed_;
    sigc::signal<void()> cleared_;
};

} // namespace vantorel
