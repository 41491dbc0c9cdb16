#pragma once
// The soft-key bar on the headless desktop: the layout of the shipped
// screen, a catalogue of command and parameter functions, a parameter that
// answers the keys' queries and steps, and helpers that build packages and
// read the page.
#include <memory>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResApplicant.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/application/Gui/HParamPanel.h"
#include "zivudid/framework/arch/HParamToStr.h"

// An imaging parameter as its keys see it: queries by operation code, steps
// (param 2 up, 3 down) and sets (param 4) by the UI centre's mail, and a
// change announcement ('A') after each change.
class FakeParameter : public HObject {
 public:
  static constexpr int32_t kId = 700;
  static constexpr int32_t kMail = 3001;
  static constexpr int32_t kNotify = 3002;
  explicit FakeParameter(HObject* parent) : HObject(parent, kId) {}
  void OnMail(HMessage& r) override;
  // Answers for float-valued converters point into these.
  int32_t value = 3, minimum = 0, maximum = 10, step = 1;
  std::vector<int32_t> sets;
};

class SoftKeyBarTest : public WidgetHarness {
 protected:
  // Function ids of the test catalogue.
  static constexpr int32_t kFirstCommand = 1001;  // "K1001" ...
  static constexpr int32_t kGain = 2001;          // parameter "Gain"
  static constexpr int32_t kDepthSteps = 2002;    // parameter "Depth Steps"
  static constexpr int32_t kFrequencyC = 2003;    // parameter "Frequency C"
  static constexpr int32_t kSliderValue = 53482;  // parameter "Trace Level"
  static constexpr int32_t kDisabledCommand = 1999;

  SoftKeyBarTest();
  ~SoftKeyBarTest() override;

  // A package of command keys kFirstCommand + first ...
  static std::unique_ptr<HMultiButtonPackageSpec> Commands(int32_t count, int32_t first = 0);
  static std::unique_ptr<HMultiButtonPackageSpec> Params(std::initializer_list<int32_t> ids);
  // Function ids of a row, 0 for an empty place.
  std::vector<int32_t> Row(int32_t row) const;
  // Rows whose keys are on the page, in order.
  std::vector<int32_t> RowsOnPage() const;
  HParamMultiButton* ParamKey(int32_t row, int32_t column) const {
    return dynamic_cast<HParamMultiButton*>(m_bar->GetKey(row, column));
  }
  // A control-panel soft key: positions 1..3 and 5..7 are the columns, 4 the navigation key.
  void PanelKey(int32_t position, int32_t action);
  void SetOption(int32_t option, int32_t value);

  FakeParameter* m_param = nullptr;
  HMultiButtonResManager* m_bar = nullptr;
  HIntToStr m_ints;
};
