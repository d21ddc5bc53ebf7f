// Measures resolving a skin whose chrome is one 4096 by 4096 PNG named by
// all eleven slots (the shared image is decoded once), and one naming eleven
// distinct copies of it (the skin's pixel budget admits the first only):
// time per resolution and the process's peak memory. Then a skin switch to
// that skin as the window makes it: how long the main thread is held by the
// call, by the longest turn of the main loop until the switch has landed,
// and by a mode switch afterwards, whose chrome is decoded already.
#include "core/skins/SkinManager.h"
#include "core/skins/SkinResolver.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <algorithm>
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

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void measureSwitch(const fs::path& folder) {
    const fs::path home = folder / "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    const fs::path skins = folder / "skins";
    fs::create_directories(skins / "bomb");
    fs::copy_file(folder / "bomb.png", skins / "bomb" / "bomb.png");
    std::ofstream(skins / "bomb" / "skin.json")
        << R"({"id":"bomb","name":"Bomb","version":"1","colors":{"mode":"single"},)"
           R"("chrome":{"panel":{"image":"bomb.png"},"button":{"image":"bomb.png"}}})";

    SkinManager manager;
    manager.setApplicationSkinsDirectory(skins.string());
    manager.discoverSkins();
    const auto start = Clock::now();
    manager.setActiveSkinID("bomb");
    const double call = msSince(start);
    double longest = 0;
    while (manager.isSwitchPending()) {
        const auto turn = Clock::now();
        g_main_context_iteration(nullptr, false);
        longest = std::max(longest, msSince(turn));
        g_usleep(1000);
    }
    const double landed = msSince(start);
    const auto toggle = Clock::now();
    manager.toggle();
    const double toggleMs = msSince(toggle);
    std::printf("switch to the skin: call %.1f ms, longest main-loop turn %.1f ms, landed after "
                "%.1f ms; then a mode switch %.1f ms (%s)\n",
                call, longest, landed, toggleMs,
                manager.currentSkin().chrome ? "chrome kept" : "no chrome");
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
    measureSwitch(folder);
    fs::remove_all(folder);
    return 0;
}
