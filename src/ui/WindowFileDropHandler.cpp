// The window-wide drop overlay.
#include "ui/WindowFileDropHandler.h"

#include "core/VR.h"
#include "ui/theme/CssColor.h"

#include <gdkmm/contentformats.h>
#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/droptarget.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stylecontext.h>

namespace vantorel {

namespace {

// Key under which the window carries its Overlay state; finding it is how a second install knows
// the window is already wrapped.
constexpr const char* kDataKey = "vantorel-file-drop-overlay";
// Alphas applied to the skin's teal: a 60% border around a 3% fill, so the content stays readable
// under the highlight.
constexpr double kBorderOpacity = 0.6;
constexpr double kFillOpacity = 0.03;

// State shared by the drop target's handlers, which hold it by raw pointer; the window owns it and
// deletes it when the window is finalized.
struct Overlay {
    WindowFileDropHandler::OnDrop onDrop;
    Gtk::Box* highlight = nullptr;
};

// One provider for the whole process, created lazily by installCss; it stays empty while there is
// no default display.
Glib::RefPtr<Gtk::CssProvider>& highlightProvider() {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    return provider;
}

void installCss() {
    // Adds the provider once per process; with no default display nothing is added and
    // showHighlight only toggles visibility, and a later install tries again.
    if (highlightProvider() || !Gdk::Display::get_default())
        return;
    highlightProvider() = Gtk::CssProvider::create();
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), highlightProvider(),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The highlight takes the current skin's teal, read anew at every drag.
void showHighlight(Gtk::Box& highlight) {
    if (highlightProvider()) {
        const RGBA teal = VR::teal();
        // load_from_data replaces the provider's whole sheet, so each drag rewrites the one rule
        // instead of piling up rules, and a skin change shows at the next drag.
        highlightProvider()->load_from_data(
            ".vr-drop-highlight { border: 2px solid " + cssColor(teal.withAlpha(kBorderOpacity)) +
            "; background-color: " + cssColor(teal.withAlpha(kFillOpacity)) + "; }");
    }
    highlight.set_visible(true);
}

} // namespace

std::vector<std::string>
WindowFileDropHandler::localPaths(const std::vector<Glib::RefPtr<Gio::File>>& files) {
    // Files with no local path (get_path gives an empty string) are skipped. The others keep their
    // drop order, so an empty result means nothing usable was dropped.
    std::vector<std::string> paths;
    for (const auto& file : files)
        if (file && file->get_path() != "")
            paths.push_back(file->get_path());
    return paths;
}

void WindowFileDropHandler::install(Gtk::Window& window, OnDrop onDrop) {
    // A repeated install only swaps the callback; wrapping again would nest a second overlay and
    // add a second drop target.
    if (auto* existing = static_cast<Overlay*>(
            window.gobj() ? g_object_get_data(G_OBJECT(window.gobj()), kDataKey) : nullptr)) {
        existing->onDrop = std::move(onDrop);
        return;
    }
    Gtk::Widget* content = window.get_child();
    if (!content)
        return;
    installCss();

    // The content moves into an overlay whose top layer shows the highlight
    // and never takes clicks, keys or scrolling.
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    auto* highlight = Gtk::make_managed<Gtk::Box>();
    highlight->set_can_target(false);
    highlight->set_can_focus(false);
    highlight->set_hexpand(true);
    highlight->set_vexpand(true);
    highlight->set_visible(false);
    highlight->add_css_class("vr-drop-highlight");
    // unset_child drops the window's reference to the content; the extra reference keeps it alive
    // until the overlay has taken it.
    content->reference();
    window.unset_child();
    overlay->set_child(*content);
    content->unreference();
    overlay->add_overlay(*highlight);
    window.set_child(*overlay);

    // The handlers below all point at this one object, so a later install's new onDrop reaches
    // them without reconnecting.
    auto* state = new Overlay{std::move(onDrop), highlight};
    g_object_set_data_full(G_OBJECT(window.gobj()), kDataKey, state,
                           [](gpointer p) { delete static_cast<Overlay*>(p); });

    // Accepts only file lists and offers only a copy, which is also what enter returns.
    auto target = Gtk::DropTarget::create(GDK_TYPE_FILE_LIST, Gdk::DragAction::COPY);
    // Capture phase: the window sees the drop before a terminal inside it does.
    target->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    target->signal_enter().connect(
        [state](double, double) {
            showHighlight(*state->highlight);
            return Gdk::DragAction::COPY;
        },
        false);
    target->signal_leave().connect([state] { state->highlight->set_visible(false); });
    target->signal_drop().connect(
        [state](const Glib::ValueBase& value, double, double) {
            state->highlight->set_visible(false);
            // Anything other than a file list is refused, as is a list with no local path;
            // returning false tells GTK the drop was not taken.
            if (!G_VALUE_HOLDS(value.gobj(), GDK_TYPE_FILE_LIST))
                return false;
            auto* list = static_cast<GSList*>(g_value_get_boxed(value.gobj()));
            std::vector<Glib::RefPtr<Gio::File>> files;
            for (GSList* l = list; l; l = l->next)
                files.push_back(Glib::wrap(G_FILE(l->data), true));
            const auto paths = localPaths(files);
            if (paths.empty())
                return false;
            if (state->onDrop)
                state->onDrop(paths);
            return true;
        },
        false);
    // On the overlay, which now holds all of the window's content, so a drop anywhere reaches it.
    overlay->add_controller(target);
}

} // namespace vantorel
