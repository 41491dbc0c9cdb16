/*
 * Builds the soft key bar on a test screen and gives the tests short ways to fill it, press it and
 * read it back. The constructor sets the layout values and the function catalog first, then
 * creates the parameter and the bar. Tests hand packages from Commands or Params to an applicant,
 * press with PanelKey and compare Row or RowsOnPage. Parameter keys reach FakeParameter by mail,
 * which answers queries directly and publishes changes.
 */
#include "SoftKeyFixture.h"

#include "zivudid/application/Gui/HSoftKeyUIDelegate.h"
#include "src/kernel/HProjectOption.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

void FakeParameter::OnMail(HMessage& r) {
  if (r.mailId != kMail) return;
  // Only the low byte selects the request. Queries return at once through the result, so just the
  // three changing cases reach the publish below.
  switch (r.param & 0xFF) {
    case PQ_VALUE: case PQ_LIST_VALUE: r.result = value; return;
    case PQ_MAXIMUM: r.result = maximum; return;
    case PQ_MINIMUM: r.result = minimum; return;
    case PQ_STEP: r.result = step; return;
    // Data counts steps, and the result is held to the limit: value 9, step 1, data 3 and maximum
    // 10 give 10.
    case 2: value = std::min(maximum, value + static_cast<int32_t>(r.data) * step); break;
    case 3: value = std::max(minimum, value - static_cast<int32_t>(r.data) * step); break;
    // A direct set is not clamped to the limits, and each one is recorded in order.
    case 4: value = static_cast<int32_t>(r.data); sets.push_back(value); break;
    default: return;
  }
  // Published even when clamping left the value as it was.
  PublishMail(kNotify, 'A', value);
}

SoftKeyBarTest::SoftKeyBarTest() {
  // The shipped screen's values that have no built-in default.
  const std::pair<const char*, int32_t> layout[] = {
      {"MULTIBUTTONMAT_POSI_X", 5},        {"MULTIBUTTONBAR_TAB_Y", 673},  {"MULTIBUTTONBAR_TAB_HEIGHT", 24},
      {"MULTIBUTTONBAR_TAB_WIDTH", 90},    {"MULTIBUTTONBAR_TAB_DISTANCE", 4}, {"MULTIBUTTONBAR_AUTOSHOW_INTERVALS", 3000},
      {"FREEZEBUTTON_POSI_X", 1258},       {"FREEZEBUTTON_POSI_Y", 5},     {"MULTIBUTTONBAR_WIDTH", 1358},
      {"MUF_SCREEN_WIDTH", 1368},          {"MUF_SCREEN_HEIGHT", 768},
  };
  for (const auto& [key, value] : layout) HLayoutInfoFile::Instance().SetValue(key, value);
  std::vector<HFuncItem> items;
  auto add = [&items](int32_t id, int32_t kind, int32_t receiver, const std::string& name, uint8_t flags = 0) {
    HFuncItem item;
    item.Set(id, kind, 0, receiver, FakeParameter::kMail, FakeParameter::kNotify, 0, 0, name.c_str(), flags,
             nullptr, 0);
    items.push_back(item);
  };
  // Ids 1001 to 1100, enough for a package of 97 keys, one more than the bar holds.
  for (int32_t i = 0; i < 100; ++i) add(kFirstCommand + i, 0, 0, "K" + std::to_string(kFirstCommand + i));
  add(kDisabledCommand, 0, 0, "Off", SK_ITEM_DISABLED);
  // The parameter functions share one receiver, and so one value, range and step.
  add(kGain, SK_ITEM_KIND_PARAMETER, FakeParameter::kId, "Gain");
  add(kDepthSteps, SK_ITEM_KIND_PARAMETER, FakeParameter::kId, "Depth Steps");
  add(kFrequencyC, SK_ITEM_KIND_PARAMETER, FakeParameter::kId, "Frequency C");
  add(kSliderValue, SK_ITEM_KIND_PARAMETER, FakeParameter::kId, "Trace Level");
  add(SK_FUNC_NAV_MODE, 0, 0, "Mode Row");
  GetFuncItemCatalog().AddItems(items);
  RegisterSoftKeyDelegates(HUIManager::Instance());
  m_param = new FakeParameter(App());
  m_bar = new HMultiButtonResManager(Screen());
  Settle();
}

SoftKeyBarTest::~SoftKeyBarTest() {
  delete m_bar;
  // The options live in a process-wide instance and would otherwise carry over into the next test.
  for (int32_t option : {SK_OPTION_TOUCH_SCREEN, SK_OPTION_BIO_DELIVER, SK_OPTION_COLOR, SK_OPTION_FREQ_FIGURE})
    SetOption(option, 0);
}

void SoftKeyBarTest::SetOption(int32_t option, int32_t value) { HProjectOption::GetInstance().SetNumber(option, value); }

std::unique_ptr<HMultiButtonPackageSpec> SoftKeyBarTest::Commands(int32_t count, int32_t first) {
  auto package = std::make_unique<HMultiButtonPackageSpec>();
  for (int32_t i = 0; i < count; ++i) package->AddButton(new HCmdMultiButtonSpec(kFirstCommand + first + i));
  return package;
}

std::unique_ptr<HMultiButtonPackageSpec> SoftKeyBarTest::Params(std::initializer_list<int32_t> ids) {
  // Static because the specs receive its address and leave this function with the package.
  static const HIntToStr ints;
  auto package = std::make_unique<HMultiButtonPackageSpec>();
  for (int32_t id : ids) package->AddButton(new HParamMultiButtonSpec(id, &ints, true, FakeParameter::kId));
  return package;
}

std::vector<int32_t> SoftKeyBarTest::Row(int32_t row) const {
  std::vector<int32_t> ids;
  for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c) {
    HMultiButtonElem* key = m_bar->GetKey(row, c);
    // A place without a key object reads as 0.
    ids.push_back(key ? key->GetFunctionId() : 0);
  }
  return ids;
}

std::vector<int32_t> SoftKeyBarTest::RowsOnPage() const {
  std::vector<int32_t> rows;
  // The key in the first column stands for its whole row.
  for (int32_t r = 0; r < SOFTKEY_ROWS; ++r)
    if (HMultiButtonElem* key = m_bar->GetKey(r, 0); key && key->IsOnPage()) rows.push_back(r);
  return rows;
}

void SoftKeyBarTest::PanelKey(int32_t position, int32_t action) {
  App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_PANEL_KEY, static_cast<uint16_t>(action), position);
  // Lets queued work finish before the test looks at the bar.
  Settle();
}
