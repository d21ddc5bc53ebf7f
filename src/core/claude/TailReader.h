// Follows one growing file: each poll hands over the complete lines appended
// since the last one. A size check comes first, so a quiet poll costs one
// stat(); only regular files are opened (a FIFO must never block the
// worker); no handle stays open; memory stays bounded by the read chunk and
// the longest line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

class TailReader {
  public:
    enum class Outcome { Unreadable, Unchanged, Read };
    // What happens when the file turns out shorter than what was read.
    enum class OnShrink {
        WaitForGrowth, // read again only once it grows past the old offset
        ContinueAtSize // the current size becomes the offset
    };
    // Called for every complete line (never empty, without its line feed).
    // At least kPadding bytes after the line are readable, as simdjson needs.
    using LineHandler = std::function<void(std::string_view line, size_t capacity)>;
    // Decides whether an unterminated last line is already complete (for
    // JSON Lines: a whole object); such a line is handed over at once.
    using TailCheck = std::function<bool(std::string_view line, size_t capacity)>;

    static constexpr size_t kPadding = 64;
    static constexpr size_t kChunkBytes = size_t{4} << 20;
    // A line longer than this is skipped rather than held.
    static constexpr size_t kMaxLineBytes = size_t{64} << 20;

    TailReader(std::string path, OnShrink onShrink) : path_(std::move(path)), onShrink_(onShrink) {}

    Outcome poll(const LineHandler& onLine, const TailCheck& tailIsComplete = {});

    const std::string& path() const { return path_; }
    uint64_t offset() const { return offset_; }

  private:
    void deliver(const char* data, size_t size, const LineHandler& onLine);

    std::string path_;
    OnShrink onShrink_;
    uint64_t offset_ = 0;
    // The unterminated end of the last read, kept for the next poll.
    std::string carry_;
    bool carryDelivered_ = false;
    bool skippingLongLine_ = false;
    std::vector<char> buffer_;
};

} // namespace vantorel
