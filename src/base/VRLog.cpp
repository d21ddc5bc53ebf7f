// VRLog over GLib structured logging: journald where it runs, stderr elsewhere.
#include "base/VRLog.h"

#include "base/MarkedPaths.h"

#include <glib.h>

#include <mutex>
#include <string>
#include <unistd.h>

namespace vantorel {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

VRLog::Sink& testSink() {
    static VRLog::Sink sink;
    return sink;
}

// GLib's default writer drops info and debug entries unless G_MESSAGES_DEBUG
// names the domain; our info entries are always kept (our debug entries were
// already filtered by that rule in write()), and other domains keep GLib's
// rules.
GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    // Entries come from the workers as well as the main thread, and GLib's
    // stream writer stamps each with localtime(), whose buffer is shared by
    // every thread: one entry at a time.
    static std::recursive_mutex writing;
    std::lock_guard lock(writing);
    bool ours = false;
    for (gsize i = 0; i < count; ++i) {
        if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0 &&
            g_strcmp0(static_cast<const char*>(fields[i].value), VRLog::kDomain) == 0) {
            ours = true;
            break;
        }
    }
    if (!ours)
        return g_log_writer_default(level, fields, count, nullptr);
    if (g_log_writer_is_journald(fileno(stderr)) &&
        g_log_writer_journald(level, fields, count, nullptr) == G_LOG_WRITER_HANDLED)
        return G_LOG_WRITER_HANDLED;
    return g_log_writer_standard_streams(level, fields, count, nullptr);
}

void installWriter() {
    static std::once_flag once;
    std::call_once(once, [] { g_log_set_writer_func(writer, nullptr, nullptr); });
}

} // namespace

void VRLog::setSinkForTesting(Sink sink) {
    std::lock_guard lock(sinkMutex());
    testSink() = std::move(sink);
}

void VRLog::write(Level level, std::string_view message) {
    // A path named in a notice or an error is whole and plain here, as the
    // file's real name reads, whatever a window makes of it.
    const std::string text = MarkedPaths::forLog(message);
    {
        std::lock_guard lock(sinkMutex());
        if (testSink()) {
            testSink()(level, text);
            return;
        }
    }
    // As GLib's own writer: debug entries only when G_MESSAGES_DEBUG names
    // our domain or "all". Info and error entries are always kept.
    if (level == Level::Debug && g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, kDomain))
        return;
    installWriter();
    // Our errors are runtime conditions (a file that would not parse, a
    // peer that timed out), not programming errors: GLib's critical level
    // would make G_DEBUG=fatal-criticals abort on them, and its error level
    // always aborts. An error entry is a warning-level GLib entry carrying
    // the syslog "err" priority.
    GLogLevelFlags flags = G_LOG_LEVEL_WARNING;
    const char* priority = "3";
    if (level == Level::Info) {
        flags = G_LOG_LEVEL_INFO;
        priority = "6";
    } else if (level == Level::Debug) {
        flags = G_LOG_LEVEL_DEBUG;
        priority = "7";
    }
    // The message travels as a field value, never as a format.
    const GLogField fields[] = {
        {"GLIB_DOMAIN", kDomain, -1},
        {"PRIORITY", priority, -1},
        {"CATEGORY", kCategory, -1},
        {"MESSAGE", text.c_str(), -1},
    };
    g_log_structured_array(flags, fields, G_N_ELEMENTS(fields));
}

} // namespace vantorel
