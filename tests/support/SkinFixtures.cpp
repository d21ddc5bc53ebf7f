// Skin fixtures: packages and images for resolver and manager tests.
#include "support/SkinFixtures.h"

#include "support/TempHome.h"

#include <cairo.h>

#include <filesystem>
#include <stdexcept>

namespace vantorel::test {

nlohmann::json minimalSkin(const std::string& id, const std::string& name) {
    return {{"id", id}, {"name", name.empty() ? id : name}, {"version", "1"}};
}

void writeSkin(const std::string& folder, const std::string& subfolder,
               const nlohmann::json& skin) {
    writeFile(folder + "/" + subfolder + "/skin.json", skin.dump());
}

void writePng(const std::string& path, int width, int height, unsigned rgba) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((rgba >> 24) & 0xff) / 255.0, ((rgba >> 16) & 0xff) / 255.0,
                          ((rgba >> 8) & 0xff) / 255.0, (rgba & 0xff) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const auto status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

std::string sourceSkinsDirectory() {
    return std::string(VANTOREL_SOURCE_DIR) + "/resources/skins";
}

} // namespace vantorel::test
