#include "zivudid/application/HShellServices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/HPeriDevHandShake.h"
#include "zivudid/application/board4d/H4DBoard.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/application/colormap/HGrayMapStore.h"
#include "zivudid/application/colormap/HGrayTransDlg.h"
#include "zivudid/application/deliver/HDeliverPanel.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "src/kernel/HUiObjectIds.h"

namespace {
// The spectra's colour maps are the store's tints (a tint type), chosen
// for the exam mode's key as the store's probe row.
constexpr int32_t kTintType = 3;

int32_t SpectrumTintCount(int32_t examKey) {
  HColorSpectrumStore& store = HColorSpectrumStore::Instance();
  store.SelectProbe(examKey);
  store.SetType(kTintType);
  return store.GetMapCount();
}

// The first line of a map of the store (a map of several lines gives its
// first); false when the store has no such map.
bool FirstLineOfMap(int32_t examKey, int32_t type, int32_t index, uint32_t* out256) {
  HColorSpectrumStore& store = HColorSpectrumStore::Instance();
  if (!store.Configure(examKey, type, index, 0, false)) return false;
  int32_t lines = 0, entries = 0;
  store.GetSize(lines, entries);
  if (lines < 1 || entries != HColorSpectrumStore::kEntries) return false;
  std::vector<uint32_t> palette(static_cast<size_t>(lines) * static_cast<size_t>(entries));
  store.GetPalette(palette.data());
  std::copy_n(palette.begin(), HColorSpectrumStore::kEntries, out256);
  return true;
}

bool SpectrumTintTable(int32_t examKey, int32_t index, uint32_t* out256) {
  return FirstLineOfMap(examKey, kTintType, index, out256);
}

constexpr HSpectrumTints kSpectrumTints{&SpectrumTintCount, &SpectrumTintTable};

bool SaveGrayMap(int32_t row, const HGrayMapSaveRecord& record, const uint8_t* curve, int32_t remap, int32_t reject) {
  return HGrayMapStore::Instance().SaveMap(curve, record.levels, static_cast<uint8_t>(std::clamp(remap, 0, 255)),
                                           static_cast<uint8_t>(std::clamp(reject, 0, 255)), record.number, row);
}

int32_t LoadGrayMap(int32_t row, int32_t examKey, int32_t column, HGrayMapEntry& entry) {
  const HGrayMapStore& store = HGrayMapStore::Instance();
  const int32_t number = store.GetMapNumber(examKey, column, row);
  uint8_t remap = 0, rejection = 0;
  if (!number || !store.GetStoredMap(row, number, entry.curve, remap, rejection)) return 0;
  entry.first = remap;
  entry.second = rejection;
  return number;
}

constexpr HGrayMapFiles kGrayMapFiles{&SaveGrayMap, &LoadGrayMap};

int32_t FlowMapCount(int32_t examKey, int32_t type) {
  return HColorSpectrumStore::Instance().ColorMapCountByKind(type, examKey).count;
}

bool FlowMap(int32_t examKey, int32_t type, int32_t index, uint32_t* line256, char* name) {
  if (!FirstLineOfMap(examKey, type, index, line256)) return false;
  char stored[HColorSpectrumStore::kNameChars];
  HColorSpectrumStore::Instance().GetName(stored);
  const std::string shown = ShownFlowMapName(type, std::string(stored, strnlen(stored, sizeof stored)));
  std::memset(name, 0, HColourFlowMaps::kNameBytes);
  std::memcpy(name, shown.data(), std::min<size_t>(shown.size(), HColourFlowMaps::kNameBytes));
  return true;
}

constexpr HColourFlowMaps kColourFlowMaps{&FlowMapCount, &FlowMap};

// The measurement's external device hangs on the multi-function board's
// serial line.
class HMultiFunSerialOutput : public HMeasSerialOutput {
 public:
  bool Send(uint32_t baud, const std::string& text) override {
    HMultiFunDev& board = HMultiFunDev::Instance();
    uint32_t sent = 0;
    return board.SetKeyboardLineBaud(baud) &&
           board.SerialWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), &sent);
  }
};
}  // namespace

HMeasSerialOutput* NewMultiFunSerialOutput() { return new HMultiFunSerialOutput; }

void StartGrayMapStore() {
  HGrayMapStore::Instance().ReadConfiguredFolder();
  SetGrayMapFiles(&kGrayMapFiles);
}

void StartColourMapStore() {
  HColorSpectrumStore::Instance().ReadConfiguredFolder();
  SetSpectrumTints(&kSpectrumTints);
  SetColourFlowMaps(&kColourFlowMaps);
}

void CreateShellServices(HObject* screen) {
  // The multi-function board's keyboard line, when this host has one, is
  // named by the configuration (the serial ports' roles were found by the
  // peripheral side's start).
  if (const char* line = HEnvironmentConfig::Instance().GetValue("MultiFunKeyboardLine"))
    if (*line) HDeviceInterfaceTable::Instance().Add({kMultiFunBoardClass, line, "multi-function board", 0});
  H4DApp::GetInstance();
  HPeriDevHandShake::GetInstance();
  GetMeasSerialOutputHolder().Set(NewMultiFunSerialOutput());
  if (screen) {
    // The main view makes the manager with its application layer.
    if (!FindObjectById(DELIVER_MANAGER_ID)) new HDeliverManager(screen);
    // Below the image parameters of the left column, which start under the
    // title band.
    new HDeliverParaView(screen, 0, 300);
    if (!FindObjectById(GRAY_CURVE_EDITOR_ID)) new HGrayCurveEditor(screen);
  }
}

void ReleaseShellServices() {
  SetSpectrumTints(nullptr);
  SetGrayMapFiles(nullptr);
  SetColourFlowMaps(nullptr);
  GetMeasSerialOutputHolder().DeleteHeld();
  HMultiFunDev::Instance().CloseKeyboardLine();
}
