// Incremental, non-blocking reading of appended lines.
#include "core/claude/TailReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantorel {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

TailReader::Outcome TailReader::poll(const LineHandler& onLine, const TailCheck& tailIsComplete) {
    struct stat st;
    found_ = ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!found_)
        return Outcome::Unreadable;
    modified_ = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) +
            std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    uint64_t size = static_cast<uint64_t>(st.st_size);
    const bool sameFile = inode_ == 0 || (st.st_dev == device_ && st.st_ino == inode_);
    // A file deleted and written again may get the old inode number back:
    // a changed time stamp is worth a look at its first bytes.
    if (sameFile && size == offset_ && st.st_mtim.tv_sec == seenMtime_.tv_sec &&
        st.st_mtim.tv_nsec == seenMtime_.tv_nsec) {
        if (quietTailIsComplete_ && !carry_.empty() && !carryDelivered_) {
            deliverCarry(onLine, [](std::string_view, size_t) { return true; });
            releaseLongLineRoom();
            return Outcome::Read;
        }
        return Outcome::Unchanged;
    }

    Fd file;
    file.fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0)
        return Outcome::Unreadable;
    // The name may have been swapped for something else since stat().
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Outcome::Unreadable;
    size = static_cast<uint64_t>(st.st_size);
    // Truncated and rewritten, or deleted and created again: whatever was
    // read belongs to another file; this one starts at its first byte.
    if ((inode_ != 0 && (st.st_dev != device_ || st.st_ino != inode_)) || size < offset_ ||
        !sameAsRead(file.fd))
        restart();
    device_ = static_cast<uint64_t>(st.st_dev);
    inode_ = static_cast<uint64_t>(st.st_ino);
    seenMtime_ = st.st_mtim;
    if (size <= offset_)
        return Outcome::Unchanged;

    while (offset_ < size) {
        size_t kept = carry_.size();
        // A line longer than a chunk is read on in steps as long as what is
        // held of it, so carrying it costs the copies of a doubling buffer.
        size_t want =
            static_cast<size_t>(std::min<uint64_t>(size - offset_, std::max(kChunkBytes, kept)));
        buffer_.resize(kept + want + kPadding);
        if (kept)
            std::memcpy(buffer_.data(), carry_.data(), kept);
        ssize_t got;
        do {
            got = ::pread(file.fd, buffer_.data() + kept, want, static_cast<off_t>(offset_));
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            break;
        const char* fresh = buffer_.data() + kept;
        const size_t count = static_cast<size_t>(got);
        if (offset_ < kHeadBytes && head_.size() == offset_)
            head_.append(fresh, std::min(count, kHeadBytes - head_.size()));
        if (count >= kSeenBytes) {
            seen_.assign(fresh + count - kSeenBytes, kSeenBytes);
        } else {
            seen_.append(fresh, count);
            if (seen_.size() > kSeenBytes)
                seen_.erase(0, seen_.size() - kSeenBytes);
        }
        offset_ += static_cast<uint64_t>(got);
        carry_.clear();
        deliver(buffer_.data(), kept + static_cast<size_t>(got), onLine);
    }

    // An unterminated last line: hand it over when it is already whole,
    // else keep it until its line feed arrives.
    if (!carry_.empty() && !carryDelivered_ && tailIsComplete)
        deliverCarry(onLine, tailIsComplete);
    releaseLongLineRoom();
    return Outcome::Read;
}

void TailReader::releaseLongLineRoom() {
    // Only a fresh object gives the memory back: clear() and resize() keep
    // it, and shrink_to_fit is a mere request.
    if (buffer_.capacity() > kKeptBufferBytes)
        std::vector<char>().swap(buffer_);
    // An unended line still being written keeps what it needs.
    if (carry_.capacity() > kKeptBufferBytes && carry_.capacity() > 2 * carry_.size())
        std::string(carry_).swap(carry_);
}

void TailReader::deliverCarry(const LineHandler& onLine, const TailCheck& tailIsComplete) {
    buffer_.assign(carry_.begin(), carry_.end());
    buffer_.resize(carry_.size() + kPadding);
    std::string_view line(buffer_.data(), carry_.size());
    if (tailIsComplete(line, buffer_.size())) {
        onLine(line, buffer_.size());
        carryDelivered_ = true;
    }
}

bool TailReader::sameAsRead(int fd) {
    return holdsAt(fd, head_, 0) && holdsAt(fd, seen_, offset_ - seen_.size());
}

bool TailReader::holdsAt(int fd, const std::string& bytes, uint64_t at) {
    if (bytes.empty())
        return true;
    char now[std::max(kHeadBytes, kSeenBytes)];
    ssize_t got;
    do {
        got = ::pread(fd, now, bytes.size(), static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(bytes.size()) &&
           std::memcmp(now, bytes.data(), bytes.size()) == 0;
}

void TailReader::restart() {
    head_.clear();
    seen_.clear();
    offset_ = 0;
    carry_.clear();
    carryDelivered_ = false;
    skippingLongLine_ = false;
    releaseLongLineRoom();
    if (onRestart_)
        onRestart_();
}

void TailReader::deliver(const char* data, size_t size, const LineHandler& onLine) {
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        const char* nl =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!nl) {
            if (skippingLongLine_)
                return;
            size_t rest = static_cast<size_t>(end - p);
            if (rest > kMaxLineBytes) {
                skippingLongLine_ = true;
                carryDelivered_ = false;
                std::string().swap(carry_);
                return;
            }
            carry_.assign(p, rest);
            return;
        }
        size_t len = static_cast<size_t>(nl - p);
        if (skippingLongLine_) {
            skippingLongLine_ = false;
        } else if (carryDelivered_) {
            // The line handed over early has got its line feed. Anything
            // written after it on the same line cannot be a record of its own.
            carryDelivered_ = false;
        } else if (len > kMaxLineBytes) {
            // Read whole in one step, it is still over the limit: passed
            // over as if it had been met while still unended.
        } else if (len > 0) {
            onLine(std::string_view(p, len), static_cast<size_t>(end - p) + kPadding);
        }
        p = nl + 1;
    }
}

} // namespace vantorel
