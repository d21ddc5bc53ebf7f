// Small skin packages and PNG images written on the fly for skin tests.
#pragma once

#include "core/skins/SkinFontRegistry.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace vantorel::test {

// The smallest valid "skin.json" object for an id and a name.
nlohmann::json minimalSkin(const std::string& id, const std::string& name = "");

// Writes <folder>/<subfolder>/skin.json.
void writeSkin(const std::string& folder, const std::string& subfolder, const nlohmann::json& skin);

// A solid PNG of the given size (through cairo, RGBA).
void writePng(const std::string& path, int width, int height, unsigned rgba = 0x336699ff);

// A PNG of a few dozen bytes whose header declares the given size and which
// holds no pixel data.
void writePngHeaderOnly(const std::string& path, uint32_t width, uint32_t height);

std::string sourceSkinsDirectory();

// Fontconfig keeps a skin's fonts registered for the whole process, and a
// manager lists only the files it registered itself: a test that activates
// skins with fonts holds one of these, so it starts with none registered by
// an earlier test and leaves none to a later one.
class FontsUnregistered {
  public:
    FontsUnregistered() { SkinFontRegistry::unregisterAll(); }
    ~FontsUnregistered() { SkinFontRegistry::unregisterAll(); }
    FontsUnregistered(const FontsUnregistered&) = delete;
    FontsUnregistered& operator=(const FontsUnregistered&) = delete;
};

} // namespace vantorel::test
