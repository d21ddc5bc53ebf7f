// Decoded chrome images shared by every skin resolution of the process: a
// file is decoded once while any resolved skin still holds its pixels, so a
// mode switch of a skin whose chrome serves both modes, or a second
// resolution of the same skin, decodes nothing. A file that could not be
// read or decoded is remembered as refused, so no resolution tries it again.
// Keyed by the resolved path and the file's identity on disk, so a replaced
// file is decoded afresh. Safe to use from any thread.
#pragma once

#include "core/skins/ChromeImage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vantorel {

class ChromeImageCache {
  public:
    // What tells two versions of a file apart without reading it.
    struct Stamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNanoseconds = 0;
        // A change of permissions alone changes this too.
        int64_t changedNanoseconds = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    // Absent when the file cannot be examined.
    static std::optional<Stamp> stampOf(const std::string& realFile);

    static ChromeImageCache& shared();

    // The image decoded from this version of the file, while someone holds it.
    std::shared_ptr<const ChromeImage> find(const std::string& realFile, const Stamp& stamp);
    void store(const std::string& realFile, const Stamp& stamp,
               const std::shared_ptr<const ChromeImage>& image);

    // This version of the file was refused.
    bool isRefused(const std::string& realFile, const Stamp& stamp);
    // Remembers a refusal; false when it was known already.
    bool storeRefusal(const std::string& realFile, const Stamp& stamp);

  private:
    ChromeImageCache() = default;

    struct Entry {
        Stamp stamp;
        std::weak_ptr<const ChromeImage> image;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    // One version a file: a replaced file is tried again.
    std::map<std::string, Stamp> refusals_;
};

} // namespace vantorel
