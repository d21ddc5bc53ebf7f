// Makes GTK and GLib warnings and criticals abort the run while it lives, so
// a UI flow fails on the first one instead of passing with it logged.
#pragma once

#include <glib.h>

namespace vantorel::test {

class WarningsAreFatal {
  public:
    WarningsAreFatal()
        : before_(g_log_set_always_fatal(static_cast<GLogLevelFlags>(
              G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) {}
    ~WarningsAreFatal() { g_log_set_always_fatal(before_); }
    WarningsAreFatal(const WarningsAreFatal&) = delete;
    WarningsAreFatal& operator=(const WarningsAreFatal&) = delete;

  private:
    GLogLevelFlags before_;
};

} // namespace vantorel::test
