// The main window's size and maximized state, kept in the user defaults so
// the window opens as it was left.
#pragma once

#include <optional>

namespace vantorel {

struct WindowFrame {
    int width = 0;
    int height = 0;
    bool maximized = false;

    // The stored frame; sizes below minimum or past kMaxSide, or missing,
    // give nothing (the window then opens at its default size).
    static std::optional<WindowFrame> load(int minWidth, int minHeight);
    // Returns false when the defaults could not be written (logged).
    bool save() const;

    static constexpr int kMaxSide = 32768;
    static constexpr const char* kWidthKey = "windowWidth";
    static constexpr const char* kHeightKey = "windowHeight";
    static constexpr const char* kMaximizedKey = "windowMaximized";
};

} // namespace vantorel
