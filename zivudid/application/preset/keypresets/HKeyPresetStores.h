#pragma once
// The key and panel preset stores of the preset tree: the system data server
// with its children, the key and menu layout store, the network storage store
// and the panel key assignment store.
#include <vector>

#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

class HSystemPresetServer;
class HGeneralPresetServer;
class HOtherPresetServer;
class HPuncturePreSubServer;
class HLawCfgPresetServer;
class HAdminPresetServer;

constexpr int32_t MAIL_PANEL_CFG = 1088;
constexpr int32_t MAIL_PANEL_UNBIND = 22572;

class HPanelCfgPresetServer : public HDataServerBase {
 public:
  HPanelCfgPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override;
  const HPanelCfgPresetSpec& Spec() const { return m_spec; }

 private:
  HPanelCfgPresetSpec m_spec;
};

// Opens the system information; the screens install it at start-up.
using HSystemInfoOpener = void (*)();
void SetSystemInfoOpener(HSystemInfoOpener opener);

// Groups the system-wide stores under "System\"; owns no file.
class HSystemServer : public HPlainDataServer {
 public:
  HSystemServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  HSystemPresetServer* GetSystemStore() const { return m_system; }
  HGeneralPresetServer* GetGeneralStore() const { return m_general; }
  HOtherPresetServer* GetOtherStore() const { return m_other; }
  HPuncturePreSubServer* GetPunctureStore() const { return m_puncture; }
  HPanelCfgPresetServer* GetPanelCfgStore() const { return m_panel; }
  HLawCfgPresetServer* GetLawStore() const { return m_law; }
  HAdminPresetServer* GetAdminStore() const { return m_admin; }

 private:
  HSystemPresetServer* m_system;
  HGeneralPresetServer* m_general;
  HOtherPresetServer* m_other;
  HPuncturePreSubServer* m_puncture;
  HPanelCfgPresetServer* m_panel;
  HLawCfgPresetServer* m_law = nullptr;
  HAdminPresetServer* m_admin = nullptr;
};

