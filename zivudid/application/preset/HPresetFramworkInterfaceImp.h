#pragma once
// This application's preset-framework hook: the 48-byte header of every
// preset file, the file names of the measurement preset stores, the exam mode
// a store belongs to, and record conversions (stored and in-memory forms are
// the same here, so they copy or do nothing).
#include <cstdint>

#include "zivudid/component/presetframework/HDataServerBase.h"

constexpr int32_t NOTIFY_EXAM_MODE_ID = 4033;

class HPresetFramworkInterfaceImp : public HPsdHeader {
 public:
  // A header that is not ours closes the stream.
  bool CheckHeader(HIOBuffer& stream) override;

  bool LoadCommonMeasPreset(HDataServerBase& store, const char* folder);
  bool LoadObFormulaPreset(HDataServerBase& store);
  bool LoadMeasOptionPreset(HDataServerBase& store);
  void SetUpPwParameterPreset(HDataServerBase&) {}
  bool LoadObTablePreset(HDataServerBase& store);
  bool LoadExamMeasPreset(HDataServerBase& store, const char* folder) { return LoadCommonMeasPreset(store, folder); }
  bool Reload(HDataServerBase& store) { return store.Load(); }
  // The id of the exam-mode node that holds the store.
  intptr_t GetExamModeId(HDataServerBase& store) { return store.NotifyParentData(NOTIFY_EXAM_MODE_ID, 0); }
  bool Save(HDataServerBase& store) { return store.Save(); }
  uint32_t ConvertWord(uint32_t value) { return value; }
  // count 12-byte entries: bytes 0-9 of each are copied, 10-11 of the target stay.
  void ConvertEntries(const uint8_t* source, uint8_t* target, int32_t count);
  // New heap copies of 36- and 712-byte table records; the caller frees them.
  uint8_t* CopyShortRecord(const uint8_t* source, int32_t& length);
  uint8_t* CopyLongRecord(const uint8_t* source, int32_t& length);
  void LoadLongRecord(const uint8_t* source, uint8_t* target);
  void LoadShortRecord(const uint8_t* source, uint8_t* target);
};

// --- the 48-byte header of preset files and preset data (transfer) files ---
constexpr int32_t kPsdHeaderSize = 48;
// Fills 48 bytes: data offset 48 (big-endian), type "PSD", product "T7" and
// the version text (at most 19 characters).
void BuildPsdHeader(uint8_t* header, const char* version);
// Product "T7", type "PSD" and exactly this version text.
bool CheckPresetDataHeader(const uint8_t* header, const char* version);
