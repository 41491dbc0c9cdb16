#include "zivudid/application/setup/HMeasPresetPage.h"

#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {
constexpr int32_t kLoadFactoryControlId = 32851;

void ReadStoredOptions(HObject& asker, MeasOptionRecord& into) {
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get()) presets->GetMeasOption(&into);
  else asker.SendMail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_COPY, 0, reinterpret_cast<intptr_t>(&into));
}
}  // namespace

HMeasPresetPage::HMeasPresetPage(int32_t id, const char* title) : HSystemPresetPage(id, title) {
  ReadStoredOptions(*this, m_savedOptions);
  m_options = m_savedOptions;
}

void HMeasPresetPage::OnPageShow() {
  CreateLoadFactoryButton(GetFactory() ? GetFactory() : GetDialogFactory(0), 840, 543, 113, 38);
}

void HMeasPresetPage::CreateLoadFactoryButton(HCtrlAbstractFactory* f, int32_t x, int32_t y, int32_t width,
                                              int32_t height) {
  HButton* button = f->CreateButton(this, kLoadFactoryControlId, x, y, width, height);
  button->SetText(Translate("Load Factory"));
  button->SetToolTipText(Translate("Press [Set]or [Back]Restore Factory Data"));
  button->SetFocusIndex(84);
  button->SetObjectId(kLoadFactoryButtonId);
  button->Show();
}

bool HMeasPresetPage::ApplyPage() {
  // Unchanged options are not written again: the file stays as it is.
  if (IsOptionsModified()) StoreOptions();
  return true;
}

void HMeasPresetPage::StoreOptions() {
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get()) presets->SetMeasOption(&m_options);
  else SendMail(MEAS_OPTION_STORE_ID, MEAS_PRESET_MAIL_PUT_DATA, 0, reinterpret_cast<intptr_t>(&m_options));
  ReadStoredOptions(*this, m_savedOptions);
}

bool HMeasPresetPage::LoadFactory() {
  if (!ConfirmFactoryRestore(*this, MEAS_OPTION_STORE_ID)) return false;
  if (!SendMail(MEAS_OPTION_STORE_ID, MAIL_PRESET_RESTORE_BLOCK, 0, 0)) return false;
  SendMail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_RECORD, MEAS_OPTION_RECORD_OUT, reinterpret_cast<intptr_t>(&m_options));
  return true;
}
