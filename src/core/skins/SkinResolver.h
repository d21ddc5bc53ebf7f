// Turns a decoded skin package into the resolved theme of one mode. Never
// fails: every unusable value falls back to the built-in theme's.
#pragma once

#include "core/Color.h"
#include "core/skins/ResolvedSkin.h"
#include "core/skins/SkinDefinition.h"

#include <cstddef>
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
    static std::optional<ResolvedChromeAsset>
    loadChromeAsset(const std::optional<SkinChromeAsset>& asset, const std::string& folder);
    // Absent when no slot loads.
    static std::optional<ResolvedChrome> resolveChrome(const SkinChrome& chrome,
                                                       const std::string& folder);

    static constexpr size_t kMaxChromeImageBytes = 4'194'304;
    static constexpr uint32_t kMaxChromeImagePixels = 4096;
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
