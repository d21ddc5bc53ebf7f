// A terminal view that records what is typed into it, for tests without a display.
#pragma once

#include "core/TerminalView.h"

#include <string>

namespace vantorel::test {

class FakeTerminal : public TerminalView {
  public:
    void focus() override { ++focused; }
    void sendText(std::string_view text) override { typed += text; }
    int focused = 0;
    std::string typed;
};

} // namespace vantorel::test
