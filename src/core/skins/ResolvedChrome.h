// Loaded nine-slice chrome images of a resolved skin, as plain image data.
#pragma once

#include "core/skins/ChromeImage.h"
#include "core/skins/SkinDefinition.h"

#include <array>
#include <memory>
#include <optional>

namespace vantorel {

// Border bands in points (CSS pixels) that nine-slice drawing keeps unscaled.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct ResolvedChromeAsset {
    // Shared and never changed after loading, so copying a skin stays cheap.
    std::shared_ptr<const ChromeImage> image;
    EdgeInsets capInsets;
    double cornerRadius = 0;
    std::optional<double> height;
    bool tiling = false;

    friend bool operator==(const ResolvedChromeAsset& a, const ResolvedChromeAsset& b) {
        const bool sameImage = a.image == b.image || (a.image && b.image && *a.image == *b.image);
        return sameImage && a.capInsets == b.capInsets && a.cornerRadius == b.cornerRadius &&
               a.height == b.height && a.tiling == b.tiling;
    }
};

// Exists only when at least one slot holds an image.
struct ResolvedChrome {
    std::array<std::optional<ResolvedChromeAsset>, kChromeSlotCount> slots;

    std::optional<ResolvedChromeAsset>& operator[](ChromeSlot s) {
        return slots[static_cast<size_t>(s)];
    }
    const std::optional<ResolvedChromeAsset>& operator[](ChromeSlot s) const {
        return slots[static_cast<size_t>(s)];
    }
    friend bool operator==(const ResolvedChrome&, const ResolvedChrome&) = default;
};

} // namespace vantorel
