// Follows the surface of a widget's window. Minimising, or an unmap by the
// desktop, keeps the window's widgets mapped: only its surface tells whether
// the window is on screen. Calls back when the surface is mapped or
// unmapped, or minimised or restored.
#pragma once

#include <functional>
#include <vector>

typedef struct _GdkSurface GdkSurface;
typedef struct _GtkWidget GtkWidget;

namespace vantorel {

class WindowSurfaceWatch {
  public:
    explicit WindowSurfaceWatch(std::function<void()> changed);
    ~WindowSurfaceWatch();
    WindowSurfaceWatch(const WindowSurfaceWatch&) = delete;
    WindowSurfaceWatch& operator=(const WindowSurfaceWatch&) = delete;

    // Follows the surface the widget is drawn on now (none: stops).
    void follow(GtkWidget* widget);
    void stop();
    // The followed surface is mapped and not minimised.
    bool shown() const;

  private:
    std::function<void()> changed_;
    GdkSurface* surface_ = nullptr; // referenced while followed
    std::vector<unsigned long> handlers_;
};

} // namespace vantorel
