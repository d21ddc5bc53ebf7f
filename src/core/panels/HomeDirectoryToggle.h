// The status bar's home button: whether the shown directory is the
// configured home directory for new sessions, and making it so or clearing it.
#pragma once

#include <optional>
#include <string>

namespace vantorel::HomeDirectoryToggle {

// The directory in its "~" form equals the stored value exactly: the stored
// value is not expanded, and case, trailing slashes and links are not
// normalised, so an absolute path under the home folder never matches.
bool isActive(const std::optional<std::string>& storedHome,
              const std::optional<std::string>& activeDirectory);

// The value to store after a click on the button showing the directory:
// none when the "~" form is already stored, else that "~" form.
std::optional<std::string> toggled(const std::optional<std::string>& storedHome,
                                   const std::string& directory);

// Reads the configuration afresh and tells whether the directory is home.
bool check(const std::optional<std::string>& activeDirectory);
// Reads the configuration, flips its home directory as above and saves it
// whole; returns whether the directory is home now. A failed save is logged
// by the configuration and the returned state stands all the same.
bool toggle(const std::string& directory);

} // namespace vantorel::HomeDirectoryToggle
