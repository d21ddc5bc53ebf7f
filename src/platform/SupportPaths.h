// Where Vantorel keeps its files: everything derives from HOME and the XDG
// variables at the moment of the call, so a test can run in a temporary home.
#pragma once

#include <string>

namespace vantorel {

class SupportPaths {
  public:
    // $HOME, else the password database's home folder.
    static std::string homeDirectory();
    // $XDG_DATA_HOME when absolute, else ~/.local/share.
    static std::string dataHome();
    // $XDG_CONFIG_HOME when absolute, else ~/.config.
    static std::string configHome();
    // The support folder, "<data home>/dev.vantorel"; not created.
    static std::string supportFolder();
    // Creates the support folder with its parents (0700). Empty on success,
    // else the description of the failure.
    static std::string ensureSupportFolder();

    static std::string storePath() { return supportFolder() + "/vantorel.store"; }
    static std::string configPath() { return supportFolder() + "/config.json"; }
    static std::string rankPath() { return supportFolder() + "/.rank"; }
    static std::string userDefaultsPath() { return supportFolder() + "/user-defaults.ini"; }

    static constexpr const char* kAppId = "dev.vantorel";
    static constexpr const char* kStoreName = "vantorel.store";
};

} // namespace vantorel
