// Output throughput of a Vantorel terminal tab against a bare VTE terminal in
// a minimal window, in the same run: the time to cat a large text file to
// its end. Run under a display (xvfb-run works): terminal_throughput_bench [MB]
#include "core/TerminalRegistry.h"
#include "models/TerminalSession.h"
#include "ui/terminal/StageContainerView.h"
#include "ui/terminal/TerminalHostView.h"

#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <gtkmm/window.h>
#include <vte/vte.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Each side is timed this many times and main reports only the fastest run, so a single slow round
// does not decide the comparison.
constexpr int kRounds = 3;

// Blocks on the default main context, one event at a time, until a child-exited handler sets the
// flag. If the child never exits, this never returns.
void iterateUntil(const bool& flag) {
    while (!flag)
        g_main_context_iteration(nullptr, true);
}

// Writes lines of 101 bytes (100 letters cycling a to z, plus a newline) to fill about the
// requested size. For 50 MB that is 52428800 / 101 = 519097 lines.
std::string makeText(const std::string& dir, int megabytes) {
    const std::string path = dir + "/text.txt";
    std::ofstream out(path);
    std::string line;
    for (int i = 0; i < 100; ++i)
        line += static_cast<char>('a' + i % 26);
    line += "\n";
    const long lines = static_cast<long>(megabytes) * 1024 * 1024 / static_cast<long>(line.size());
    for (long i = 0; i < lines; ++i)
        out << (i % 16 == 0 ? "\033[32m" : "") << line << (i % 16 == 0 ? "\033[0m" : "");
    return path;
}

// A bare VteTerminal in a minimal window running "cat file".
double bare(const std::string& file) {
    // Same default window size as the tab side, so both terminals start from the same space.
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 600);
    GtkWidget* term = vte_terminal_new();
    // Same font and scrolling as our tabs, so only our own work differs.
    PangoFontDescription* font = pango_font_description_from_string("Monospace");
    pango_font_description_set_absolute_size(font, 13 * PANGO_SCALE);
    vte_terminal_set_font(VTE_TERMINAL(term), font);
    pango_font_description_free(font);
    vte_terminal_set_scroll_on_output(VTE_TERMINAL(term), FALSE);
    // The same grid as our tab: its container insets the terminal.
    gtk_widget_set_margin_top(term, vantorel::StageContainerView::padTop);
    gtk_widget_set_margin_bottom(term, vantorel::StageContainerView::padBottom);
    gtk_widget_set_margin_start(term, vantorel::StageContainerView::padLeft);
    gtk_widget_set_margin_end(term, vantorel::StageContainerView::padRight);
    gtk_window_set_child(GTK_WINDOW(window), term);
    gtk_window_present(GTK_WINDOW(window));
    bool done = false;
    g_signal_connect(
        term, "child-exited",
        G_CALLBACK(+[](VteTerminal*, int, gpointer d) { *static_cast<bool*>(d) = true; }), &done);
    const char* argv[] = {"/bin/cat", file.c_str(), nullptr};
    // The clock starts just before the spawn, so the time covers starting cat, reading its output
    // and processing it up to the child's exit.
    const auto start = Clock::now();
    vte_terminal_spawn_async(VTE_TERMINAL(term), VTE_PTY_DEFAULT, nullptr, const_cast<char**>(argv),
                             nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, -1, nullptr,
                             nullptr, nullptr);
    iterateUntil(done);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Both grids are printed so a run can confirm the two terminals had the same columns and rows;
    // unequal grids would make the timings incomparable.
    std::printf("  bare grid %ldx%ld\n", vte_terminal_get_column_count(VTE_TERMINAL(term)),
                vte_terminal_get_row_count(VTE_TERMINAL(term)));
    gtk_window_destroy(GTK_WINDOW(window));
    return seconds;
}

// Our terminal tab: container, theming, coordinator and registry, with a
// "shell" that cats the file (it ignores the login flag and the start line).
double ours(const std::string& shell) {
    auto* window = new Gtk::Window();
    window->set_default_size(900, 600);
    // The session's shell is the generated script, so the tab's child is cat on the text file.
    auto session = std::make_shared<vantorel::TerminalSession>("Terminal", "/tmp", shell, 0);
    vantorel::TerminalHostView host{session, {}, std::string("bench-tab"), std::nullopt};
    // Unlike the bare side, the clock starts before the view is built, so creating the tab's view
    // is part of this side's time.
    const auto start = Clock::now();
    auto* view = host.makeView();
    window->set_child(*view);
    window->present();
    bool done = false;
    g_signal_connect(
        view->terminal()->terminal(), "child-exited",
        G_CALLBACK(+[](VteTerminal*, int, gpointer d) { *static_cast<bool*>(d) = true; }), &done);
    iterateUntil(done);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    VteTerminal* vt = view->terminal()->terminal();
    std::printf("  our grid  %ldx%ld\n", vte_terminal_get_column_count(vt),
                vte_terminal_get_row_count(vt));
    // Both the tab id and the session id are unregistered, so the next round does not find this
    // round's terminal under either key.
    vantorel::TerminalRegistry::shared().unregister("bench-tab");
    vantorel::TerminalRegistry::shared().unregister(session->id);
    window->destroy();
    delete window;
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to 50 MB; a non-numeric argument gives 0 from atoi.
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 50;
    gtk_init();
    Gtk::init_gtkmm_internals();
    char dirTemplate[] = "/tmp/vantorel-bench-XXXXXX";
    const std::string dir = ::mkdtemp(dirTemplate);
    const std::string file = makeText(dir, megabytes);
    const std::string shell = dir + "/cat-shell";
    {
        std::ofstream s(shell);
        // exec replaces the shell with cat, so child-exited comes when cat finishes. Single quotes
        // keep the temporary path as one argument.
        s << "#!/bin/sh\nexec /bin/cat '" << file << "'\n";
    }
    ::chmod(shell.c_str(), 0755);

    std::vector<double> bareTimes, ourTimes;
    // The two sides alternate within each round, so both see similar system conditions across the
    // run.
    for (int round = 0; round < kRounds; ++round) {
        bareTimes.push_back(bare(file));
        ourTimes.push_back(ours(shell));
    }
    auto best = [](const std::vector<double>& v) {
        double b = v.front();
        for (double x : v)
            b = std::min(b, x);
        return b;
    };
    // Example: b = 1.0 s and o = 1.2 s give 50.0 and 41.7 MB/s for 50 MB and a difference of +20.0
    // %.
    const double b = best(bareTimes), o = best(ourTimes);
    std::printf("cat of %d MB (best of %d rounds)\n", megabytes, kRounds);
    std::printf("  bare VTE terminal:   %.3f s  (%.1f MB/s)\n", b, megabytes / b);
    std::printf("  Vantorel terminal:   %.3f s  (%.1f MB/s)\n", o, megabytes / o);
    std::printf("  difference:          %+.1f %%\n", (o - b) / b * 100);
    ::unlink(file.c_str());
    ::unlink(shell.c_str());
    ::rmdir(dir.c_str());
    return 0;
}
