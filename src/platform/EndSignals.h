// Signals that ask the application to end (SIGTERM, SIGINT, SIGHUP), handed
// to the main loop one by one, however close together they arrive.
#pragma once

#include "base/Result.h"

#include <functional>
#include <memory>
#include <vector>

namespace vantorel {

class EndSignals {
  public:
    using Handler = std::function<void(int signal)>;

    // From now on each of signals delivered to the process reaches onSignal
    // on the default main context, once per delivery and in no merged form:
    // a second SIGTERM while the first waits for the loop is a second call.
    // The process's children start with the dispositions they had before
    // (handlers are reset on exec; nothing is ignored or blocked here) and
    // without the descriptor that wakes the loop. One set at a time per
    // process; fails, naming the call, when the system refuses one.
    static Result<std::unique_ptr<EndSignals>> install(const std::vector<int>& signals,
                                                       Handler onSignal);
    // Puts back the dispositions found at install.
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

  private:
    struct Installed;
    explicit EndSignals(std::unique_ptr<Installed> installed);
    std::unique_ptr<Installed> installed_;
};

} // namespace vantorel
