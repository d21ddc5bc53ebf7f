// The application's only way of logging: one ready-made message per entry,
// each path marked in it (MarkedPaths) written whole and plain.
#pragma once

#include <functional>
#include <string_view>

namespace vantorel {

class VRLog {
  public:
    enum class Level { Error, Info, Debug };

    static void error(std::string_view message) { write(Level::Error, message); }
    static void info(std::string_view message) { write(Level::Info, message); }
    static void debug(std::string_view message) { write(Level::Debug, message); }

    // Debug entries reach the system log only when G_MESSAGES_DEBUG names
    // kDomain or "all". Tests observe every entry here, as the log would
    // write it, instead of the system log; pass nullptr to restore.
    using Sink = std::function<void(Level, std::string_view)>;
    static void setSinkForTesting(Sink sink);

    static constexpr const char* kDomain = "dev.vantorel.app";
    static constexpr const char* kCategory = "general";

  private:
    static void write(Level level, std::string_view message);
};

} // namespace vantorel
