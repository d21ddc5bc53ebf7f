// Measures resolving a skin whose chrome is one 4096 by 4096 PNG named by
// all eleven slots (the shared image is decoded once), and one naming eleven
// distinct copies of it (the skin's pixel budget admits the first only):
// time per resolution and the process's peak memory.
#include "core/skins/SkinResolver.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vantorel;

namespace {

constexpr int kSide = 4096;
constexpr int kRuns = 3;

long peakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void writeImage(const std::string& path) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide);
    gdk_pixbuf_fill(pixbuf, 0x203040ff);
    gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
}

void measure(const char* what, const SkinDefinition& skin, const std::string& folder) {
    const auto start = Clock::now();
    size_t slots = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto resolved = SkinResolver::resolve(skin, true, folder);
        slots = 0;
        if (resolved.chrome)
            for (const auto& slot : resolved.chrome->slots)
                slots += slot.has_value();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kRuns;
    std::printf("%-34s %8.1f ms per resolution, %2zu slots loaded, peak %ld MB\n", what, ms, slots,
                peakKilobytes() / 1024);
}

} // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / "vantorel-skin-chrome-bench";
    fs::create_directories(folder);
    writeImage((folder / "bomb.png").string());
    std::printf("image: %ju bytes on disk\n",
                static_cast<uintmax_t>(fs::file_size(folder / "bomb.png")));

    SkinDefinition shared{.id = "bomb", .name = "Bomb", .version = "1"};
    shared.chrome = SkinChrome{};
    for (auto& slot : shared.chrome->slots)
        slot = SkinChromeAsset{.image = "bomb.png"};
    measure("one file named by 11 slots", shared, folder.string());

    SkinDefinition copies = shared;
    for (size_t i = 0; i < kChromeSlotCount; ++i) {
        const std::string name = "copy" + std::to_string(i) + ".png";
        fs::copy_file(folder / "bomb.png", folder / name, fs::copy_options::overwrite_existing);
        copies.chrome->slots[i] = SkinChromeAsset{.image = name};
    }
    measure("11 distinct copies", copies, folder.string());
    fs::remove_all(folder);
    return 0;
}
