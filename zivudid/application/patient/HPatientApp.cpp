#include "zivudid/application/patient/HPatientApp.h"

#include <memory>

#include "zivudid/application/HPatientAppStartup.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"

#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {
constexpr int32_t kPageX = 30, kPageY = 270, kPageWidth = 950, kPageHeight = 351;
constexpr int32_t kButtonY = 690, kButtonWidth = 130, kButtonHeight = 45;
constexpr int32_t kOkX = 368, kCancelX = 520;
// Kind 6 items carry their own mail; this one is published.
constexpr int32_t kItemKind = 6;
constexpr int32_t kPublish = -10;
constexpr int32_t kBodyMarksToImage = 8;

// The function buttons the patient side puts on the system tool bar.
const struct {
  int32_t function;
  const char* icon;
  const char* caption;
} kToolButtons[] = {{45131, "IconTaskManager", "Task Management"}, {36881, "Preset", "Preset"}, {36912, "help", "help"}};

HButton* MakeButton(HBaseDialog* dialog, int32_t id, int32_t x, const char* text, int32_t finalId) {
  HButton* button = dialog->GetFactory()->CreateButton(dialog, id, x, kButtonY, kButtonWidth, kButtonHeight);
  button->SetText(Translate(text));
  // The dialog base takes presses of these ids as OK and Cancel.
  button->SetObjectId(finalId);
  button->Show();
  return button;
}
}  // namespace

// ---------------------------------------------------------------- dialog

HPatientInfoInputDialog::HPatientInfoInputDialog(int32_t x, int32_t y, int32_t, int32_t)
    : HBaseDialog(nullptr, kObjectId, x, y, kWidth, kHeight, GetDialogFactory(0)) {
  SetTitle(Translate("Animal Info"));
  MakeButton(this, kCancelId, kCancelX, "Cancel", DIALOG_CANCEL_ID);
  MakeButton(this, kOkId, kOkX, "OK", DIALOG_OK_ID);
  m_pages = GetFactory()->CreatePageCtrl(this, kPageCtrlId, kPageX, kPageY, kPageWidth, kPageHeight);
  HExamInfoPageBase* const pages[] = {new HExamInfoPageABD, new HExamInfoPageOB,  new HExamInfoPageGYN,
                                      new HExamInfoPageCARD, new HExamInfoPageVAS, new HExamInfoPageURO,
                                      new HExamInfoPageSMP, new HExamInfoPagePED};
  const char* const captions[] = {"ABD", "OB", "GYN", "CARD", "VAS", "URO", "SMP", "PED"};
  for (size_t i = 0; i < std::size(pages); ++i) m_pages->AddPage(Translate(captions[i]), pages[i]);
  m_pages->Show();
  SubscribeMail(kAcceptMail, ANY_SENDER);
  // The patient key stays usable while the dialog runs: it accepts.
  const int32_t keep = HPatientApp::kPatientInfoItem;
  SetModalMailFilter(&keep, 1, true);
}

HPatientInfoInputDialog::~HPatientInfoInputDialog() { UnsubscribeMail(kAcceptMail, ANY_SENDER); }

void HPatientInfoInputDialog::Show() {
  for (int32_t id : {HExamInfoPageVAS::kPageId, HExamInfoPageURO::kPageId, HExamInfoPagePED::kPageId})
    m_pages->RemovePageById(id);
  HBaseDialog::Show();
}

HExamInfoPageBase* HPatientInfoInputDialog::GetExamPage(int32_t examType) const {
  static const int32_t kPageOf[] = {HExamInfoPageOB::kPageId,  HExamInfoPageGYN::kPageId, HExamInfoPageCARD::kPageId,
                                    HExamInfoPageVAS::kPageId, HExamInfoPageABD::kPageId, HExamInfoPageURO::kPageId,
                                    HExamInfoPageSMP::kPageId, HExamInfoPagePED::kPageId, HExamInfoPageABD::kPageId};
  const bool known = examType >= 0 && examType < static_cast<int32_t>(std::size(kPageOf));
  auto* page = dynamic_cast<HExamInfoPageBase*>(m_pages->FindPageById(known ? kPageOf[examType] : -1));
  return page ? page : dynamic_cast<HExamInfoPageBase*>(m_pages->FindPageById(HExamInfoPageSMP::kPageId));
}

void HPatientInfoInputDialog::OnMail(HMessage& record) {
  if (record.mailId == kAcceptMail) {
    if (!IsRunning()) return;
    MarkHandled(record);
    OnOK();
    return;
  }
  HBaseDialog::OnMail(record);
}

// ------------------------------------------------------------ application

HPatientApp::HPatientApp(HObject* parent) : HObject(parent, kObjectId) {
  SubscribeMail(HPatientInfoInputDialog::kAcceptMail, ANY_SENDER);
  SubscribeMail(kSaveCineMail, ANY_SENDER);
  SubscribeMail(kSaveStillMail, ANY_SENDER);
  if (!GetFuncItemCatalog().Exists(kPatientInfoItem)) {
    HFuncItem item;
    item.Set(kPatientInfoItem, kItemKind, 0, kPublish, HPatientInfoInputDialog::kAcceptMail, 0, 0, 0, "Patient", 0, "",
             0);
    GetFuncItemCatalog().AddItem(item);
  }
  for (const auto& b : kToolButtons) {
    HFuncToolButtonSpec spec(b.function, b.icon, nullptr, Translate(b.caption), -1);
    SendMail(SYS_TOOL_BAR_ID, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
  }
  if (auto* layer = dynamic_cast<HGraphObject*>(FindObjectById(kParamLayerId))) {
    const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    auto* strip = new HImageListWindow(layer, HImageListWindow::kObjectId, layout.GetValue("IMAGE_LIST_POSI_X"),
                                       layout.GetValue("IMAGE_LIST_POSI_Y"), layout.GetValue("IMAGE_LIST_WIDTH"),
                                       layout.GetValue("IMAGE_LIST_HEIGHT"));
    // The program starts on the imaging screen, whose strip it is; Setup
    // disables it while it runs.
    strip->Show();
    strip->Refresh(nullptr);
  }
}

HImageListWindow* HPatientApp::GetImageList() const {
  return dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
}

HPatientApp::~HPatientApp() {
  delete GetImageList();
  for (const auto& b : kToolButtons) SendMail(SYS_TOOL_BAR_ID, TOOLBAR_REMOVE_KEY, 0, b.function);
  UnsubscribeMail(HPatientInfoInputDialog::kAcceptMail, ANY_SENDER);
  UnsubscribeMail(kSaveCineMail, ANY_SENDER);
  UnsubscribeMail(kSaveStillMail, ANY_SENDER);
  GetFuncItemCatalog().RemoveItem(kPatientInfoItem);
}

intptr_t HPatientApp::ShowRegistration() {
  auto dialog = std::make_unique<HPatientInfoInputDialog>(0, 0, HPatientInfoInputDialog::kWidth,
                                                          HPatientInfoInputDialog::kHeight);
  return dialog->DoModal();
}

void HPatientApp::OnMail(HMessage& record) {
  if (record.mailId == HPatientInfoInputDialog::kAcceptMail) {
    // A registration already open takes the key itself.
    if (!IsHandled(record)) ShowRegistration();
    return;
  }
  if (record.mailId == kSaveCineMail || record.mailId == kSaveStillMail) {
    // The body marks on screen go with the saved picture.
    SendMail(BODY_MARK_LAYER_MNG_ID, kBodyMarksToImage, 0, 0);
    const int32_t type = record.mailId == kSaveStillMail ? 1 : 2;
    record.result = SaveIntoCurrentExam(type, static_cast<int32_t>(record.data), &GetInfoHandlerBox()) ? 1 : 0;
    return;
  }
  if (record.mailId == kCurrentRecordMail) {
    auto* data = reinterpret_cast<HPatientRecord*>(record.data);
    if (record.param == kReadRecord && data) {
      HPatientManager::Instance()->GetCurrentRecord(*data);
      record.result = 1;
    } else if (record.param == kStoreRecord) {
      HPatientRecord stored;
      if (data) stored = *data;
      record.result = HPatientManager::Instance()->UpdateExam(&stored, &GetInfoHandlerBox()) ? 1 : 0;
    }
    return;
  }
  if (record.mailId == kOpenExamFileMail) {
    const auto* file = reinterpret_cast<const HPatientQueryRecord*>(record.data);
    record.result = file && HPatientManager::Instance()->OpenExamFile(*file, &GetInfoHandlerBox()) ? 1 : 0;
    return;
  }
  HObject::OnMail(record);
}
