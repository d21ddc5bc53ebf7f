// What the core needs of a live terminal-emulator view; the terminal host implements it.
#pragma once

#include <string_view>

namespace vantorel {

class TerminalView {
  public:
    virtual ~TerminalView() = default;

    // Makes the view its window's keyboard focus.
    virtual void focus() = 0;
    // Types the UTF-8 text into the child's terminal input, as if typed on the keyboard.
    virtual void sendText(std::string_view text) = 0;
};

} // namespace vantorel
