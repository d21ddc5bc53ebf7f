// Turns a decoded skin package into the resolved theme of one mode. Never
// fails: every unusable value falls back to the built-in theme's.
#pragma once

#include "core/Color.h"
#include "core/skins/ResolvedSkin.h"
#include "core/skins/SkinDefinition.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

class SkinResolver {
  public:
    // Starts from the built-in theme of the mode and overrides what the skin
    // gives. Without a skin the folder is ignored; chrome needs the folder.
    static ResolvedSkin resolve(const std::optional<SkinDefinition>& skin, bool isDark,
                                const std::optional<std::string>& skinDirectory);

    // Interface and session colours: "rgba(...)" or a hex text whose low 24
    // bits are read (always opaque).
    static RGBA parseColor(std::string_view text);
    // Terminal and glow colours: as parseColor, but eight hex characters are
    // read as RRGGBBAA. A malformed "rgba(" text is opaque white.
    static RGBA parseNSColor(std::string_view text);

    // The seventeen colour strings that apply in the mode.
    static SkinColorPalette colorPalette(const std::optional<SkinColors>& colors, bool isDark);
    // A relative path inside the skin folder, or absent when empty or refused.
    static std::optional<std::string> validateAssetPath(const std::optional<std::string>& path);

    // The images decoded during one resolution: each distinct file is decoded
    // once, however many slots name it, and all of them together stay within
    // a pixel budget, so one skin cannot make start-up decode gigabytes.
    class ImageCache {
      public:
        explicit ImageCache(uint64_t pixelBudget = kMaxChromePixelsPerSkin)
            : remainingPixels_(pixelBudget) {}
        // The decoded image of a resolved file path; null when it cannot be
        // decoded or no longer fits the budget.
        std::shared_ptr<const ChromeImage> load(const std::string& realFile);

      private:
        std::map<std::string, std::shared_ptr<const ChromeImage>> images_;
        uint64_t remainingPixels_;
    };

    // The resolved path of an asset's image inside the skin folder, when it
    // names a plain file of bounded size that does not lead out of it.
    static std::optional<std::string> chromeFile(const std::optional<SkinChromeAsset>& asset,
                                                 const std::string& folder);
    // Pixels a resolution of the skin in the mode would decode: its chrome
    // images that no resolved skin holds decoded yet, by their headers.
    static uint64_t pixelsToDecode(const std::optional<SkinDefinition>& skin, bool isDark,
                                   const std::optional<std::string>& skinDirectory);

    // Without a cache the asset has a budget of its own.
    static std::optional<ResolvedChromeAsset>
    loadChromeAsset(const std::optional<SkinChromeAsset>& asset, const std::string& folder,
                    ImageCache* cache = nullptr);
    // Absent when no slot loads.
    static std::optional<ResolvedChrome> resolveChrome(const ChromeSlots& slots,
                                                       const std::string& folder);
    // The slots drawn in the mode: chrome is drawn only in the mode it was
    // made for. A two-palette skin's chrome is its dark palette's unless the
    // skin places chrome under "light"; a single-palette skin's serves both
    // modes unless it gives light chrome. Null: no chrome in this mode.
    static const ChromeSlots* chromeForMode(const SkinDefinition& skin, bool isDark);

    static constexpr size_t kMaxChromeImageBytes = 4'194'304;
    // What pixelsToDecode reads of each file for its header.
    static constexpr size_t kHeaderBytes = 65'536;
    static constexpr uint32_t kMaxChromeImagePixels = 4096;
    // Decoded pixels of all chrome images of one skin together: the area of
    // one image of the largest size (64 MiB of RGBA).
    static constexpr uint64_t kMaxChromePixelsPerSkin =
        uint64_t{kMaxChromeImagePixels} * kMaxChromeImagePixels;
    static constexpr size_t kMaxSessionColors = 50;
    static constexpr double kDefaultScanlineOpacity = 0.06;
    static constexpr double kDefaultBackgroundOpacity = 0.08;
    static constexpr const char* kDefaultBlendMode = "overlay";
    // Font sizes outside this range are treated as not given, so the
    // configured size applies instead of an unreadable or gigantic font.
    static constexpr double kMinFontSize = 4;
    static constexpr double kMaxFontSize = 144;
};

} // namespace vantorel
