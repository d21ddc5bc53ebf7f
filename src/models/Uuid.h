// Random (version 4) UUIDs as lower-case text.
#pragma once

#include <string>

namespace vantorel {

std::string newUuid();

} // namespace vantorel
