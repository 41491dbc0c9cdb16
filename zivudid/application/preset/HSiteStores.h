#pragma once
// Stores of the preset tree whose owners come later: the administrator
// settings of the user accounts (object 894, "Admin.PSD") and the temporary
// application data (object 2897, "AppTemp.PSD"). The administrator store
// keeps whether the site has set it, which whole-preset imports respect.
#include "zivudid/component/presetframework/HPlainDataServer.h"

class HAdminPresetServer : public HDataServerBase {
 public:
  HAdminPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override { m_factoryState = 1; }
  // 1 until the accounts have been set up on this machine.
  int32_t GetFactoryState() const { return m_factoryState; }
  void SetFactoryState(int32_t state) { m_factoryState = state; }

 private:
  int32_t m_factoryState = 1;
};

class HAppPresetSvr4tmpData : public HPlainDataServer {
 public:
  HAppPresetSvr4tmpData(HObject* parent, int32_t objectId, int32_t serverId)
      : HPlainDataServer(parent, objectId, serverId, "AppTempPreset", "AppTemp\\", "AppTemp.PSD") {
    Load();
  }
};
