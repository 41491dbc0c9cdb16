#pragma once
// "Remove USB Device": the USB drives the USB manager knows, one item per
// volume and one per disk that carries several; OK asks the manager to
// remove the chosen one.
#include <cstdint>
#include <vector>

#include "zivudid/application/periapp/HUsbMng.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HComboBox;

class HChooseDrvDialog : public HBaseDialog {
 public:
  static constexpr int32_t kId = 4323;
  static constexpr int32_t kLabelId = 16413, kComboId = 16412, kOkId = 16385, kCancelId = 16386;
  static constexpr int32_t kWidth = 500, kHeight = 200;
  explicit HChooseDrvDialog(bool withUsbCdrom);
  const char* GetClassName() const override { return "HChooseDrvDialog"; }
  void OnChildMail(HChildMessage& record) override;
  HComboBox* GetCombo() const { return m_combo; }
  const std::vector<UsbRemoveChoice>& Choices() const { return m_choices; }

 private:
  void BuildList(bool withUsbCdrom);
  HComboBox* m_combo = nullptr;
  std::vector<UsbRemoveChoice> m_choices;
  int16_t m_selected = 0;
};
