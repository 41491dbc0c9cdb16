#pragma once
// The M trace's grey map: eighteen curves from echo level to brightness, one
// chosen by its position (1 to 18, stepping round). The middle of the range
// is the straight curve; positions below it lift the weak echoes, positions
// above it press them down. A child of the M image: it reports the chosen
// position with its curves as the image's display value 2258, which the
// image stores, applies to the engine and publishes. Where the program's
// gray-map store keeps a map for the exam mode's column (in the 2-D row, as
// B's), the position shows that map with its remap and reject instead.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"

class HMGrayMap : public HObject {
 public:
  static constexpr int32_t kLocalId = 16423;
  static constexpr int32_t kMailId = 24987, kTargetMailId = 2258;
  static constexpr int32_t kPositions = HGrayMapValue::kColumns;
  // The straight curve: the trace shows its samples as they are; the
  // position where the image preset names none.
  static constexpr int32_t kDefaultPosition = 6;
  // The M image's kind, which the preset is asked with.
  static constexpr int32_t kPresetKind = 1;

  // The row of the program's gray-map store the trace's maps are kept in.
  static constexpr int32_t kStoreRow = 0;

  explicit HMGrayMap(HObject* image);
  ~HMGrayMap() override;
  const char* GetClassName() const override { return "HMGrayMap"; }
  bool IsOwnMail(int32_t mailId) const { return mailId == kMailId; }
  // The integer ops of its mail step or set the position; a change is
  // reported to the image.
  void OnMail(HMessage& record) override;
  // The eighteen maps afresh (the store's where it keeps them) and the
  // position the image preset names, stored without being announced.
  void ResetToDefault();
  // The store took a map under its number: the positions whose column the
  // store names by it take it afresh, announced when the shown one changed.
  void TakeStoredMap(int32_t storeNumber);
  // The same for every trace's maps the row keeps.
  static void TakeStoredMapEverywhere(int32_t row, int32_t storeNumber);
  // A stored position (a cine's record): taken silently, out of range ones
  // keep the present position.
  void TakePosition(int32_t position);
  int32_t GetPosition() const { return m_value.selection; }
  // The curve dialog edited the shown map: the maps keep the edit, so that
  // the position shows it edited when it is chosen again.
  void TakeEdit(const uint8_t* curve, int32_t remap, int32_t reject);
  const HGrayMapValue& GetValue() const { return m_value; }

  // The curve of a position: 255 x (i / 255) ^ g, g rising by a tenth a
  // position from 0.5 at position 1 (1.0 at the default).
  static void BuildCurve(int32_t position, uint8_t* out256);

 private:
  void Report(int32_t note);
  HGrayMapValue m_value;
};
