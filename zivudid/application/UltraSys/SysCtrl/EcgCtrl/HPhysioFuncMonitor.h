#pragma once
// The imaging system's watcher of the ECG module (object 333): whether it
// is plugged in, told on the help bar for five seconds ("ECG Module is
// plugged-in", "ECG Module is removed or it is broken down"), published to
// the rest of the program (2053 plugged, 1993 removed or faulty) and
// reflected in the physio function items. The module's data records,
// announced by mail 539, become imaging changes (1992 a channel value is
// there, 1994 the value) and go back to the module. While the image is
// frozen every notice waits and is replayed when it runs again; a removal
// wins over the rest. Application thread only.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"

class HPhysioFuncMonitor : public HObject {
 public:
  static constexpr int32_t kObjectId = PHYSIO_FUNC_MONITOR_ID;
  static constexpr int32_t kPresentMail = MAIL_PHYSIO_MODULE_PRESENT, kErrorMail = PHYSIO_MAIL_LOST,
                           kPlugMail = PHYSIO_MAIL_PLUG, kLastValueMail = PHYSIO_MAIL_LAST_VALUE, kValidChange = 1992,
                           kValueChange = 1994;
  static constexpr int32_t kPhysioItem = 53700, kPhysioMenuItem = 53698;
  static constexpr int32_t kNoticeTicks = 500;
  static constexpr const char* kPluggedText = "ECG Module is plugged-in";
  static constexpr const char* kRemovedText = "ECG Module is removed or it is broken down";

  explicit HPhysioFuncMonitor(HObject* parent, int32_t id = kObjectId);
  ~HPhysioFuncMonitor() override;
  const char* GetClassName() const override { return "HPhysioFuncMonitor"; }
  void OnMail(HMessage& record) override;

  bool IsPresent() const { return m_present; }
  int32_t LastValue() const { return m_lastValue; }
  bool IsTicking() const { return m_ticking; }

  void DrainRecords();
  void OnPlugChange(int32_t state);
  void OnChannelValue(int32_t channel, int32_t value);
  void OnChannelByte(int32_t channel, int32_t value);
  void OnModuleError(int32_t code);
  void OnFreezeState(bool frozen);
  void CountTicks(int32_t ticks);

 private:
  bool IsFrozen();
  void NotifyPlugged();
  void NotifyRemoved();
  void Notice(const char* text);
  void SetItemAvailable(int32_t item, bool available);
  void RecordChange(int32_t message, int32_t value);

  bool m_present = false;
  bool m_zeroByte = false;
  int32_t m_lastValue = -1;
  int32_t m_errorCode = 0;
  bool m_pendingPlugged = false, m_pendingByte = false, m_pendingValue = false, m_pendingRemoved = false;
  int32_t m_helpTicks = 0;
  bool m_ticking = false;
};
