#pragma once
// The one address of the functions every image has in its own mails: the
// tint of the image a display mode is about ("Colorize" and "Colorize Map"
// on the cine page). Each image role's tint switch and tint map come back
// out of here as two publications of their own (2333 the switch, 2334 the
// map), so that one key follows whichever image is shown; the "Colorize"
// item is marked while the mode's images are tinted; and the two common
// mails reach the tint of the mode's main image under that image's ids.
// Application thread only.
#include <cstdint>

#include "src/kernel/HObject.h"

struct HDispModeInfo;

class HImgFuncMux : public HObject {
 public:
  static constexpr int32_t kObjectId = 3850;
  // The common mails: the main image's tint map and its tint switch.
  static constexpr int32_t kMapMail = 25073, kSwitchMail = 25072;
  // What the mux publishes: a tint map, a tint switch.
  static constexpr int32_t kFunctionPublished = 2334, kStatePublished = 2333;
  // The item the tint's state marks.
  static constexpr int32_t kColorizeItem = 53468;

  explicit HImgFuncMux(HObject* parent);
  const char* GetClassName() const override { return "HImgFuncMux"; }
  void OnMail(HMessage& record) override;

  // The item marked when the images of the mode are tinted, cleared when
  // not.
  void UpdateFunctionItem(const HDispModeInfo* mode);

 private:
  void PublishImageFunction(uint16_t param, intptr_t data);
  void PublishImageState(uint16_t param, intptr_t data);
  // The answer the main image gives to the column's mail; nothing without
  // a main image or a row for its kind.
  bool ForwardToMainImage(HMessage& record, bool mapColumn);
  // The PW image's mode word: 0 PW, 1 tissue Zivudid, -1 without an answer.
  int32_t PwModeWord();
};
