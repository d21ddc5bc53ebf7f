// The one-line text of a server's arguments in the edit forms: each argument
// quoted as a POSIX shell would need it, and typed text split back into
// arguments by the same rules, so any list survives a round trip.
#pragma once

#include "base/Result.h"

#include <string>
#include <vector>

namespace vantorel {

class MCPArgumentsText {
  public:
    // Arguments without blanks, quotes or other shell characters stay bare;
    // the others (and empty ones) are put in single quotes.
    static std::string join(const std::vector<std::string>& args);

    // Splits at unquoted blanks (Unicode blanks and line breaks included).
    // Single quotes keep everything literally; double quotes keep all but
    // a backslash before $, `, ", \ or a line break; outside quotes a
    // backslash keeps the next character. Nothing is expanded: $HOME, ~
    // and * stay as typed. Text a shell would not finish reading (an open
    // quote, a last lone backslash) is an error naming the problem.
    static Result<std::vector<std::string>> split(const std::string& text);
};

} // namespace vantorel
