#pragma once
// The object behind the service functions (object 858): the maintenance
// page of Setup, the maintenance menu (Shift+F8 while the page is open),
// the system information page and the batch update of the menu.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HPresetIds.h"

class HCascadingMenuSpec;
class HMenuResApplicant;

class HMaintenance : public HObject {
 public:
  static constexpr int32_t kId = MAINTENANCE_ID;
  enum Mail : int32_t {
    // The same mail the preset manager hears to put its factory package in.
    MAINT_MAIL_UPDATE = MAIL_INSTALL_FACTORY,
    MAINT_MAIL_ENTER = 542,
    MAINT_MAIL_LEAVE = MAIL_LEAVE_MAINTENANCE,
    MAINT_MAIL_PRODUCT_CONFIG = 576,
    MAINT_MAIL_SYSTEM_INFO = 578,
    MAINT_MAIL_MENU = 620,
  };
  // The update mail's data for the batch updates.
  static constexpr int32_t kLocalBatchUpdate = 0xFFFE, kRemoteBatchUpdate = 0xFFFF;

  explicit HMaintenance(HObject* parent);
  ~HMaintenance() override;
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage&) override {}

  // The menu as the current user's rights give it.
  static std::unique_ptr<HCascadingMenuSpec> BuildMaintenanceMenu();
  const HCascadingMenuSpec* GetMenuSpec() const { return m_spec.get(); }
  bool IsRebootPending() const { return m_rebootPending; }
  // The keyboard program's fixed file.
  static constexpr const char* kKeyboardProgramFile = "e:\\KEY.KUG";
  // What the "Config" row's file dialog gave: a path of more than three
  // characters naming a file goes to the configuration server (true);
  // otherwise the user is told the file is not there.
  static bool HandOverProductConfig(const std::string& path);

  // "Main Screen": the colour test pictures full screen (object 1384), or
  // "No Color Test Data!" without the title picture.
  static void ShowColourTestPictures();

 private:
  // The maintenance row that runs the patient database's integrity check.
  void CheckPatientDatabase();
  void EnterMaintenance();
  void LeaveMaintenance(HMessage& record);
  void ShowMenu();
  // The update mail: a batch update or one component's, then the power-off
  // once any update of this run asked for a restart.
  void RunUpdateCommand(int32_t command);
  // The battery packs' upgrade: no file dialog, no restart flag.
  void RunBatteryUpdate();
  void RunLocalBatchUpdate();
  void RunRemoteBatchUpdate();
  // One component's update file, picked in the file dialog and checked
  // against its signature before anything reads it.
  void UpdateOneComponent(int32_t id);
  // The panel's program from the fixed file, signed as every update.
  void InstallKeyboardProgram();
  // What this machine has installed, for the update files' compatibility
  // lists (each time Setup opens).
  static void RefreshCompatibilityTable();
  // "Config": a product configuration file picked in the file dialog.
  void ChooseProductConfig();
  // "Set Regulation Type": the regime dialog, modally.
  void ShowRegulationTypeDialog();
  // "Sys Info": the system information page in Setup, when Setup is open.
  void ShowSystemInfoPage();

 public:
  // The main window stepping aside (false) or coming back (true); main
  // installs the window's, tests their own.
  using HWindowHook = void (*)(bool visible);
  static void SetMainWindowHook(HWindowHook hook);
  // "Enter Windows": the window steps aside while the host's file manager
  // shows the drive tree, and comes back when the opener has ended or the
  // user has closed the folder's window (a file manager that stays is then
  // ended); the calling thread waits meanwhile. With showOnly the window is
  // only brought back; the answer is whether it was shown before. Otherwise
  // whether the folder was opened (false when the opener could not start or
  // ended with an error).
  static bool OpenComputerFolder(bool showOnly);

 private:
  // Asks, tells the subscribers of 805, deletes the user-data folder and
  // powers off.
  void DeleteUserData();

  // Set by an update that needs a restart; stays set for the run.
  bool m_rebootPending = false;
  std::unique_ptr<HMenuResApplicant> m_menu;
  std::unique_ptr<HCascadingMenuSpec> m_spec;
  // The file dialogs' folder set aside while the maintenance page is open
  // (its dialogs start from none), given back when it closes.
  std::optional<std::string> m_savedDialogPath;
};

// Before an update's power-off the multi-function board's register 57 is
// cleared; then the orderly power-off runs.
void PowerOffAfterUpdate();

// The maintenance menu's function items, in the catalogue from start-up on.
void RegisterMaintenanceFunctionItems();
// Setup's "BatchUpdate" entry opens the maintenance page.
void RegisterMaintenancePage();
