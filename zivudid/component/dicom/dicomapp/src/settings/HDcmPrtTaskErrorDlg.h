#pragma once
// The question a DICOM print of a selection with clips asks: a film takes
// single-frame images only, so the dialog shows how many single-frame and
// multi-frame files were chosen and asks whether to print the single-frame
// ones alone. OK goes on, Cancel gives the print up.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HDcmPrtTaskErrorDlg : public HBaseDialog {
 public:
  enum Id : int32_t {
    kSingleTextId = 0x8000, kSingleCountId = 0x8001, kMultiCountId = 0x8002, kIconId = 0x8003,
    kMultiTextId = 0x8004, kQuestionId = 0x8005, kOkId = 0x8006, kCancelId = 0x8007,
  };
  static constexpr int32_t kWidth = 380, kHeight = 285;
  // The question's own object, as the application finds it while it asks.
  static constexpr int32_t kObjectId = 954;

  HDcmPrtTaskErrorDlg(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t singleFrames,
                      int32_t multiFrames);
  ~HDcmPrtTaskErrorDlg() override = default;
  const char* GetClassName() const override { return "HDcmPrtTaskErrorDlg"; }
  void OnChildMail(HChildMessage& record) override;
};

// Asks on the application thread, the dialog centred on the screen; true
// when the print goes on with the single-frame files.
bool ConfirmSingleFramePrint(int32_t singleFrames, int32_t multiFrames);
