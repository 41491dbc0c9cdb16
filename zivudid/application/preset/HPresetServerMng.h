#pragma once
// The preset manager (object 870): the root of the preset tree. It fixes the
// root folders of all preset files, installs the factory package, installs
// the preset-framework hook, creates the six stores below it (each reads its
// file while it is made), runs the Setup mode, and exports, imports and
// restores presets as whole sets or by category.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HResManager.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/component/presetframework/HDataServerBase.h"

class HLocalePresetServer;
class HSystemServer;
class HPeriAndNetPresetServer;
class HExamModeServerMng;
class HImgKPMSubServer;
class HNetworkStoragePresetServer;

constexpr int32_t SetupRunMode = 5;

// Whether the imaging screen is shown (the video print sizes its capture by it).
extern int32_t imagingScreenShown;

// Makes the Setup screen and runs it modally; the manager deletes what it
// returns, which ends Setup. Without a runner (no screen) Setup ends by mail 1107.
using HSetupTreeRunner = HObject* (*)();
void SetSetupTreeRunner(HSetupTreeRunner runner);

// Restarts the program after an import changed the language; the shell
// installs it.
using HRestartHandler = void (*)();
void SetRestartHandler(HRestartHandler handler);
void RestartApplication();

// Project option 33 "vettype": a zero value is replaced by the last non-zero one (initially 1).
int32_t GetVetTypeOption();

class HPresetServerMng : public HDataServerBase, public HRunMode {
 public:
  HPresetServerMng(HObject* parent, int32_t objectId, int32_t serverId);
  ~HPresetServerMng() override;

  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}
  void GetDataFolder(HChildMessage& record) override;
  void GetFactoryFolder(HChildMessage& record) override;
  void GetFilePath(HChildMessage& record) override;
  bool OnModeEntered() override;
  void OnModeLeft() override;

  void ReleaseResources();
  void CreateSubServers();
  void DestroySubServers();
  void RebuildSubServers();
  int32_t InstallFactoryPackage();
  int32_t GetFactoryDataVersion();

  HLocalePresetServer* GetLocaleStore() const { return m_locale; }
  HSystemServer* GetSystemServer() const { return m_system; }
  HPeriAndNetPresetServer* GetPeriAndNetStore() const { return m_periAndNet; }
  HExamModeServerMng* GetExamModeManager() const { return m_examModes; }
  HImgKPMSubServer* GetImgKpmStore() const { return m_imgKpm; }
  HNetworkStoragePresetServer* GetNetworkStorageStore() const { return m_networkStorage; }
  int32_t IsSetupActive() const { return m_setupActive; }
  uint8_t ExamModesChanged() const { return m_examModesChanged; }
  uint8_t MeasPresetsChanged() const { return m_measPresetsChanged; }
  uint8_t RestartAfterSetup() const { return m_restartAfterSetup; }

  // The files of a transfer category (kind "1V", "1Z", "2A", "1X", "1Y" or "1W").
  std::vector<std::string> CategoryFiles(const std::string& kind);
  // The factory files a restore with this parameter would take.
  std::vector<std::string> FactoryRestoreList(int32_t param);

 private:
  void EndSetup(HMessage& record);
  void OpenDataManager();
  int32_t Export(const char* kind, const char* target);
  int32_t Import(const char* kind, const char* source);
  int32_t RestoreFromFactory(int32_t param, bool restore);
  std::string FactoryPathOf(const std::string& dataPath) const;

  HLocalePresetServer* m_locale = nullptr;
  HSystemServer* m_system = nullptr;
  HPeriAndNetPresetServer* m_periAndNet = nullptr;
  HExamModeServerMng* m_examModes = nullptr;
  HImgKPMSubServer* m_imgKpm = nullptr;
  HNetworkStoragePresetServer* m_networkStorage = nullptr;
  int32_t m_setupActive = 0;
  uint8_t m_imagingStoppedBySetup = 0;
  uint8_t m_examModesChanged = 0;
  uint8_t m_measPresetsChanged = 0;
  uint8_t m_restartAfterSetup = 0;
  const PresetProgressCallback* m_transferProgress = nullptr;  // the caller's
};
