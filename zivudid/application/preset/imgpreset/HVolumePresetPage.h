#pragma once
// The "3D/4D" page of the image preset panel (kept only by the "removed
// preset pages" switch) and the five volume sub-presets of an image preset
// record that it lists: named sets of volume settings, sub-preset 0 always
// in use, 1 to 4 switched on by the page. The page's three choice boxes pick
// the sub-preset that freehand 3D, static 3D and 4D start with; the
// "User Define" buttons open the sub-preset dialog.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/imgpreset/HKeptPresetPages.h"

class HButton;

// The sub-presets' bytes in the record: five of 336 from byte 1724, each a
// 16-byte name (NUL-padded, no terminator at 16), signed 16-bit fields and
// an in-use flag at byte 332; the three choices just before them.
namespace VolumeSubPreset {
constexpr int32_t kCount = 5;
constexpr size_t kFirstByte = 1724, kBytes = 336, kNameBytes = 16, kEnabledAt = 332;
constexpr int32_t kChoiceWords[3] = {859, 860, 861};  // freehand 3D, static 3D, 4D
using Bytes = std::array<uint8_t, kBytes>;
Bytes Get(const ImgPresetRecord& r, int32_t n);
void Put(ImgPresetRecord& r, int32_t n, const Bytes& bytes);
std::string Name(const Bytes& b);
void SetName(Bytes& b, const std::string& name);
int16_t Field(const Bytes& b, size_t offset);
void SetField(Bytes& b, size_t offset, int32_t value);
int32_t Field32(const Bytes& b, size_t offset);
void SetField32(Bytes& b, size_t offset, int32_t value);
// The list item that shows a stored choice, and the choice an item stands
// for, given which sub-presets are in use (the first always is).
int32_t ItemOfChoice(const std::array<bool, kCount>& enabled, int32_t choice);
int32_t ChoiceOfItem(const std::array<bool, kCount>& enabled, int32_t item);
}  // namespace VolumeSubPreset

class HPresetPage3D : public HKeptPresetPage {
 public:
  static constexpr int32_t kId = 0x8173;
  enum : int32_t { kFreehandChoice = 33164, kStaticChoice = 33165, kFourDChoice = 33166, kDialogId = 16615 };
  // The "User Define" button and in-use check box of each sub-preset (none
  // for sub-preset 0).
  static constexpr int32_t kButtons[VolumeSubPreset::kCount] = {33156, 33161, 33160, 33159, 33162};
  static constexpr int32_t kChecks[VolumeSubPreset::kCount] = {0, 33154, 33157, 33158, 33155};
  HPresetPage3D();
  void BuildControls() override;
  void ReleaseContent() override;
  void LoadFromPreset(int32_t part) override;
  void RefreshProbeLists(int16_t probe) override;
  void OnChildMail(HChildMessage& record) override;
  // Opens the sub-preset dialog on sub-preset n; true when it ended with OK.
  virtual bool DefineSubPreset(int32_t n);

 private:
  void ShowNames();
  void FillChoices();
  HWidget* Child(int32_t id) const;

  bool m_freehandAvailable = false;
  bool m_volumeAvailable = false;
  std::array<bool, VolumeSubPreset::kCount> m_enabled{true, false, false, false, false};
};
