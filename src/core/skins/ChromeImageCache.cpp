// The process-wide table of decoded chrome images.
#include "core/skins/ChromeImageCache.h"

#include <sys/stat.h>

namespace vantorel {

// stat follows symbolic links, so the stamp describes the file that is finally reached. Times are
// folded into nanoseconds: 2 seconds and 5 nanoseconds give 2000000005.
std::optional<ChromeImageCache::Stamp> ChromeImageCache::stampOf(const std::string& realFile) {
    struct stat st {};
    if (::stat(realFile.c_str(), &st) != 0)
        return std::nullopt;
    return Stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                 static_cast<int64_t>(st.st_size),
                 static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                 static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

ChromeImageCache& ChromeImageCache::shared() {
    // Never destroyed: a decode on a worker thread may still finish while
    // the process exits.
    static auto* cache = new ChromeImageCache;
    return *cache;
}

std::shared_ptr<const ChromeImage> ChromeImageCache::find(const std::string& realFile,
                                                          const Stamp& stamp) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(realFile);
    // A changed stamp means another version is on disk, so the image of the old version is never
    // handed out.
    if (it == entries_.end() || !(it->second.stamp == stamp))
        return nullptr;
    // When every holder has released the image, the lock yields null, the same answer as a miss.
    return it->second.image.lock();
}

void ChromeImageCache::store(const std::string& realFile, const Stamp& stamp,
                             const std::shared_ptr<const ChromeImage>& image) {
    std::lock_guard lock(mutex_);
    // Each store first drops entries whose image has expired. The table then holds at most the
    // images still alive plus the one being stored.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.image.expired() ? entries_.erase(it) : std::next(it);
    // Replaces any earlier entry for the path, whatever its stamp.
    entries_[realFile] = Entry{stamp, image};
}

bool ChromeImageCache::isRefused(const std::string& realFile, const Stamp& stamp) {
    std::lock_guard lock(mutex_);
    const auto it = refusals_.find(realFile);
    return it != refusals_.end() && it->second == stamp;
}

bool ChromeImageCache::storeRefusal(const std::string& realFile, const Stamp& stamp) {
    std::lock_guard lock(mutex_);
    // There are three outcomes. A new path is added (true). The same stamp again is left alone
    // (false). A different stamp replaces the remembered one (true), so only the latest refused
    // version counts.
    auto [it, added] = refusals_.try_emplace(realFile, stamp);
    if (!added && it->second == stamp)
        return false;
    it->second = stamp;
    return true;
}

} // namespace vantorel
