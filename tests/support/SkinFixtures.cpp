// Skin fixtures: packages and images for resolver and manager tests.
#include "support/SkinFixtures.h"

#include "support/TempHome.h"

#include <cairo.h>

#include <filesystem>
#include <stdexcept>

namespace vantorel::test {

// Falls back to the id when no name is given, so minimalSkin("dark") gives
// {"id":"dark","name":"dark","version":"1"}.
nlohmann::json minimalSkin(const std::string& id, const std::string& name) {
    return {{"id", id}, {"name", name.empty() ? id : name}, {"version", "1"}};
}

void writeSkin(const std::string& folder, const std::string& subfolder,
               const nlohmann::json& skin) {
    writeFile(folder + "/" + subfolder + "/skin.json", skin.dump());
}

// Throws std::runtime_error only when cairo cannot write the PNG; a failure to create the parent
// folders throws from std::filesystem instead.
void writePng(const std::string& path, int width, int height, unsigned rgba) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // SOURCE replaces the surface's pixels instead of blending onto its transparent start, so a
    // translucent colour is stored with its own alpha.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The colour is packed as 0xRRGGBBAA: the default 0x336699ff gives red 0.2, green 0.4, blue
    // 0.6 and alpha 1.
    cairo_set_source_rgba(cr, ((rgba >> 24) & 0xff) / 255.0, ((rgba >> 16) & 0xff) / 255.0,
                          ((rgba >> 8) & 0xff) / 255.0, (rgba & 0xff) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const auto status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

namespace {

// The CRC-32 that PNG chunks carry, computed bit by bit over every byte, starting from all ones
// and inverted at the end.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The length field counts only the data, while the CRC covers the type and the data together; a
// decoder rejects a chunk where either is wrong.
void appendChunk(std::string& out, const std::string& type, const std::string& data) {
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    appendBigEndian(out, crc32(body));
}

} // namespace

void writePngHeaderOnly(const std::string& path, uint32_t width, uint32_t height) {
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // 8-bit RGBA, deflate, adaptive filters, no interlace.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    // An empty deflate stream: decoders read the header when the image data
    // begins, and find no pixels in it.
    appendChunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    appendChunk(png, "IEND", "");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, png);
}

std::string sourceSkinsDirectory() {
    return std::string(VANTOREL_SOURCE_DIR) + "/resources/skins";
}

} // namespace vantorel::test
