// The main window as the application wires it, for tests that open, type
// into and close documents with the real pointer and keys.
#pragma once

#include "app/MainWindow.h"
#include "app/MainWindowActions.h"
#include "core/SessionManagerWorkspace.h"
#include "core/SessionStore.h"
#include "platform/SupportPaths.h"
#include "support/PointerDriver.h"
#include "support/TempHome.h"
#include "support/WidgetTree.h"
#include "ui/editor/MarkdownEditorWrapper.h"
#include "ui/tabbar/TabPill.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantorel::test {

template <typename T> T* findIn(Gtk::Widget& root, const std::function<bool(T&)>& match) {
    T* found = nullptr;
    walk(root, [&](Gtk::Widget& w) {
        if (auto* hit = dynamic_cast<T*>(&w); hit && !found && match(*hit))
            found = hit;
    });
    return found;
}

// The button labelled text in any top-level window but the main one.
inline Gtk::Button* sheetButton(Gtk::Window& main, const std::string& text) {
    for (auto* window : Gtk::Window::list_toplevels())
        if (window != &main && window->get_visible())
            if (auto* button = buttonLabelled(*window, text))
                return button;
    return nullptr;
}

// The pill of the tab, once the tab bar shows it.
inline TabPill* pillOf(Gtk::Window& window, const SessionTab& tab) {
    TabPill* pill = nullptr;
    pumpUntilTrue([&] {
        pill = findIn<TabPill>(window, [&](TabPill& p) { return p.tabID() == tab.id; });
        return pill != nullptr;
    });
    return pill;
}

class DocumentWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!app_)
            app_ = Gtk::Application::create("dev.vantorel.test.documents",
                                            Gio::Application::Flags::NON_UNIQUE);
        initGtk();
    }
    void SetUp() override {
        writeFile(SupportPaths::userDefaultsPath(), "[Defaults]\nalphaDisclaimerAccepted=true\n");
        store_ = SessionStore::openInMemory();
        window_ = std::make_unique<MainWindow>(actions_, *store_);
        window_->set_default_size(1200, 800);
        // Wired as the application wires its window: the menu flags and sheets.
        workspace_ = std::make_unique<SessionManagerWorkspace>(manager());
        windowActions_ = std::make_unique<MainWindowActions>(*window_, actions_, *workspace_,
                                                             window_->shell().state());
        window_->present();
        windowActions_->windowAppeared();
        pumpFor(300);
    }
    void TearDown() override {
        windowActions_.reset();
        window_->destroy();
        window_.reset();
        pumpFor(100);
    }
    SessionManager& manager() { return window_->shell().sessionManager(); }

    // The tab's editor once the stage shows it; null if it never does.
    MarkdownEditorWrapper* shownEditor(const SessionTab& tab) {
        MarkdownEditorWrapper* editor = nullptr;
        const bool shown = pumpUntilTrue([&] {
            auto* view = window_->shell().stage().viewFor(tab.id);
            editor =
                view ? findIn<MarkdownEditorWrapper>(*view, [](auto&) { return true; }) : nullptr;
            return editor && editor->get_mapped();
        });
        return shown ? editor : nullptr;
    }

    // The tab's editor, typed into at the end of its text with the keyboard.
    MarkdownEditorWrapper* typeAtEnd(const SessionTab& tab, const std::string& typed) {
        auto* editor = shownEditor(tab);
        EXPECT_NE(editor, nullptr) << "the document's editor never showed";
        if (!editor)
            return nullptr;
        auto& text = editor->textView().textView();
        text.grab_focus();
        text.get_buffer()->place_cursor(text.get_buffer()->end());
        EXPECT_TRUE(typeInto(*window_, typed));
        EXPECT_TRUE(pumpUntilTrue([&] {
            return text.get_buffer()->get_text().raw().find(typed) != std::string::npos;
        })) << "the typed text never reached the editor";
        return editor;
    }

    // Whether the keyboard is in the widget (or in one of its children).
    bool holdsKeyboard(Gtk::Widget& widget) {
        auto* focus = window_->get_focus();
        return focus && (focus == &widget || focus->is_ancestor(widget));
    }

    // Clicks the tab's pill and waits for its view to show.
    void clickPill(const SessionTab& tab) {
        auto* pill = pillOf(*window_, tab);
        ASSERT_NE(pill, nullptr);
        ASSERT_TRUE(clickOn(*pill));
        ASSERT_TRUE(pumpUntilTrue([&] {
            auto* view = window_->shell().stage().viewFor(tab.id);
            return view && view->get_mapped();
        }));
    }

    // Picks an item ("Terminal", "New Markdown") from the tab bar's add
    // menu with the pointer; the new tab when one was added.
    std::optional<SessionTab> addFromMenu(const std::string& label) {
        auto session = manager().activeSession();
        const size_t before = manager().tabs(*session).size();
        auto* add = findIn<Gtk::MenuButton>(
            *window_, [](Gtk::MenuButton& b) { return b.has_css_class("vr-add-menu"); });
        EXPECT_NE(add, nullptr);
        if (!add || !clickWidget(*add))
            return std::nullopt;
        Gtk::Button* item = nullptr;
        const bool shown = pumpUntilTrue([&] {
            auto* popover = add->get_popover();
            item = nullptr;
            if (!popover || !popover->get_mapped())
                return false;
            walk(*popover, [&](Gtk::Widget& w) {
                auto* b = dynamic_cast<Gtk::Button*>(&w);
                if (!b)
                    return;
                const auto texts = labelTexts(*b);
                if (std::find(texts.begin(), texts.end(), label) != texts.end())
                    item = b;
            });
            return item && item->get_mapped();
        });
        EXPECT_TRUE(shown) << "the add menu never showed " << label;
        if (!shown || !clickOn(*item))
            return std::nullopt;
        if (!pumpUntilTrue([&] { return manager().tabs(*session).size() == before + 1; }))
            return std::nullopt;
        return manager().tabs(*session).back();
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    TempHome home_;
    AppActions actions_;
    std::unique_ptr<SessionStore> store_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<SessionManagerWorkspace> workspace_;
    std::unique_ptr<MainWindowActions> windowActions_;
};

} // namespace vantorel::test
