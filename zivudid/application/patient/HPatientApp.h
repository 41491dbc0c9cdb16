#pragma once
// The patient side's face to the rest of the program, so far as far as the
// registration goes: the patient key (function 0xB003, published as mail 11)
// opens the registration dialog, "Animal Info", with the application pages
// of the exam information; and the patient side's buttons on the system tool
// bar (task management, "Preset", help). The animal's fields, the exam
// actions and the taking over of the edited record come with the rest of the
// patient screens.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HExamInfoPageBase;
class HImageListWindow;
class HPageCtrl;

class HPatientInfoInputDialog : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1391;
  static constexpr int32_t kWidth = 1024, kHeight = 768;
  static constexpr int32_t kPageCtrlId = 32990, kOkId = 32974, kCancelId = 32973;
  static constexpr int32_t kAcceptMail = 11;

  // The dialog is always 1024 x 768, whatever size the caller gives.
  HPatientInfoInputDialog(int32_t x, int32_t y, int32_t width, int32_t height);
  ~HPatientInfoInputDialog() override;
  const char* GetClassName() const override { return "HPatientInfoInputDialog"; }
  void OnMail(HMessage& record) override;
  // Offers only the applications in use: the VAS, URO and PED pages go.
  void Show() override;

  HPageCtrl* GetPageCtrl() const { return m_pages; }
  // The page of an exam type; a page not offered gives way to the SMP page.
  HExamInfoPageBase* GetExamPage(int32_t examType) const;

 private:
  HPageCtrl* m_pages = nullptr;
};

class HPatientApp : public HObject {
 public:
  static constexpr int32_t kObjectId = kPatientAppObjectId;
  static constexpr int32_t kPatientInfoItem = 0xB003;
  // A still (1555) or a cine (1554, data the live kind) saved into the
  // current exam; the Save keys publish them.
  static constexpr int32_t kSaveCineMail = SAVE_MAIL_CINE, kSaveStillMail = SAVE_MAIL_STILL;
  // The current exam's record: parameter 9 copies it into the data's
  // HPatientRecord, parameter 4 stores the data's record as the exam's.
  static constexpr int32_t kCurrentRecordMail = PATIENT_MAIL_CURRENT_RECORD;
  static constexpr uint16_t kReadRecord = 9, kStoreRecord = 4;
  // Opens a file of an exam for review; data an HPatientQueryRecord.
  static constexpr int32_t kOpenExamFileMail = HImageListWindow::kOpenFileMail;
  // The imaging screen's parameter layer, which holds the thumbnail strip.
  static constexpr int32_t kParamLayerId = PARAM_LAYER_ID;
  // Without the imaging screen's layer (a program without a screen) there
  // is no thumbnail strip.
  explicit HPatientApp(HObject* parent);
  ~HPatientApp() override;
  const char* GetClassName() const override { return "HPatientApp"; }
  void OnMail(HMessage& record) override;
  // Runs the registration dialog modally and answers how it ended.
  intptr_t ShowRegistration();
  // The strip is a child of the screen's layer and goes with whichever of
  // the two goes first.
  HImageListWindow* GetImageList() const;
};
