// Main-loop stall meter. Builds the real main window (and the MCP panel and
// drawer forms on its registry) under the current display, in a sealed home
// whose ~/.claude.json is several megabytes and holds a 3 MB argument and a
// 1 MB environment value, and whose project's .mcp.json holds 2,000
// arguments of 2.5 KB. It then drives the flows people hit: opening the MCP
// page, Test All, a status change, an add, a toggle, another program
// rewriting ~/.claude.json a hundred times a second, the typed removal, a
// paste into the drawer, skin and mode switches, and a 5 MB document.
//
// While each flow runs, a high-priority 5 ms timer notes how late each of its
// turns comes: the main loop can serve nothing else meanwhile. Printed per
// flow: the longest stall and the 99th percentile, in milliseconds; then the
// memory the big arguments cost and the time a card with a 1 MB argument
// takes to be built and drawn.
#include "app/MainWindow.h"
#include "core/AppActions.h"
#include "core/SessionManager.h"
#include "core/SessionStore.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPEditDraft.h"
#include "core/skins/SkinManager.h"
#include "ui/mcp/MCPAddServerForm.h"
#include "ui/mcp/MCPConfigView.h"
#include "ui/mcp/MCPDeleteOverlay.h"
#include "ui/mcp/MCPPanel.h"
#include "ui/mcp/MCPServerCard.h"
#include "ui/mcp/MCPServerDetailForm.h"
#include "ui/mcp/MCPTextEditor.h"

#include <glib.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using json = nlohmann::json;
using namespace vantorel;

namespace {

constexpr int kTickMilliseconds = 5;

double since(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Notes, while running, how much later than due each turn of a 5 ms timer
// at high priority comes: the time the main loop was busy elsewhere.
class StallMeter {
  public:
    void start() {
        stalls_.clear();
        last_ = Steady::now();
        id_ = g_timeout_add_full(G_PRIORITY_HIGH, kTickMilliseconds, &StallMeter::tick, this,
                                 nullptr);
    }
    void stop() {
        // The turn that was due when the flow ended counts too.
        stalls_.push_back(std::max(0.0, since(last_) - kTickMilliseconds));
        g_source_remove(id_);
        id_ = 0;
    }
    double longest() const {
        return stalls_.empty() ? 0 : *std::max_element(stalls_.begin(), stalls_.end());
    }
    double percentile99() const {
        if (stalls_.empty())
            return 0;
        std::vector<double> sorted = stalls_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    size_t turns() const { return stalls_.size(); }

  private:
    static gboolean tick(gpointer data) {
        auto* self = static_cast<StallMeter*>(data);
        const double late = since(self->last_) - kTickMilliseconds;
        self->stalls_.push_back(std::max(0.0, late));
        self->last_ = Steady::now();
        return G_SOURCE_CONTINUE;
    }

    std::vector<double> stalls_;
    Steady::time_point last_;
    guint id_ = 0;
};

StallMeter meter;

// Runs the main loop until `done` holds (or the limit passes), then on for
// `settle` milliseconds so the work the flow queued is measured too.
bool runUntil(const std::function<bool()>& done, double limitMs = 20000, double settleMs = 300) {
    const auto start = Steady::now();
    while (!done()) {
        if (since(start) > limitMs)
            return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    const auto end = Steady::now();
    while (since(end) < settleMs)
        g_main_context_iteration(nullptr, TRUE);
    return true;
}

void settle(double ms) {
    runUntil([] { return true; }, 0, ms);
}

void flow(const std::string& name, const std::function<void()>& action,
          const std::function<bool()>& done, double settleMs = 300) {
    settle(200);
    meter.start();
    action();
    const bool finished = runUntil(done, 30000, settleMs);
    meter.stop();
    std::printf("%-44s %9.1f %9.1f %7zu%s\n", name.c_str(), meter.longest(), meter.percentile99(),
                meter.turns(), finished ? "" : "  (did not finish)");
    std::fflush(stdout);
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void writeFile(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// A home of its own: the bench never reads or writes the user's files.
std::string sealedHome() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-stall-XXXXXX").string();
    const std::string home = mkdtemp(pattern.data());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    return home;
}

// Twelve ordinary servers, one with a 3 MB argument and a 1 MB environment
// value, and about 5 MB of the other things Claude Code keeps in its file.
void writeClaudeFiles(const std::string& home, const std::string& project) {
    json doc;
    doc["numStartups"] = 42;
    for (int i = 0; i < 12; ++i)
        doc["mcpServers"]["server-" + std::to_string(i)] = {
            {"command", "npx"}, {"args", {"-y", "@org/server-" + std::to_string(i)}}};
    doc["mcpServers"]["big-args"] = {{"command", "node"},
                                     {"args", {"--data", std::string(3 * 1024 * 1024, 'a')}},
                                     {"env", {{"BLOB", std::string(1024 * 1024, 'e')}}}};
    for (int p = 0; p < 500; ++p) {
        json history = json::array();
        for (int h = 0; h < 10; ++h)
            history.push_back(
                {{"display", std::string(1000, 'h')}, {"pastedContents", json::object()}});
        doc["projects"]["/work/project-" + std::to_string(p)] = {{"history", history},
                                                                 {"allowedTools", json::array()}};
    }
    writeFile(home + "/.claude.json", doc.dump(2));

    json local;
    std::vector<std::string> args(2000, std::string(2560, 'p'));
    local["mcpServers"]["project-many-args"] = {{"command", "python"}, {"args", args}};
    writeFile(project + "/.mcp.json", local.dump());

    // What the stand-in for `claude mcp list` reports, after a short wait.
    std::string list;
    for (int i = 0; i < 12; ++i)
        list += "server-" + std::to_string(i) + ": npx -y @org/server-" + std::to_string(i) +
                " - \u2714 Connected\n";
    writeFile(project + "/list.txt", list);
    const std::string claude = home + "/.local/bin/claude";
    writeFile(claude, "#!/bin/sh\nsleep 0.3\ncat ./list.txt 2>/dev/null\n");
    chmod(claude.c_str(), 0755);
}

template <class T> T* findIn(Gtk::Widget& root) {
    if (auto* found = dynamic_cast<T*>(&root))
        return found;
    for (auto* child = root.get_first_child(); child; child = child->get_next_sibling())
        if (auto* found = findIn<T>(*child))
            return found;
    return nullptr;
}

const MCPServerEntry* listed(MCPServerRegistry& registry, const std::string& id) {
    for (const auto& e : registry.servers())
        if (e.id == id)
            return &e;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const std::string skins =
        argc > 1 ? argv[1] : std::string(VANTOREL_SOURCE_DIR) + "/resources/skins";
    const std::string home = sealedHome();
    const std::string project = home + "/project";
    writeClaudeFiles(home, project);

    auto app =
        Gtk::Application::create("dev.vantorel.stallbench", Gio::Application::Flags::NON_UNIQUE);
    gtk_init();
    auto& skinManager = SkinManager::shared();
    skinManager.setApplicationSkinsDirectory(skins);
    skinManager.discoverSkins();

    AppActions actions;
    auto store = SessionStore::openInMemory();
    MainWindow window(actions, *store);
    window.set_default_size(1400, 900);
    window.present();
    auto& shell = window.shell();
    auto& manager = shell.sessionManager();
    auto& registry = shell.mcpRegistry();
    settle(500);

    std::printf("%-44s %9s %9s %7s\n", "flow", "longest", "p99", "turns");

    const auto quiet = [&] { return !registry.isRefreshing() && !registry.hasPendingFileWork(); };
    const long idleKilobytes = residentKilobytes();

    // The session in the project folder: the registry loads both files.
    SessionManager::SessionRef session;
    flow(
        "session in a folder with big .mcp.json",
        [&] { session = manager.createSession("bench", project); },
        [&] { return listed(registry, "project-many-args") && quiet(); });
    MCPConfigView* page = nullptr;
    flow(
        "open the MCP page (big args)", [&] { manager.addTab(TabKind::mcpConfig(), *session); },
        [&] {
            page = findIn<MCPConfigView>(window);
            return page && page->get_mapped() && page->card("big-args");
        },
        600);
    const long pageKilobytes = residentKilobytes();
    if (!page) {
        std::printf("the MCP page did not open\n");
        return 1;
    }

    // The panel and the drawer's forms on the same registry, beside the window.
    Gtk::Window side;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    auto* panel = Gtk::make_managed<MCPPanel>(registry, MCPPanel::Callbacks{});
    auto* addForm = Gtk::make_managed<MCPAddServerForm>(registry);
    auto* detail = Gtk::make_managed<MCPServerDetailForm>(registry, "big-args", [] {});
    column->append(*panel);
    column->append(*addForm);
    column->append(*detail);
    side.set_child(*column);
    side.set_default_size(900, 900);
    flow(
        "open the panel and drawer forms", [&] { side.present(); },
        [&] { return panel->get_mapped(); });

    flow(
        "Test All", [&] { registry.refreshAllStatuses(); }, quiet);
    flow(
        "Test All, twice more",
        [&] {
            registry.refreshAllStatuses();
            registry.refreshAllStatuses();
        },
        quiet);
    flow(
        "one server's status changes",
        [&] {
            registry.updateServerStatus("server-3", MCPStatus::failed("refused"), std::nullopt,
                                        std::nullopt);
        },
        [] { return true; });
    flow(
        "add a server to the big file",
        [&] {
            registry.addServer("bench-added", "npx", {"-y", "x"}, {}, std::nullopt);
        },
        [&] { return listed(registry, "bench-added") && quiet(); });
    flow(
        "switch a server off", [&] { registry.toggleServer("server-5"); },
        [&] {
            return listed(registry, "server-5") && !listed(registry, "server-5")->isActive &&
                   quiet();
        });
    flow(
        "switch it on again", [&] { registry.toggleServer("server-5"); },
        [&] { return listed(registry, "server-5")->isActive && quiet(); });
    {
        // Another program rewriting the big file by renames, 100 times a
        // second for a second; its last write adds a server.
        constexpr int kWrites = 100;
        const std::string path = home + "/.claude.json";
        const uint64_t readsBefore = registry.rereadCount();
        std::atomic<bool> writing = true;
        std::thread writer;
        flow(
            "another program rewrites the big file 100/s",
            [&] {
                writer = std::thread([&] {
                    json doc = json::parse(std::ifstream(path), nullptr, false);
                    const std::string same = doc.dump(2);
                    doc["mcpServers"]["bench-outside"] = {{"command", "x"}};
                    const std::string last = doc.dump(2);
                    for (int i = 0; i < kWrites; ++i) {
                        const auto next = Steady::now() + std::chrono::milliseconds(10);
                        writeFile(path + ".tmp.bench", i + 1 < kWrites ? same : last);
                        fs::rename(path + ".tmp.bench", path);
                        std::this_thread::sleep_until(next);
                    }
                    writing = false;
                });
            },
            [&] { return !writing && listed(registry, "bench-outside") && quiet(); });
        writer.join();
        std::printf("  %d rewrites read %llu times\n", kWrites,
                    static_cast<unsigned long long>(registry.rereadCount() - readsBefore));
    }

    auto& deletion = page->deleteConfirmation();
    flow(
        "open the delete overlay", [&] { deletion.open(*listed(registry, "bench-added")); },
        [&] { return deletion.isOpen(); });
    const std::string word = MCPDeleteConfirmation::kConfirmWord;
    for (size_t n = 1; n <= word.size(); ++n)
        flow(
            "type \"" + word.substr(0, n) + "\"",
            [&] { deletion.setConfirmText(word.substr(0, n)); }, [] { return true; }, 100);
    flow(
        "remove from the big file",
        [&] {
            auto* overlay = findIn<MCPDeleteOverlay>(*page);
            g_signal_emit_by_name(overlay->removeButton().gobj(), "clicked");
        },
        [&] { return !deletion.isOpen() && quiet(); });

    std::string pasted = "{\n";
    for (int i = 0; i < 20; ++i)
        pasted += "  \"pasted-" + std::to_string(i) + "\": {\"command\": \"c\"}" +
                  (i < 19 ? ",\n" : "\n");
    pasted += "}";
    flow(
        "paste 20 servers into the drawer form",
        [&] { addForm->editor().textView().get_buffer()->set_text(pasted); },
        [&] { return addForm->form().result().has_value(); });
    flow(
        "edit the big server in the drawer",
        [&] { detail->startEdit(*listed(registry, "big-args")); }, [] { return true; });

    // A card for a server with a 1 MB argument, built and drawn on its own.
    {
        MCPServerEntry entry;
        entry.id = entry.name = "one-megabyte";
        entry.command = "node";
        entry.args = {"--blob", std::string(1024 * 1024, 'm')};
        MCPEditDraft draft;
        Gtk::Window cardWindow;
        cardWindow.set_default_size(600, 300);
        MCPServerCard* card = nullptr;
        bool drawn = false;
        Steady::time_point start;
        double builtMs = 0;
        double shownMs = 0;
        flow(
            "a card with a 1 MB argument",
            [&] {
                start = Steady::now();
                card = Gtk::make_managed<MCPServerCard>(entry, draft, MCPServerCard::Actions{});
                builtMs = since(start);
                cardWindow.set_child(*card);
                cardWindow.present();
            },
            [&] {
                if (!drawn && card && card->get_mapped() && card->get_width() > 0) {
                    drawn = true;
                    shownMs = since(start);
                }
                return drawn;
            });
        std::printf("  1 MB card: built in %.1f ms, built and laid out in %.1f ms "
                    "(a frame is 16.7 ms)\n",
                    builtMs, shownMs);
        cardWindow.hide();
    }

    // Skin and mode switches across the built-in skins, with the MCP page shown.
    std::vector<std::optional<std::string>> ids = {std::nullopt};
    for (const auto& skin : skinManager.availableSkins())
        if (!skin.id.empty() && skin.id != "default")
            ids.push_back(skin.id);
    for (const auto& id : ids)
        for (bool dark : {false, true})
            flow(
                "skin " + id.value_or("default") + (dark ? " dark" : " light"),
                [&] {
                    skinManager.setIsDark(dark);
                    skinManager.setActiveSkinID(id);
                },
                [] { return true; }, 1500);

    // A 5 MB Markdown document opened in a tab.
    const std::string document = home + "/big.md";
    {
        std::string text;
        while (text.size() < 5 * 1024 * 1024)
            text += "## Heading\n\nSome *emphasis*, `code` and a [link](https://example.com) in a "
                    "paragraph that goes on for a while.\n\n- item one\n- item two\n\n";
        writeFile(document, text);
    }
    flow(
        "open a 5 MB document",
        [&] { manager.addTab(TabKind::markdown("big.md", document), *session, true); },
        [] { return true; }, 5000);

    std::printf("\nresident memory: %ld MB idle, %ld MB with the MCP page of big args "
                "(+%ld MB)\n",
                idleKilobytes / 1024, pageKilobytes / 1024, (pageKilobytes - idleKilobytes) / 1024);

    side.hide();
    window.hide();
    settle(100);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
