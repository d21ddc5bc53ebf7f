// The window as the application builds it, in every built-in skin and mode:
// its rendered pixels show tab names and the empty state in their skin
// colours, and new sessions take the skin's session colours.
#include "app/MainWindow.h"
#include "core/SessionStore.h"
#include "core/VR.h"
#include "core/skins/SkinManager.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/status/ActivePill.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/image.h>

#include <cstdio>
#include <map>

using namespace vantorel;

namespace {

std::string hex(const RGBA& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(c.red * 255 + 0.5),
                  static_cast<int>(c.green * 255 + 0.5), static_cast<int>(c.blue * 255 + 0.5));
    return text;
}

// The window's pixels as the renderer draws them on screen.
class Screenshot {
  public:
    explicit Screenshot(Gtk::Window& window) : window_(window) {
        GtkWidget* w = GTK_WIDGET(window.gobj());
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

// Text is drawn in its colour over what lies beneath: the darkest or
// brightest pixel of the glyphs is that colour laid over the background.
void expectInk(const Screenshot& shot, Gtk::Widget& widget, const RGBA& textColor,
               const std::string& what) {
    const auto marks = shot.marksOf(widget);
    const RGBA expected = compositeOver(textColor, marks.background);
    EXPECT_GT(contrastRatio(marks.ink, marks.background), 1.5)
        << what << ": " << hex(marks.ink) << " hardly differs from " << hex(marks.background);
    constexpr double kTolerance = 0.1; // anti-aliasing and hinting
    EXPECT_NEAR(marks.ink.red, expected.red, kTolerance)
        << what << ": " << hex(marks.ink) << " expected " << hex(expected);
    EXPECT_NEAR(marks.ink.green, expected.green, kTolerance) << what;
    EXPECT_NEAR(marks.ink.blue, expected.blue, kTolerance) << what;
}

template <typename T> T* findWithClass(Gtk::Widget& root, const char* cssClass) {
    T* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (!found && w.get_mapped() && w.has_css_class(cssClass))
            found = dynamic_cast<T*>(&w);
    });
    return found;
}

nlohmann::json skinWithColours(const std::string& id, int count) {
    auto skin = test::minimalSkin(id);
    skin["sessionColors"] = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02x40%02x", 20 + 4 * i, 200 - 3 * i);
        skin["sessionColors"].push_back(text);
    }
    return skin;
}

} // namespace

class SkinWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app_ =
            Gtk::Application::create("dev.vantorel.skintest", Gio::Application::Flags::NON_UNIQUE);
        gtk_init();
    }
    static void drain() {
        for (int i = 0; i < 3; ++i) {
            while (g_main_context_iteration(nullptr, false)) {
            }
            g_usleep(20'000);
        }
    }
    void SetUp() override {
        auto& skins = SkinManager::shared();
        skins.setApplicationSkinsDirectory(test::sourceSkinsDirectory());
        skins.discoverSkins();
        store_ = SessionStore::openInMemory();
        window_ = std::make_unique<MainWindow>(actions_, *store_);
        window_->set_default_size(1200, 800);
        window_->present();
        drain();
    }
    void TearDown() override {
        window_->destroy();
        window_.reset();
        auto& skins = SkinManager::shared();
        skins.setIsDark(true);
        skins.setActiveSkinID(std::nullopt);
        drain();
    }
    void activate(const std::optional<std::string>& id, bool dark) {
        auto& skins = SkinManager::shared();
        skins.setIsDark(dark);
        skins.setActiveSkinID(id);
        drain();
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    test::TempHome home_;
    AppActions actions_;
    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(SkinWindow, TabNamesAndTheEmptyStateShowInTheirColoursInEverySkinAndMode) {
    auto& manager = window_->shell().sessionManager();
    ASSERT_EQ(manager.sessions().size(), 1u);
    const auto session = manager.activeSession();
    const auto inactive = manager.activeTab(*session);
    const auto active = manager.addTab(TabKind::mcpConfig(), *session);
    ASSERT_TRUE(inactive && active);

    for (const std::optional<std::string> id :
         {std::optional<std::string>{}, std::optional<std::string>{"harbor"},
          std::optional<std::string>{"phosphor"}}) {
        for (bool dark : {true, false}) {
            activate(id, dark);
            const std::string where =
                SkinManager::shared().currentSkin().id + (dark ? " dark" : " light");
            Gtk::Label* activeName = nullptr;
            Gtk::Label* inactiveName = nullptr;
            test::walk(*window_, [&](Gtk::Widget& w) {
                auto* label = dynamic_cast<Gtk::Label*>(&w);
                if (!label || !label->get_mapped() || !label->has_css_class("vr-tab-name"))
                    return;
                if (label->get_text().raw() == active->nickname)
                    activeName = label;
                else if (label->get_text().raw() == inactive->nickname)
                    inactiveName = label;
            });
            ASSERT_TRUE(activeName && inactiveName) << where;
            const Screenshot shot(*window_);
            expectInk(shot, *activeName, VR::text0(), where + ", active tab name");
            expectInk(shot, *inactiveName, VR::text2(), where + ", inactive tab name");
        }
    }

    while (!manager.sessions().empty())
        manager.destroySession(*manager.sessions().back());
    for (const std::optional<std::string> id :
         {std::optional<std::string>{}, std::optional<std::string>{"harbor"},
          std::optional<std::string>{"phosphor"}}) {
        for (bool dark : {true, false}) {
            activate(id, dark);
            const std::string where =
                SkinManager::shared().currentSkin().id + (dark ? " dark" : " light");
            auto* title = findWithClass<Gtk::Label>(*window_, "empty-state-title");
            auto* hint = findWithClass<Gtk::Label>(*window_, "empty-state-hint");
            auto* symbol = findWithClass<Gtk::Image>(*window_, "empty-state-symbol");
            ASSERT_TRUE(title && hint && symbol) << where;
            const Screenshot shot(*window_);
            expectInk(shot, *title, VR::text2(), where + ", empty-state title");
            expectInk(shot, *hint, VR::text3(), where + ", empty-state hint");
            expectInk(shot, *symbol, VR::text3(), where + ", empty-state symbol");
        }
    }
}

TEST_F(SkinWindow, NewSessionsTakeTheSkinsColoursModuloItsCount) {
    const std::string user = SkinManager::userSkinsDirectory();
    test::writeSkin(user, "three", skinWithColours("three", 3));
    test::writeSkin(user, "five", skinWithColours("five", 5));
    SkinManager::shared().discoverSkins();
    activate("three", true);

    auto& manager = window_->shell().sessionManager();
    while (manager.sessions().size() < 5)
        manager.createSession();
    drain();
    const auto& colours = SkinManager::shared().currentSkin().sessionColors;
    ASSERT_EQ(colours.size(), 3u);
    std::vector<ActivePill*> pills;
    test::walk(*window_, [&](Gtk::Widget& w) {
        if (auto* pill = dynamic_cast<ActivePill*>(&w); pill && pill->get_mapped())
            pills.push_back(pill);
    });
    ASSERT_EQ(pills.size(), manager.sessions().size()) << "one pill per session row";
    for (size_t i = 0; i < manager.sessions().size(); ++i) {
        EXPECT_EQ(manager.sessions()[i]->colorIndex, static_cast<int>(i % 3)) << i;
        EXPECT_EQ(pills[i]->color().withAlpha(1), colours[i % 3]) << "row " << i;
    }

    activate("five", true);
    manager.createSession();
    EXPECT_EQ(manager.sessions().back()->colorIndex, 5 % 5) << "the next session follows the skin";
    manager.createSession();
    EXPECT_EQ(manager.sessions().back()->colorIndex, 6 % 5);
}
