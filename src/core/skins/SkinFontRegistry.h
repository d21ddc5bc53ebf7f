// Makes a skin's font files available to this process only, through
// fontconfig application fonts, and tells Pango so the interface sees them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class SkinFontRegistry {
  public:
    // Registers the "ttf", "otf" and "woff" files (any letter case) at the top
    // level of the folder: plain files of at most kMaxFontFileBytes, no links.
    // Returns the files registered (a file already registered is skipped),
    // or nothing when the folder cannot be listed.
    static std::optional<std::vector<std::string>> registerFonts(const std::string& folder);

    // Drops every registration. Fontconfig can only clear application fonts
    // together; this process adds no others.
    static void unregisterAll();

    // The family of a font known to fontconfig (system or registered) by its
    // family, full or PostScript name; absent when none matches.
    static std::optional<std::string> familyForName(const std::string& name);
    static bool fontExists(const std::string& name) { return familyForName(name).has_value(); }

    static constexpr size_t kMaxFontFileBytes = 2'097'152;
};

} // namespace vantorel
