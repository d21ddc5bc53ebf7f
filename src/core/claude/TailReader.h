// Follows one growing file: each poll hands over the complete lines appended
// since the last one. A size check comes first, so a quiet poll costs one
// stat(); only regular files are opened (a FIFO must never block the
// worker); no handle stays open; memory stays bounded by the read chunk and
// the longest line. A file replaced under the same name (another inode,
// shorter than what was read, or other bytes where the last read ended) is
// a new file and is read from its start.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

class TailReader {
  public:
    enum class Outcome { Unreadable, Unchanged, Read };
    // Called for every complete line (never empty, without its line feed).
    // At least kPadding bytes after the line are readable, as simdjson needs.
    using LineHandler = std::function<void(std::string_view line, size_t capacity)>;
    // Decides whether an unterminated last line is already complete (for
    // JSON Lines: a whole object); such a line is handed over at once.
    using TailCheck = std::function<bool(std::string_view line, size_t capacity)>;

    static constexpr size_t kPadding = 64;
    static constexpr size_t kHeadBytes = 64;
    // How much of what was read last, just before the offset, is compared
    // with the file at each change.
    static constexpr size_t kSeenBytes = 4096;
    // Small enough that a chunk is still in the core's cache when the lines
    // are split and parsed after the read: 4 MB chunks made a fresh attach
    // of a 100 MB transcript about a fifth slower.
    static constexpr size_t kChunkBytes = size_t{256} << 10;
    // A line longer than this is skipped rather than held.
    static constexpr size_t kMaxLineBytes = size_t{64} << 20;
    // Room kept between polls; what a long line made the buffers grow
    // beyond it is given back once that line has been handed over or skipped.
    static constexpr size_t kKeptBufferBytes = 2 * kChunkBytes;

    explicit TailReader(std::string path) : path_(std::move(path)) {}

    Outcome poll(const LineHandler& onLine, const TailCheck& tailIsComplete = {});

    // Called before the first line of a replacement file is handed over, so
    // the owner can forget what it built from the old one.
    void setOnRestart(std::function<void()> onRestart) { onRestart_ = std::move(onRestart); }
    // An unterminated last line that stayed unchanged for a whole poll is
    // taken as complete (for logs whose writer may never end the line).
    void setQuietTailIsComplete(bool on) { quietTailIsComplete_ = on; }

    const std::string& path() const { return path_; }
    uint64_t offset() const { return offset_; }
    // The file's modification time at the last poll that found it.
    std::chrono::system_clock::time_point lastModified() const { return modified_; }
    // Whether the last poll found a regular file at the path.
    bool found() const { return found_; }
    // The room the reader's buffers hold between polls.
    size_t heldBytes() const { return buffer_.capacity() + carry_.capacity(); }

  private:
    void deliver(const char* data, size_t size, const LineHandler& onLine);
    void deliverCarry(const LineHandler& onLine, const TailCheck& tailIsComplete);
    void restart();
    void releaseLongLineRoom();
    // Whether the file still holds the bytes read from it at its start and
    // just before the offset.
    bool sameAsRead(int fd);
    bool holdsAt(int fd, const std::string& bytes, uint64_t at);

    std::string path_;
    std::function<void()> onRestart_;
    bool quietTailIsComplete_ = false;
    uint64_t offset_ = 0;
    // Identity of the file read so far; 0 before the first read.
    uint64_t device_ = 0, inode_ = 0;
    std::chrono::system_clock::time_point modified_{};
    bool found_ = false;
    struct timespec seenMtime_ {};
    // The first bytes of the file, and the last ones read before the offset:
    // a file truncated and written again past the old size between two
    // polls shows only by changed bytes. Files of one writer often share
    // their first bytes, so the start alone does not tell them apart.
    std::string head_;
    std::string seen_;
    // The unterminated end of the last read, kept for the next poll.
    std::string carry_;
    bool carryDelivered_ = false;
    bool skippingLongLine_ = false;
    std::vector<char> buffer_;
};

} // namespace vantorel
