// Incremental, non-blocking reading of appended lines.
#include "core/claude/TailReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Outcome::Unreadable;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size == offset_)
        return Outcome::Unchanged;
    if (size < offset_) {
        // Rewritten or truncated: what we held of an unfinished line is stale.
        carry_.clear();
        carryDelivered_ = false;
        skippingLongLine_ = false;
        if (onShrink_ == OnShrink::ContinueAtSize)
            offset_ = size;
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
    if (size <= offset_)
        return Outcome::Unchanged;

    while (offset_ < size) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(size - offset_, kChunkBytes));
        size_t kept = carry_.size();
        buffer_.resize(kept + want + kPadding);
        if (kept)
            std::memcpy(buffer_.data(), carry_.data(), kept);
        ssize_t got;
        do {
            got = ::pread(file.fd, buffer_.data() + kept, want, static_cast<off_t>(offset_));
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            break;
        offset_ += static_cast<uint64_t>(got);
        carry_.clear();
        deliver(buffer_.data(), kept + static_cast<size_t>(got), onLine);
    }

    // An unterminated last line: hand it over when it is already whole,
    // else keep it until its line feed arrives.
    if (!carry_.empty() && !carryDelivered_ && tailIsComplete) {
        buffer_.assign(carry_.begin(), carry_.end());
        buffer_.resize(carry_.size() + kPadding);
        std::string_view line(buffer_.data(), carry_.size());
        if (tailIsComplete(line, buffer_.size())) {
            onLine(line, buffer_.size());
            carryDelivered_ = true;
        }
    }
    return Outcome::Read;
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
        } else if (len > 0) {
            onLine(std::string_view(p, len), static_cast<size_t>(end - p) + kPadding);
        }
        p = nl + 1;
    }
}

} // namespace vantorel
