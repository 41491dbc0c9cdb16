#pragma once
// The colour kind the colour values belong to: 0 velocity, 1 power, 2 tissue
// velocity, 3 tissue power, as the front-end colour mode gives it. Ten
// colour values keep one value per kind: a change of kind keeps the values
// of the kind left and sets those of the kind entered, so that a gain
// raised in velocity is there again when velocity comes back after power.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"

class HColorPowerSwitch : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3650, kMailId = 24423, kTargetMailId = 1963;
  static constexpr int32_t kKinds = 4;

  struct Entry {
    int32_t objectId;
    int32_t mailId;
    // The slot each kind keeps its value in.
    std::array<int32_t, kKinds> slotOfKind;
    std::array<int32_t, kKinds> kept;
  };

  explicit HColorPowerSwitch(HObject* parent, int32_t id = kObjectId);
  // Op 9 of another parameter's mail, data = a kind: the value kept for
  // that kind (the live one for the current kind).
  void OnMail(HMessage& record) override;
  // Fills the kept values from the preset of each kind and answers kind 0.
  int32_t GetDefaultValue() override;
  void ResetToDefault() override;
  void SetValue(int32_t v) override;
  // The kind of the front end's colour mode (B, else M).
  void Recalculate() override;
  void Apply() override;

  const Entry* Find(int32_t mailId) const;
  int32_t GetPrevious() const { return m_previous; }

 private:
  void KeepLiveValues(int32_t kind);
  void UpdateFunctionItems();

  int32_t m_previous = 0;
  std::array<Entry, 10> m_entries;
};
