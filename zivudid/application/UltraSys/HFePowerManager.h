#pragma once
// The front end's power manager (object 3694): the newest standing request
// is the state in force. A request with the pause bit holds scanning until
// it is withdrawn; the freeze key's item shows the state by its indicator
// flag (set while the front end is off); withdrawing the full request (15)
// has the probe slots check the transducer's connection again. It switches
// no hardware itself.
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HFePowerMngBase.h"

class HFePowerManager : public HFePowerMngBase {
 public:
  static constexpr int32_t kObjectId = 3694;
  // Low byte the request bits, high byte the operation (0 place, 1
  // withdraw); data the requester's key.
  static constexpr int32_t kRequestMail = 24462;
  // Parameter 128: the state forgotten (the front end was reset).
  static constexpr int32_t kResetMail = 24471;
  static constexpr uint32_t kFullRequest = 15;
  static constexpr int32_t kIndicatorItem = 53256;

  explicit HFePowerManager(HObject* parent) : HFePowerMngBase(parent, kObjectId) {}
  const char* GetClassName() const override { return "HFePowerManager"; }
  void OnMail(HMessage& record) override;

  void HandleRequest(int32_t operation, uint32_t state, int32_t requester) override {
    OnPowerRequest(operation, state, requester);
  }
  void OnPowerRequest(int32_t operation, uint32_t bits, int32_t requester);
  void ApplyPowerState() override;

 private:
  // Where a later system hooks its own reaction; nothing here.
  void OnFePowerMail(int32_t /*code*/) {}
  void OnFePowerApply(uint32_t /*state*/) {}
};
