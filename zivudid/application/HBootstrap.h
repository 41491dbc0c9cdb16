#pragma once
// The sub-objects through which the machine's peripheral, platform and
// architecture parts bring up the managers of the other sides, in the order
// the rest of the program relies on, and the registries the platform fills
// before anything reads them.
#include <cstdint>

#include "src/kernel/HObject.h"

class HBatMonitor;
class HDcmMng;
class HKT30Monitor;
class HLCDMonitor;
class HScreenZoomCtrl;

// The version entries the service pages list: the system software's own,
// then one per configured data folder.
constexpr int32_t VERSION_ENTRY_UPGRADE = 61440;
void RegisterVersionEntries();
// The static data files other components take by entry number.
void RegisterSystemDataFiles();

// Panel, power save, USB, discs, serial switch and the file players.
class HZivudidSubPeripheral : public HObject {
 public:
  explicit HZivudidSubPeripheral(HObject* parent) : HObject(parent, HObject::AutoId{}) {}
  void InitUltrasoundSoftware();
  // The video recorder follows the peripheral preset's recorder type.
  void OnPresetsApplied(int32_t flag);

 private:
  HObject* m_recorder = nullptr;  // a child while a recorder is configured
};

// Screen zoom, maintenance and the power switch.
class HZivudidSubPlatform : public HObject {
 public:
  explicit HZivudidSubPlatform(HObject* parent) : HObject(parent, HObject::AutoId{}) {}
  void InitUltrasoundSoftware();
  // New presets end an active zoom.
  void OnPresetsApplied(int32_t flag);

 private:
  HScreenZoomCtrl* m_zoom = nullptr;
};

// The "Other" menu's manager.
class HZivudidSubArchitecture : public HObject {
 public:
  explicit HZivudidSubArchitecture(HObject* parent) : HObject(parent, HObject::AutoId{}) {}
  void InitUltrasoundSoftware();
};
