// In-process UI test helper: a window's pixels as its renderer draws them on
// screen, and the colours inside one widget's bounds.
#pragma once

#include "core/Color.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vantorel::test {

// "rrggbb" of an opaque colour, for comparing and showing pixels.
inline std::string hexOf(const RGBA& c) {
    const auto byte = [](double v) { return static_cast<int>(std::lround(v * 255)); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", byte(c.red), byte(c.green), byte(c.blue));
    return hex;
}

// The window's pixels as the renderer draws them on screen.
class Screenshot {
  public:
    explicit Screenshot(Gtk::Window& window) : window_(window) {
        GtkWidget* w = GTK_WIDGET(window.gobj());
        waitForFrame(w);
        width_ = gtk_widget_get_width(w);
        height_ = gtk_widget_get_height(w);
        GdkPaintable* paintable = gtk_widget_paintable_new(w);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, width_, height_);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        const graphene_rect_t viewport =
            GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width_), static_cast<float>(height_));
        GdkTexture* texture =
            gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(w)), node, &viewport);
        pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
        gdk_texture_download(texture, pixels_.data(), static_cast<size_t>(width_) * 4);
        g_object_unref(texture);
        gsk_render_node_unref(node);
        g_object_unref(paintable);
    }

    int width() const { return width_; }
    int height() const { return height_; }

    RGBA at(int x, int y) const {
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
        // Native-endian premultiplied ARGB; the window is opaque.
        return {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, 1};
    }

    // The colours inside a widget's bounds: the most common one (its
    // background) and the one standing out most from it (its text).
    struct Marks {
        RGBA background;
        RGBA ink;
    };
    Marks marksOf(Gtk::Widget& widget) const {
        graphene_rect_t bounds;
        EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), GTK_WIDGET(window_.gobj()), &bounds));
        const int x0 = std::max(0, static_cast<int>(bounds.origin.x));
        const int y0 = std::max(0, static_cast<int>(bounds.origin.y));
        const int x1 = std::min(width_, static_cast<int>(bounds.origin.x + bounds.size.width));
        const int y1 = std::min(height_, static_cast<int>(bounds.origin.y + bounds.size.height));
        std::map<uint32_t, int> counts;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ++counts[key(at(x, y))];
        uint32_t common = 0;
        int most = -1;
        for (const auto& [k, n] : counts)
            if (n > most)
                common = k, most = n;
        Marks marks{fromKey(common), fromKey(common)};
        double best = 1;
        for (const auto& [k, n] : counts) {
            const double ratio = contrastRatio(fromKey(k), marks.background);
            if (ratio > best)
                best = ratio, marks.ink = fromKey(k);
        }
        return marks;
    }

  private:
    // A change that restyles the window (a skin switch, a widget shown) only
    // marks it for layout; until the next frame lays it out, snapshotting it
    // yields nothing. Pumping the loop until idle is not enough: the frame
    // clock runs on its own timer. So ask for a frame and wait until it is
    // painted, with a bound so a window that never paints fails the test
    // instead of hanging it.
    static void waitForFrame(GtkWidget* w) {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(w);
        ASSERT_NE(clock, nullptr) << "the window is not realized";
        bool painted = false;
        bool timedOut = false;
        const gulong handler = g_signal_connect_swapped(
            clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
        const guint timeout = g_timeout_add(
            2000,
            +[](gpointer flag) {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &timedOut);
        gtk_widget_queue_draw(w);
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
        while (!painted && !timedOut)
            g_main_context_iteration(nullptr, true);
        g_signal_handler_disconnect(clock, handler);
        if (!timedOut)
            g_source_remove(timeout);
        EXPECT_TRUE(painted) << "no frame was painted";
    }

    static uint32_t key(const RGBA& c) {
        return (static_cast<uint32_t>(c.red * 255 + 0.5) << 16) |
               (static_cast<uint32_t>(c.green * 255 + 0.5) << 8) |
               static_cast<uint32_t>(c.blue * 255 + 0.5);
    }
    static RGBA fromKey(uint32_t k) {
        return {((k >> 16) & 0xff) / 255.0, ((k >> 8) & 0xff) / 255.0, (k & 0xff) / 255.0, 1};
    }

    Gtk::Window& window_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace vantorel::test
