// In-process UI test helpers: GTK start-up and walks over a widget tree.
#pragma once

#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vantorel::test {

inline void initGtk() {
    static bool done = false;
    if (!done) {
        gtk_init();
        Gtk::init_gtkmm_internals();
    }
    done = true;
}

// Runs the main loop until the condition holds or the time is up (generous:
// slow CI); returns whether it held.
inline bool runLoopUntil(const std::function<bool()>& condition,
                         std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        g_main_context_iteration(nullptr, false);
        g_usleep(2000);
    }
    return true;
}

template <typename Fn> void walk(Gtk::Widget& widget, const Fn& fn) {
    fn(widget);
    for (auto* child = widget.get_first_child(); child; child = child->get_next_sibling())
        walk(*child, fn);
}

// Every widget of type T under root, root itself included, in tree order.
template <typename T> std::vector<T*> all(Gtk::Widget& root) {
    std::vector<T*> found;
    walk(root, [&](Gtk::Widget& w) {
        if (auto* match = dynamic_cast<T*>(&w))
            found.push_back(match);
    });
    return found;
}

inline std::vector<std::string> labelTexts(Gtk::Widget& root) {
    std::vector<std::string> texts;
    walk(root, [&](Gtk::Widget& w) {
        if (auto* label = dynamic_cast<Gtk::Label*>(&w))
            texts.push_back(label->get_text());
    });
    return texts;
}

// The last button whose label is the text; null when there is none.
inline Gtk::Button* buttonLabelled(Gtk::Widget& root, const std::string& text) {
    Gtk::Button* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        if (auto* button = dynamic_cast<Gtk::Button*>(&w);
            button && button->get_label().raw() == text)
            found = button;
    });
    return found;
}

// The first button under root showing the text in a label of its own
// (a button whose child is a row of icon and label too).
inline Gtk::Button* buttonWithText(Gtk::Widget& root, const std::string& text) {
    Gtk::Button* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        auto* button = dynamic_cast<Gtk::Button*>(&w);
        if (!button || found)
            return;
        walk(*button, [&](Gtk::Widget& inner) {
            auto* label = dynamic_cast<Gtk::Label*>(&inner);
            if (label && label->get_text().raw() == text)
                found = button;
        });
    });
    return found;
}

// Runs every pending main-loop event.
inline void drainMainLoop() {
    while (g_main_context_iteration(nullptr, false)) {
    }
}

// Runs the main loop until the condition holds or the patience runs out (a
// bound for slow machines, not a timing check).
template <typename Pred>
bool runMainLoopUntil(Pred pred, std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        g_main_context_iteration(nullptr, false);
        g_usleep(2000);
    }
    return true;
}

// The drawn menu item (GTK's private model button) titled so under root, or null.
inline GtkWidget* visibleMenuItem(GtkWidget* root, const std::string& title) {
    static const GType itemType = g_type_from_name("GtkModelButton");
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, itemType) && gtk_widget_is_drawable(root)) {
        gchar* text = nullptr;
        g_object_get(root, "text", &text, nullptr);
        const bool hit = text && title == text;
        g_free(text);
        if (hit)
            return root;
    }
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* hit = visibleMenuItem(c, title))
            return hit;
    return nullptr;
}

} // namespace vantorel::test
