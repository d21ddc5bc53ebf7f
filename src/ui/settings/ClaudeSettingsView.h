// The content of a Claude Code settings tab (global or project): model,
// permissions, environment, companion files, commands or plugins, and the
// save bar. Everything it does goes through ClaudeSettingsEditorModel.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/settings/ClaudeSettingsEditorModel.h"
#include "ui/settings/SettingsSaveBar.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ClaudeSettingsView : public Gtk::Overlay {
  public:
    ClaudeSettingsView(ConfigEditorTarget target,
                       const std::optional<std::string>& workingDirectory);

    ClaudeSettingsEditorModel& model() { return model_; }
    // What coming on screen does (also run on every map).
    void appear();

    SettingsSaveBar& saveBar() { return saveBar_; }
    Gtk::Button& createFileButton() { return createFile_; }
    Gtk::Label& readOnlyLine() { return readOnlyLine_; }

  private:
    Gtk::Widget& buildHeader();
    Gtk::Widget& buildNotice();
    Gtk::Widget& buildModelSection();
    Gtk::Widget& buildPermissionsSection();
    Gtk::Widget& buildEnvSection();
    Gtk::Label& badge();
    void refreshChrome();
    void refreshModelPicker();
    void rebuildExtraConfigs();
    void rebuildCommands();
    void rebuildPlugins();

    ClaudeSettingsEditorModel model_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 24};
    Gtk::Button createFile_;
    Gtk::Label errorLine_;
    Gtk::Label readOnlyLine_;
    std::vector<Gtk::Widget*> editors_; // the sections a read-only file locks
    Gtk::Box notice_{Gtk::Orientation::VERTICAL, 12};
    Gtk::DropDown modelPicker_;
    Gtk::Label* modelBadge_ = nullptr;
    Gtk::Label* permissionsBadge_ = nullptr;
    Gtk::Label* envBadge_ = nullptr;
    Gtk::Box extraSection_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box extraBody_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box scopeBody_{Gtk::Orientation::VERTICAL, 0};
    SettingsSaveBar saveBar_;
    bool refreshing_ = false;
    ConnectionHolder connections_;
};

} // namespace vantorel
