// The MCP page, panel and drawer as the window builds them, driven through the
// X server with the pointer and the keyboard (xdotool under Xvfb). After each
// flow, Claude Code's global file must differ only in the intended server, and
// the real Claude Code CLI must see the result.
#include "base/VRLog.h"
#include "core/SessionManager.h"
#include "core/TerminalRegistry.h"
#include "core/VantorelScoreTracker.h"
#include "core/mcp/ClaudeConfigLock.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/MCPTestSupport.h"
#include "core/mcp/views/MCPPasteForm.h"
#include "support/AppProcess.h"
#include "support/DesktopDriver.h"
#include "support/PanelContext.h"
#include "support/Peers.h"
#include "support/PointerDriver.h"
#include "support/Screenshot.h"
#include "ui/mcp/MCPAddServerForm.h"
#include "ui/mcp/MCPAddServerSection.h"
#include "ui/mcp/MCPConfigView.h"
#include "ui/mcp/MCPPanel.h"
#include "ui/mcp/MCPServerDetailForm.h"
#include "ui/mcp/MCPTextEditor.h"
#include "ui/shell/ShellContext.h"
#include "ui/shell/WorkspacePanels.h"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/entry.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/WidgetTree.h"

// From gdk/x11/gdkx.h, whose X11 macros (None, Status) clash with GoogleTest.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

using namespace vantorel;
using json = nlohmann::json;

namespace {

constexpr auto kWait = std::chrono::seconds(15);

// Runs the main loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWait) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!g_main_context_iteration(nullptr, false))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Lets queued X events, layout and idle work run.
void settle(int milliseconds = 120) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    waitUntil([&] { return std::chrono::steady_clock::now() > until; });
}

Gtk::Widget* named(Gtk::Widget& root, const std::string& name) {
    Gtk::Widget* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (!found && std::string(w.get_name()) == name)
            found = &w;
    });
    return found;
}

template <class T> T* first(Gtk::Widget& root) {
    T* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (!found)
            found = dynamic_cast<T*>(&w);
    });
    return found;
}

Gtk::Widget* labelled(Gtk::Widget& root, const std::string& text) {
    Gtk::Widget* found = nullptr;
    test::walk(root, [&](Gtk::Widget& w) {
        if (auto* l = dynamic_cast<Gtk::Label*>(&w); !found && l && l->get_text().raw() == text)
            found = &w;
    });
    return found;
}

std::string labelText(Gtk::Widget* widget) {
    auto* l = dynamic_cast<Gtk::Label*>(widget);
    return l && l->is_drawable() ? std::string(l->get_text()) : "<not shown>";
}

void xdo(const std::string& arguments) {
    test::capture("xdotool " + arguments + " 2>&1");
}

std::string xidOf(Gtk::Widget& widget) {
    GdkSurface* surface = gtk_native_get_surface(widget.get_native()->gobj());
    return std::to_string(gdk_x11_surface_get_xid(surface));
}

using Finder = std::function<Gtk::Widget*()>;

// Holds while no background result is about to rebuild the views: a list
// rebuilt between the press and the release of a click loses the click.
std::function<bool()> viewsAreQuiet = [] { return true; };

// Presses and releases a pointer button over the centre of what `find`
// returns. Views rebuild while the main loop runs, so the widget is looked
// up again after every turn of it.
void clickOn(const Finder& find, int button = 1) {
    ASSERT_TRUE(waitUntil(viewsAreQuiet));
    ASSERT_TRUE(waitUntil([&] {
        auto* w = find();
        return w && w->get_mapped() && w->get_width() > 0;
    })) << "not on screen";
    // Where the widget is once scrolling and layout have come to rest. Rows
    // that arrive meanwhile may push it out of view again.
    Gtk::Widget* widget = nullptr;
    double x = -1, y = -1, sx = 0, sy = 0;
    for (int still = 0; still < 3;) {
        test::wheelIntoView(find);
        settle(60);
        ASSERT_TRUE(waitUntil([&] { return (widget = find()) && widget->get_mapped(); }));
        auto* native = dynamic_cast<Gtk::Widget*>(widget->get_native());
        ASSERT_NE(native, nullptr);
        double nx = 0, ny = 0;
        ASSERT_TRUE(widget->translate_coordinates(*native, widget->get_width() / 2.0,
                                                  widget->get_height() / 2.0, nx, ny));
        gtk_native_get_surface_transform(widget->get_native()->gobj(), &sx, &sy);
        still = nx == x && ny == y ? still + 1 : 0;
        x = nx;
        y = ny;
    }
    xdo("mousemove --window " + xidOf(*widget) + " " + std::to_string(int(x + sx)) + " " +
        std::to_string(int(y + sy)) + " click " + std::to_string(button));
    settle();
}

void clickOn(Gtk::Widget& widget, int button = 1) {
    clickOn([&widget] { return &widget; }, button);
}

// A widget named `name` inside the one named `outer`, found afresh each time.
Finder inside(Gtk::Widget& root, const std::string& outer, const std::string& name) {
    return [&root, outer, name]() -> Gtk::Widget* {
        auto* o = named(root, outer);
        return o ? named(*o, name) : nullptr;
    };
}

Finder byName(Gtk::Widget& root, const std::string& name) {
    return [&root, name] { return named(root, name); };
}

// Opens a server card's edit form by pointer and clicks into one of its fields.
void clickIntoEditField(Gtk::Widget& page, const std::string& card, const std::string& field) {
    clickOn(inside(page, card, "mcp-button-Edit"));
    ASSERT_TRUE(waitUntil([&] { return named(page, field) != nullptr; }));
    clickOn(byName(page, field));
}

void keys(const std::string& names) {
    xdo("key --clearmodifiers --delay 20 " + names);
    settle();
}

void type(const std::string& text) {
    xdo("type --clearmodifiers --delay 15 " + test::shellWord(text));
    settle();
}

// Claude Code's global file, without one server: what must not change.
json without(json doc, const std::string& server) {
    doc["mcpServers"].erase(server);
    return doc;
}

// What the process prints on standard error while the object lives, passed
// on at the end; criticals and warnings of the toolkit and GLib (not our
// own log's) are the complaints.
class StderrCapture {
  public:
    StderrCapture() : folder_(test::makeTempDir("mcp-stderr")), path_(folder_ + "/stderr") {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() {
        restore();
        test::removeTree(folder_);
    }
    std::vector<std::string> toolkitComplaints() {
        restore();
        std::vector<std::string> out;
        std::istringstream lines(test::readFile(path_));
        std::string line;
        while (std::getline(lines, line))
            if ((line.find("-CRITICAL **") != std::string::npos ||
                 line.find("-WARNING **") != std::string::npos) &&
                line.find(std::string(VRLog::kDomain) + "-") == std::string::npos)
                out.push_back(line);
        return out;
    }

  private:
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
        std::fputs(test::readFile(path_).c_str(), stderr);
    }
    std::string folder_;
    std::string path_;
    int saved_ = -1;
};

bool hasClaude() {
    return access(test::peerBinary("claude").c_str(), X_OK) == 0;
}

const char* kInitialFile = R"({
  "numStartups": 7,
  "projects": {"/somewhere": {"allowedTools": ["x"], "mcpServers": {}}},
  "mcpServers": {
    "alpha": {"command": "npx", "args": ["-y", "a"], "env": {"TOKEN": "t"}},
    "web": {"type": "http", "url": "http://127.0.0.1:1/mcp", "headers": {"X-Key": "k"}},
    "tool": {"command": "node", "args": ["/opt/my tools/x.js", "--title", "two words"]},
    "rt-quotes": {"command": "c", "args": ["it's", "say \"hi\"", "'\"'"]},
    "rt-backslash": {"command": "c", "args": ["C:\\dir\\x", "\\", "a\\ b", "end\\"]},
    "rt-empty": {"command": "c", "args": ["", "x", "", " "]},
    "rt-shell": {"command": "c", "args": ["$HOME", "~/x", "*.js", "a;b", "#c", "tab\there"]},
    "rt-unicode": {"command": "c", "args": ["caf\u00e9", "no\u00a0break", "line\nbreak"]}
  },
  "zLast": true
})";

} // namespace

class MCPPointerFlows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app_ =
            Gtk::Application::create("dev.vantorel.mcpflows", Gio::Application::Flags::NON_UNIQUE);
        gtk_init();
    }
    void SetUp() override {
        test::installFakeClaude(home_);
        project_ = home_.file("project");
        // What the stand-in for `claude mcp list` reports once asked.
        test::writeFile(project_ + "/list.txt",
                        "tool: node /opt/my tools/x.js - \u2714 Connected\n");
        test::writeFile(project_ + "/.mcp.json", R"({"mcpServers": {"proj": {"command": "p"}}})");
        test::writeFile(file(), kInitialFile);
        panels_.mcp.setProjectDirectory(project_);
        panels_.mcp.loadFromClaudeConfig();

        window_ = std::make_unique<Gtk::Window>();
        window_->set_default_size(1300, 960);
        viewsAreQuiet = [this] {
            return !panels_.mcp.isRefreshing() && !panels_.mcp.hasPendingFileWork();
        };
        ASSERT_TRUE(waitUntil(viewsAreQuiet));
    }
    void TearDown() override {
        viewsAreQuiet = [] { return true; };
        window_->destroy();
        window_.reset();
        settle(50);
    }

    std::string file() const { return home_.file(".claude.json"); }
    json read() const { return test::readJson(file()); }
    // The MCP configuration page of a session in the project, on screen.
    void showConfigPage(Gtk::Widget*& page) {
        auto session = panels_.manager.createSession("s", project_);
        page =
            WorkspacePanels::tabView(panels_.context, {session, SessionTab(TabKind::mcpConfig())});
        show(*page);
    }
    void show(Gtk::Widget& content) {
        window_->set_child(content);
        window_->present();
        ASSERT_TRUE(waitUntil([&] { return content.get_mapped(); }));
        // Keys go to the focused X window: wait until the toolkit knows it has it.
        xdo("windowfocus --sync " + xidOf(content));
        ASSERT_TRUE(waitUntil([&] { return window_->is_active(); }));
        settle(200);
    }
    // The MCP panel beside the bottom drawer, as the window lays them out.
    std::pair<Gtk::Widget*, Gtk::Widget*> showPanelAndDrawer() {
        auto* layout = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
        auto* panel = WorkspacePanels::mcpPanel(panels_.context);
        panel->set_size_request(300, -1);
        auto* drawer = WorkspacePanels::bottomDrawer(panels_.context);
        drawer->set_hexpand(true);
        drawer->set_valign(Gtk::Align::START);
        layout->append(*panel);
        layout->append(*drawer);
        show(*layout);
        return {panel, drawer};
    }
    void paste(MCPTextEditor& editor, const std::string& text) {
        clickOn(editor.textView());
        ASSERT_TRUE(waitUntil([&] { return editor.textView().has_focus(); }))
            << "the click did not focus the paste box";
        auto clipboard = editor.get_clipboard();
        clipboard->set_text(text);
        ASSERT_TRUE(waitUntil([&] { return clipboard->is_local(); }));
        settle();
        keys("ctrl+a ctrl+v");
        ASSERT_TRUE(waitUntil([&] { return editor.text() == text; })) << editor.text();
    }
    const MCPServerEntry* entry(const std::string& id) const {
        for (const auto& e : panels_.mcp.servers())
            if (e.id == id)
                return &e;
        return nullptr;
    }
    // The CLI reads the same file: the server is there with these lines, or gone.
    // `folder`: where the CLI runs, which decides the local servers it sees.
    void expectClaudeSees(const std::string& name, const std::vector<std::string>& lines,
                          const std::string& folder = {}) {
        if (!hasClaude())
            return;
        const std::string got = test::runClaudeCli({"mcp", "get", name}, folder);
        for (const auto& line : lines)
            EXPECT_NE(got.find(line), std::string::npos) << "claude mcp get " << name << ":\n"
                                                         << got << "\nlacks: " << line;
    }
    void expectClaudeLacks(const std::string& name, const std::string& folder = {}) {
        expectClaudeSees(name, {"No MCP server named \"" + name + "\""}, folder);
    }
    // Once `name`'s removal is written: the file is `before` without it, every
    // other byte's meaning kept, and the CLI no longer knows it.
    void expectGoneFrom(const json& before, const std::string& name) {
        ASSERT_TRUE(waitWritten([&] { return !read()["mcpServers"].contains(name); }));
        json less = before;
        less["mcpServers"].erase(name);
        EXPECT_EQ(read(), less);
        expectClaudeLacks(name);
    }
    // Until the file holds what `written` looks for and the registry has
    // published every write (its list and the views follow only then).
    bool waitWritten(const std::function<bool()>& written) {
        return waitUntil([&] { return !panels_.mcp.hasPendingFileWork() && written(); });
    }

    static inline Glib::RefPtr<Gtk::Application> app_;
    test::TempHome home_;
    std::string project_;
    test::PanelContext panels_{{.onServerClicked = [this](const std::string& name) {
        panels_.state.setDrawerMode(BottomDrawerMode::mcpDetail(name));
    }}};
    std::unique_ptr<Gtk::Window> window_;
};

TEST_F(MCPPointerFlows, PageAddsThePastedExampleEditsAndRemovesByPointer) {
    StderrCapture stderrText;
    Gtk::Widget* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showConfigPage(page));
    auto* section = first<MCPAddServerSection>(*page);
    ASSERT_NE(section, nullptr);

    // Add: the example itself, pasted, then a real click on the button.
    test::writeFile(project_ + "/list.txt",
                    "my-server: npx -y @org/mcp-server - \u2714 Connected\n");
    json before = read();
    paste(section->editor(), MCPPasteForm::placeholder());
    ASSERT_TRUE(waitUntil([&] { return named(*section, "mcp-add-parsed") != nullptr; }));
    clickOn(byName(*section, "mcp-add-parsed"));
    ASSERT_TRUE(waitWritten([&] { return read()["mcpServers"].contains("my-server"); }))
        << "the click added nothing";
    EXPECT_EQ(without(read(), "my-server"), before);
    EXPECT_EQ(read()["mcpServers"]["my-server"],
              json::parse(R"({"command": "npx", "args": ["-y", "@org/mcp-server"]})"));
    ASSERT_TRUE(entry("my-server"));
    EXPECT_NE(entry("my-server")->status, MCPStatus::unknown()) << "checked at once";
    EXPECT_TRUE(waitUntil([&] { return section->editor().isShowingPlaceholder(); }));
    expectClaudeSees("my-server",
                     {"Scope: User config", "Command: npx", "Args: -y @org/mcp-server"});

    // Edit, Save with nothing changed: every argument list comes back as it was.
    before = read();
    const std::string bytes = test::readFile(file());
    for (const char* id :
         {"tool", "rt-quotes", "rt-backslash", "rt-empty", "rt-shell", "rt-unicode"}) {
        SCOPED_TRACE(id);
        const std::string card = std::string("mcp-card-") + id;
        clickOn(inside(*page, card, "mcp-button-Edit"));
        ASSERT_TRUE(waitUntil([&] { return named(*page, "mcp-edit-Args") != nullptr; }));
        clickOn(inside(*page, card, "mcp-button-Save"));
        ASSERT_TRUE(waitUntil([&] { return named(*page, "mcp-edit-Args") == nullptr; }));
    }
    EXPECT_EQ(read(), before);
    EXPECT_EQ(test::readFile(file()), bytes) << "an unchanged edit writes nothing";

    // Edit the command only: the arguments with blanks stay whole.
    ASSERT_NO_FATAL_FAILURE(clickIntoEditField(*page, "mcp-card-tool", "mcp-edit-Command"));
    keys("ctrl+a");
    type("nodejs");
    clickOn(inside(*page, "mcp-card-tool", "mcp-button-Save"));
    ASSERT_TRUE(waitWritten([&] { return read()["mcpServers"]["tool"]["command"] == "nodejs"; }));
    json expected = before;
    expected["mcpServers"]["tool"]["command"] = "nodejs";
    EXPECT_EQ(read(), expected);
    expectClaudeSees("tool", {"Command: nodejs", "Args: /opt/my tools/x.js --title two words"});

    // Arguments a shell would not finish reading are refused, and the card stays open.
    before = read();
    ASSERT_NO_FATAL_FAILURE(clickIntoEditField(*page, "mcp-card-tool", "mcp-edit-Args"));
    auto* tool = named(*page, "mcp-card-tool");
    ASSERT_NE(tool, nullptr);
    EXPECT_GT(named(*page, "mcp-edit-Args")->get_width(), tool->get_width() / 2)
        << "the field takes the card's width, so long arguments show";
    keys("End");
    type(" 'open");
    clickOn(inside(*page, "mcp-card-tool", "mcp-button-Save"));
    ASSERT_TRUE(waitUntil([&] { return named(*page, "mcp-edit-error") != nullptr; }));
    EXPECT_EQ(labelText(named(*page, "mcp-edit-error")), "Args: a single quote (') is not closed");
    EXPECT_NE(named(*page, "mcp-edit-Args"), nullptr);
    EXPECT_EQ(read(), before);
    clickOn(inside(*page, "mcp-card-tool", "mcp-button-Cancel"));
    ASSERT_TRUE(waitUntil([&] { return named(*page, "mcp-edit-Args") == nullptr; }));

    // A project server offers neither Edit nor Remove.
    auto* project = named(*page, "mcp-card-proj");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(named(*project, "mcp-button-Edit"), nullptr);
    EXPECT_EQ(named(*project, "mcp-button-Remove"), nullptr);

    // Remove, confirmed by typing the word.
    before = read();
    clickOn(inside(*page, "mcp-card-alpha", "mcp-button-Remove"));
    auto* field = named(*page, "mcp-delete-field");
    ASSERT_TRUE(waitUntil([&] { return field->is_drawable(); }));
    clickOn(*field);
    type("DELETE");
    clickOn(byName(*page, "mcp-delete-remove"));
    ASSERT_NO_FATAL_FAILURE(expectGoneFrom(before, "alpha"));

    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}

TEST_F(MCPPointerFlows, PanelAndDrawerAddSwitchOffEditAndRemoveByPointer) {
    StderrCapture stderrText;
    auto [panel, drawer] = showPanelAndDrawer();

    // Add through the drawer: one new server, one already listed.
    json before = read();
    clickOn(byName(*panel, "mcp-add-server"));
    ASSERT_TRUE(waitUntil([&] { return first<MCPAddServerForm>(*drawer) != nullptr; }));
    auto* form = first<MCPAddServerForm>(*drawer);
    paste(form->editor(), "\u00a0{\"remote\": {\"url\": \"http://127.0.0.1:1/mcp\"},\n"
                          "\u00a0\"alpha\": {\"command\": \"other\"}}\u00a0");
    ASSERT_TRUE(waitUntil([&] { return named(*form, "mcp-add-parsed") != nullptr; }));
    clickOn(byName(*form, "mcp-add-parsed"));
    ASSERT_TRUE(waitWritten([&] { return read()["mcpServers"].contains("remote"); }));
    EXPECT_EQ(without(read(), "remote"), before);
    EXPECT_EQ(read()["mcpServers"]["remote"],
              json::parse(R"({"type": "http", "url": "http://127.0.0.1:1/mcp"})"));
    EXPECT_EQ(labelText(named(*form, "mcp-add-success")),
              "Server added! Restart Claude Code to connect.");
    EXPECT_EQ(labelText(named(*form, "mcp-add-skipped")), "Skipped alpha (already exists)");
    EXPECT_TRUE(waitUntil([&] { return entry("remote")->status.kind == MCPStatus::Kind::failed; }))
        << "probed at once at its address";
    expectClaudeSees("remote", {"Scope: User config", "Type: http", "http://127.0.0.1:1/mcp"});

    // A second press adds nothing and says so, without the restart note.
    before = read();
    ASSERT_TRUE(waitUntil([&] { return named(*form, "mcp-add-parsed") != nullptr; }));
    clickOn(byName(*form, "mcp-add-parsed"));
    EXPECT_EQ(labelText(named(*form, "mcp-add-skipped")),
              "Nothing added. Skipped remote (already exists); alpha (already exists)");
    EXPECT_EQ(labelText(named(*form, "mcp-add-success")), "<not shown>");
    EXPECT_EQ(read(), before);

    // Switch a server off from its row's menu, made on its first opening:
    // a panel of many rows must not build a menu for each.
    before = read();
    ASSERT_NE(named(*panel, "mcp-row-web"), nullptr);
    EXPECT_EQ(first<Gtk::PopoverMenu>(*named(*panel, "mcp-row-web")), nullptr);
    clickOn(byName(*panel, "mcp-row-web"), 3);
    const auto deactivate = [&]() -> Gtk::Widget* {
        auto* row = named(*panel, "mcp-row-web");
        auto* menu = row ? first<Gtk::PopoverMenu>(*row) : nullptr;
        return menu && menu->get_mapped() ? labelled(*menu, "Deactivate") : nullptr;
    };
    clickOn(deactivate);
    ASSERT_NO_FATAL_FAILURE(expectGoneFrom(before, "web"));
    EXPECT_FALSE(entry("web")->isActive);

    // Edit through the drawer's detail: Save unchanged writes nothing; a new
    // command keeps the arguments with blanks whole.
    before = read();
    const std::string bytes = test::readFile(file());
    clickOn(byName(*panel, "mcp-row-tool"));
    ASSERT_TRUE(waitUntil([&] { return first<MCPServerDetailForm>(*drawer) != nullptr; }));
    auto* detail = first<MCPServerDetailForm>(*drawer);
    ASSERT_TRUE(waitUntil([&] { return named(*detail, "mcp-detail-Edit") != nullptr; }));
    clickOn(byName(*detail, "mcp-detail-Edit"));
    ASSERT_TRUE(waitUntil([&] { return named(*detail, "mcp-detail-Save") != nullptr; }));
    clickOn(byName(*detail, "mcp-detail-Save"));
    ASSERT_TRUE(waitUntil([&] { return named(*detail, "mcp-detail-Edit") != nullptr; }));
    EXPECT_EQ(test::readFile(file()), bytes);

    clickOn(byName(*detail, "mcp-detail-Edit"));
    ASSERT_TRUE(waitUntil([&] { return named(*detail, "mcp-detail-edit-Command") != nullptr; }));
    clickOn(byName(*detail, "mcp-detail-edit-Command"));
    keys("ctrl+a");
    type("deno");
    clickOn(byName(*detail, "mcp-detail-Save"));
    ASSERT_TRUE(waitWritten([&] { return read()["mcpServers"]["tool"]["command"] == "deno"; }));
    json expected = before;
    expected["mcpServers"]["tool"]["command"] = "deno";
    EXPECT_EQ(read(), expected);
    expectClaudeSees("tool", {"Command: deno", "Args: /opt/my tools/x.js --title two words"});

    // A project server's detail offers neither Edit nor Remove.
    clickOn(byName(*panel, "mcp-row-proj"));
    ASSERT_TRUE(waitUntil([&] { return detail->serverName() == "proj"; }));
    settle();
    EXPECT_EQ(named(*detail, "mcp-detail-Edit"), nullptr);
    EXPECT_EQ(named(*detail, "mcp-detail-Remove"), nullptr);
    EXPECT_NE(named(*detail, "mcp-detail-Copy Config"), nullptr);

    // Remove from the detail closes the drawer.
    before = read();
    clickOn(byName(*panel, "mcp-row-tool"));
    ASSERT_TRUE(waitUntil([&] { return named(*detail, "mcp-detail-Remove") != nullptr; }));
    clickOn(byName(*detail, "mcp-detail-Remove"));
    ASSERT_NO_FATAL_FAILURE(expectGoneFrom(before, "tool"));
    EXPECT_TRUE(panels_.state.drawerMode().isClosed());

    // Remove from a row's menu, confirmed in the dialog it opens.
    before = read();
    clickOn(byName(*panel, "mcp-row-alpha"), 3);
    clickOn([&]() -> Gtk::Widget* {
        auto* row = named(*panel, "mcp-row-alpha");
        auto* menu = row ? first<Gtk::PopoverMenu>(*row) : nullptr;
        return menu && menu->get_mapped() ? labelled(*menu, "Remove") : nullptr;
    });
    Gtk::Button* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* w : Gtk::Window::list_toplevels())
            if (w != window_.get() && w->get_mapped())
                confirm = test::buttonLabelled(*w, "Remove from config");
        return confirm != nullptr;
    }));
    clickOn(*confirm);
    ASSERT_NO_FATAL_FAILURE(expectGoneFrom(before, "alpha"));

    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}

TEST_F(MCPPointerFlows, PageEditsALocalServerOfThisFolderByPointer) {
    StderrCapture stderrText;
    json doc = read();
    doc["projects"][project_] = json::parse(
        R"({"allowedTools": [], "mcpServers": {"here": {"command": "node", "args": ["h.js"]}}})");
    test::writeFile(file(), doc.dump(2));
    panels_.mcp.loadFromClaudeConfig();
    ASSERT_TRUE(waitUntil([&] { return entry("here") && viewsAreQuiet(); }));
    ASSERT_EQ(entry("here")->source, ConfigSource::claudeJsonLocal);

    Gtk::Widget* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showConfigPage(page));
    const json before = read();
    ASSERT_NO_FATAL_FAILURE(clickIntoEditField(*page, "mcp-card-here", "mcp-edit-Command"));
    keys("ctrl+a");
    type("deno");
    clickOn(inside(*page, "mcp-card-here", "mcp-button-Save"));
    ASSERT_TRUE(waitWritten(
        [&] { return read()["projects"][project_]["mcpServers"]["here"]["command"] == "deno"; }));
    ASSERT_TRUE(waitUntil([&] { return named(*page, "mcp-edit-Command") == nullptr; }));
    json expected = before;
    expected["projects"][project_]["mcpServers"]["here"]["command"] = "deno";
    EXPECT_EQ(read(), expected) << "only the folder's own server changed";
    expectClaudeSees("here", {"Scope: Local config", "Command: deno", "Args: h.js"}, project_);
    expectClaudeLacks("here");

    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}

// Claude Code holds its lock on the file past our wait: the edit saved by
// pointer writes nothing, the card says so plainly and keeps what was typed,
// and Save once Claude Code is done writes it.
TEST_F(MCPPointerFlows, AnEditWhileClaudeCodeHoldsItsLockSaysSoAndKeepsTheText) {
    StderrCapture stderrText;
    Gtk::Widget* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showConfigPage(page));
    const std::string bytes = test::readFile(file());
    // Its time set ahead, as a holder keeps it fresh, for as long as the test runs.
    const std::string lock = ClaudeConfigLock::path();
    ASSERT_EQ(mkdir(lock.c_str(), 0755), 0);
    const timespec ahead{time(nullptr) + 600, 0};
    const timespec times[2] = {ahead, ahead};
    ASSERT_EQ(utimensat(AT_FDCWD, lock.c_str(), times, 0), 0);

    ASSERT_NO_FATAL_FAILURE(clickIntoEditField(*page, "mcp-card-tool", "mcp-edit-Command"));
    keys("ctrl+a");
    type("nodejs");
    clickOn(inside(*page, "mcp-card-tool", "mcp-button-Save"));
    ASSERT_TRUE(waitUntil([&] {
        auto* error = named(*page, "mcp-edit-error");
        return error && error->is_drawable();
    }));
    EXPECT_EQ(labelText(named(*page, "mcp-edit-error")), ClaudeConfigLock::kBusyMessage);
    auto* command = dynamic_cast<Gtk::Entry*>(named(*page, "mcp-edit-Command"));
    ASSERT_NE(command, nullptr) << "the form stays open";
    EXPECT_EQ(command->get_text(), "nodejs");
    EXPECT_EQ(test::readFile(file()), bytes);
    EXPECT_EQ(entry("tool")->command, "node");

    ASSERT_EQ(rmdir(lock.c_str()), 0);
    clickOn(inside(*page, "mcp-card-tool", "mcp-button-Save"));
    ASSERT_TRUE(waitWritten([&] { return read()["mcpServers"]["tool"]["command"] == "nodejs"; }));
    ASSERT_TRUE(waitUntil([&] { return named(*page, "mcp-edit-Command") == nullptr; }));
    expectClaudeSees("tool", {"Command: nodejs"});

    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}

// The confirmation field's border says whether the typed word arms the
// removal; focused, as it is while the user types, it must still say so.
TEST_F(MCPPointerFlows, DeleteFieldShowsItsArmedBorderWhileFocused) {
    StderrCapture stderrText;
    Gtk::Widget* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showConfigPage(page));
    clickOn(inside(*page, "mcp-card-alpha", "mcp-button-Remove"));
    auto* field = dynamic_cast<Gtk::Entry*>(named(*page, "mcp-delete-field"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return field->is_drawable(); }));
    // The keyboard is in the entry's text, inside it.
    const auto focused = [&] {
        return (gtk_widget_get_state_flags(GTK_WIDGET(field->gobj())) &
                GTK_STATE_FLAG_FOCUS_WITHIN) != 0;
    };
    clickOn(*field);
    ASSERT_TRUE(waitUntil(focused)) << "the click did not focus it";
    // The middle of the field's top and left edges, and the pixel inside each.
    const auto edges = [&] {
        test::Screenshot shot(*window_);
        graphene_rect_t b;
        EXPECT_TRUE(
            gtk_widget_compute_bounds(GTK_WIDGET(field->gobj()), GTK_WIDGET(window_->gobj()), &b));
        const int x = static_cast<int>(b.origin.x), y = static_cast<int>(b.origin.y);
        const int midX = x + static_cast<int>(b.size.width) / 2;
        const int midY = y + static_cast<int>(b.size.height) / 2;
        std::vector<std::string> pixels;
        for (const auto& [px, py] : {std::pair{midX, y}, {midX, y + 1}, {x, midY}, {x + 1, midY}})
            pixels.push_back(test::hexOf(shot.at(px, py)));
        return pixels;
    };
    const auto waiting = edges();
    type("DELETE");
    ASSERT_EQ(field->get_text(), "DELETE");
    ASSERT_TRUE(focused());
    const auto armedFocused = edges();
    // Tab moves the keyboard on to the buttons.
    keys("Tab");
    ASSERT_TRUE(waitUntil([&] { return !focused(); }));
    const auto armed = edges();
    EXPECT_EQ(armedFocused, armed) << "the focus changes how the armed field looks";
    EXPECT_NE(armedFocused, waiting) << "typing DELETE changed nothing on the focused field";
    const RGBA edge = colorFromHex(armedFocused[0]);
    EXPECT_GT(edge.red, edge.blue + 0.1) << armedFocused[0] << ": the armed border is not red";
    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}

// The dialog asks for a word, so the keyboard is in its field the moment it
// opens: DELETE typed straight away arms it, also on a second opening.
TEST_F(MCPPointerFlows, DeleteFieldTakesTheKeyboardWhenTheDialogOpens) {
    StderrCapture stderrText;
    Gtk::Widget* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showConfigPage(page));
    auto* field = dynamic_cast<Gtk::Entry*>(named(*page, "mcp-delete-field"));
    ASSERT_NE(field, nullptr);
    auto* remove = named(*page, "mcp-delete-remove");

    // Opened, then cancelled with the keyboard still in the field.
    clickOn(inside(*page, "mcp-card-tool", "mcp-button-Remove"));
    ASSERT_TRUE(waitUntil([&] { return field->is_drawable(); }));
    type("DEL");
    EXPECT_EQ(field->get_text(), "DEL") << "the typed keys went nowhere";
    clickOn(byName(*page, "mcp-delete-cancel"));
    ASSERT_TRUE(waitUntil([&] { return !field->is_drawable(); }));

    json before = read();
    clickOn(inside(*page, "mcp-card-alpha", "mcp-button-Remove"));
    ASSERT_TRUE(waitUntil([&] { return field->is_drawable(); }));
    type("DELETE");
    EXPECT_EQ(field->get_text(), "DELETE");
    EXPECT_TRUE(remove->is_sensitive());
    clickOn(*remove);
    ASSERT_NO_FATAL_FAILURE(expectGoneFrom(before, "alpha"));
    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}

// A server added with the CLI while the window is open showed, after the next
// discovery, as a cloud server ("Managed by claude.ai") until a restart; and
// one switched back on stayed "waiting" until a discovery minutes later.
TEST_F(MCPPointerFlows, AServerTheCliAddedIsAUserServerAndReactivatingChecksIt) {
    StderrCapture stderrText;
    auto* panel = WorkspacePanels::mcpPanel(panels_.context);
    panel->set_size_request(300, -1);
    show(*panel);

    if (hasClaude()) {
        test::runClaudeCli({"mcp", "add", "-s", "user", "cliadded", "--", "echo", "hi"});
    } else {
        json doc = read();
        doc["mcpServers"]["cliadded"] = {{"type", "stdio"}, {"command", "echo"}, {"args", {"hi"}}};
        test::writeFile(file(), doc.dump(2));
    }
    ASSERT_TRUE(read()["mcpServers"].contains("cliadded"));
    test::writeFile(project_ + "/list.txt", "cliadded: echo hi - \u2714 Connected\n");
    panels_.mcp.refreshAllStatuses(); // the app's next discovery
    ASSERT_TRUE(waitUntil([&] { return named(*panel, "mcp-row-cliadded") && viewsAreQuiet(); }));
    ASSERT_EQ(entry("cliadded")->source, ConfigSource::claudeJson);

    const auto menuItem = [&](const std::string& item) {
        return [&, item]() -> Gtk::Widget* {
            auto* row = named(*panel, "mcp-row-cliadded");
            auto* menu = row ? first<Gtk::PopoverMenu>(*row) : nullptr;
            return menu && menu->get_mapped() ? labelled(*menu, item) : nullptr;
        };
    };
    clickOn(byName(*panel, "mcp-row-cliadded"), 3);
    clickOn(menuItem("Deactivate"));
    ASSERT_TRUE(waitWritten([&] { return !read()["mcpServers"].contains("cliadded"); }));
    ASSERT_TRUE(waitUntil([&] { return !entry("cliadded")->isActive && viewsAreQuiet(); }));

    clickOn(byName(*panel, "mcp-row-cliadded"), 3);
    clickOn(menuItem("Re-activate"));
    ASSERT_TRUE(waitWritten([&] { return read()["mcpServers"].contains("cliadded"); }));
    EXPECT_TRUE(waitUntil([&] { return entry("cliadded")->status == MCPStatus::connected(); }))
        << "checked at once, not left waiting";
    expectClaudeSees("cliadded", {"Scope: User config", "Command: echo"});

    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}

// The example pasted as it stands and left behind names no server of the
// user's: leaving the box takes it away, the example shows again and nothing
// is offered for adding. Text that differs from it stays where it was left.
TEST_F(MCPPointerFlows, TheExamplePastedAndLeftGivesWayToTheExampleAgain) {
    StderrCapture stderrText;
    Gtk::Widget* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(showConfigPage(page));
    auto* section = first<MCPAddServerSection>(*page);
    ASSERT_NE(section, nullptr);
    auto& editor = section->editor();
    const json before = read();

    // With blank lines around it, as a copy from a web page comes.
    paste(editor, "\n" + MCPPasteForm::placeholder() + "  \n");
    ASSERT_TRUE(waitUntil([&] { return named(*section, "mcp-add-parsed") != nullptr; }));
    EXPECT_FALSE(editor.isPlaceholderDrawn());
    // The box keeps Tab out of its text: the key moves the focus on.
    keys("Tab");
    ASSERT_TRUE(waitUntil([&] { return !editor.textView().has_focus(); }));
    EXPECT_TRUE(editor.isShowingPlaceholder());
    EXPECT_TRUE(editor.isPlaceholderDrawn());
    EXPECT_EQ(editor.text(), "");
    EXPECT_EQ(editor.textView().get_buffer()->get_text().raw(), "");
    EXPECT_EQ(named(*section, "mcp-add-parsed"), nullptr);

    std::string mine = MCPPasteForm::placeholder();
    mine.replace(mine.find("my-server"), std::string("my-server").size(), "my-tools");
    paste(editor, mine);
    keys("Tab");
    ASSERT_TRUE(waitUntil([&] { return !editor.textView().has_focus(); }));
    EXPECT_FALSE(editor.isShowingPlaceholder());
    EXPECT_FALSE(editor.isPlaceholderDrawn());
    EXPECT_EQ(editor.text(), mine);
    EXPECT_NE(named(*section, "mcp-add-parsed"), nullptr);
    EXPECT_EQ(read(), before) << "leaving the box adds nothing";

    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}

// Typing and pasting in the drawer's add form, and moving between the drawer's
// forms, as a person does it: the toolkit must never complain (a critical or
// a warning) while the result area follows each keystroke.
TEST_F(MCPPointerFlows, DrawerAddFormTypedAndPastedWithoutToolkitComplaints) {
    StderrCapture stderrText;
    auto [panel, drawer] = showPanelAndDrawer();

    clickOn(byName(*panel, "mcp-add-server"));
    ASSERT_TRUE(waitUntil([&] { return first<MCPAddServerForm>(*drawer) != nullptr; }));
    auto* form = first<MCPAddServerForm>(*drawer);
    clickOn(form->editor().textView());
    ASSERT_TRUE(waitUntil([&] { return form->editor().textView().has_focus(); }));
    // Each letter changes the parse: messages, then a server, then an error again.
    type(R"({"typed": {"command": "t", "args": ["a b"]}})");
    ASSERT_TRUE(waitUntil([&] { return named(*form, "mcp-add-parsed") != nullptr; }));
    keys("BackSpace BackSpace");
    ASSERT_TRUE(waitUntil([&] { return named(*form, "mcp-parse-message") != nullptr; }));

    // Twenty servers pasted over it: their list scrolls within the drawer,
    // which keeps its height, with the add button still inside it. Then a
    // long message-making paste, then nothing.
    const int drawerHeight = drawer->get_height();
    std::string lines = "{\n";
    for (int i = 0; i < 20; ++i)
        lines += "  \"s" + std::to_string(i) + "\": {\"command\": \"c\"}" + (i < 19 ? ",\n" : "\n");
    lines += "}";
    paste(form->editor(), lines);
    ASSERT_TRUE(waitUntil([&] { return named(*form, "mcp-add-parsed") != nullptr; }));
    settle(200);
    EXPECT_EQ(drawer->get_height(), drawerHeight);
    graphene_rect_t button;
    ASSERT_TRUE(
        gtk_widget_compute_bounds(named(*form, "mcp-add-parsed")->gobj(), drawer->gobj(), &button));
    EXPECT_GT(button.size.height, 0);
    EXPECT_LE(button.origin.y + button.size.height, drawerHeight);
    paste(form->editor(), std::string(5000, '{'));
    ASSERT_TRUE(waitUntil([&] { return named(*form, "mcp-parse-message") != nullptr; }));
    keys("ctrl+a Delete");
    settle(300);

    // Over to a server's detail and back to the form.
    clickOn(byName(*panel, "mcp-row-tool"));
    ASSERT_TRUE(waitUntil([&] { return first<MCPServerDetailForm>(*drawer) != nullptr; }));
    clickOn(byName(*panel, "mcp-add-server"));
    ASSERT_TRUE(waitUntil([&] { return first<MCPAddServerForm>(*drawer) != nullptr; }));
    settle(300);

    EXPECT_EQ(stderrText.toolkitComplaints(), std::vector<std::string>{});
}
