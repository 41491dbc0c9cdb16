#pragma once
// Stores of the preset tree whose owners come later: the administrator
// settings of the user accounts (object 894, "Admin.PSD"), which keep whether
// the site has set them, which whole-preset imports respect. The temporary
// application data store has a header of its own.
#include "zivudid/application/preset/HAppTempStore.h"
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
