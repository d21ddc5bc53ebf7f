// Creation of session records.
#include "models/TerminalSession.h"

#include "models/Uuid.h"

namespace vantorel {

// The clock is read twice, createdAt first by member order, so the two times may differ slightly.
TerminalSession::TerminalSession(std::string n, std::string wd, std::string shell, int color)
    : id(newUuid()), name(std::move(n)), workingDirectory(std::move(wd)),
      shellPath(std::move(shell)), createdAt(Clock::now()), lastActivity(Clock::now()),
      colorIndex(color) {}

} // namespace vantorel
