// Registering live terminal views under tab and session ids.
// ADAPTER: stands in for the shared terminal registry until it is on this
// branch; same semantics (strong references, last registration wins).
#pragma once

#include "ui/terminal/VteTerminalView.h"

#include <memory>
#include <string>

namespace vantorel {

class TerminalRegistration {
  public:
    static void registerTerminal(const std::string& id, std::shared_ptr<VteTerminalView> view);
    static void unregister(const std::string& id);
    static std::shared_ptr<VteTerminalView> terminal(const std::string& id);
};

} // namespace vantorel
