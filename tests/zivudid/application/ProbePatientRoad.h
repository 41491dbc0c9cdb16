#pragma once
// The user's road through a probe dialog with patient registration, shared
// by the USB and the wireless opener's cases: what the dialog lists, then an
// animal with a birth date on the exam's day (refused), then a good date and
// a click on OK; afterwards the current exam holds the animal with the
// probe's default exam mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SetupRoad.h"
#include "support/MessageBoxes.h"
#include "zivudid/application/periapp/HProbePatDialog.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

struct ProbePatientRoad {
  // nameColumn: the probe list's column that names the row's probe.
  ProbePatientRoad(const char* animal, int32_t nameColumn) : animal(animal), nameColumn(nameColumn) {}

  // Inside the dialog's modal loop: looks, then confirms as the user does.
  void Walk(HObject* app, HProbePatDialogBase* dialog, BoxStandIn& boxes) {
    HListView* probes = dialog->ProbeList();
    for (int32_t i = 0; i < probes->GetItemCount(); ++i)
      rows.push_back(std::string(probes->GetItemText(nameColumn, i)) + " " + probes->GetItemText(2, i));
    status = dialog->StatusLine()->GetText();
    ASSERT_GT(dialog->ExamList()->GetItemCount(), 0) << "the probe's exam modes";
    firstExam = dialog->ExamList()->GetItemText(0, 0);
    listedExam = static_cast<int32_t>(dialog->ExamList()->GetItemData(0));
    auto* ok = dynamic_cast<HGraphObject*>(dialog->FindChildById(HProbePatDialogBase::kOkId));
    ASSERT_NE(ok, nullptr);
    dialog->AnimalIdField()->SetText(animal.c_str());
    dialog->BirthField()->SetDate(LocalDateTimeNow().date);
    boxes.errors.clear();
    // The screens' confirm request is the dialog's OK, at once.
    app->SendMail(dialog->GetObjectId(), DLG_MAIL_OK, 0, 0);
    keptOpen = dialog->IsRunning();
    refused = boxes.errors;
    dialog->BirthField()->SetDate(LocalDateTimeNow().date.AddYears(-3));
    SetupRoad::ClickCentre(ok);
  }

  // After the dialog ended.
  void ExpectExamStarted(const BoxStandIn& boxes) const {
    ASSERT_GE(firstExam.size(), 3u);
    EXPECT_EQ(firstExam.substr(firstExam.size() - 3), "  \x19") << "the default exam mode is marked";
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(refused, std::vector<std::string>{"Invalid date !"});
    EXPECT_EQ(boxes.errors, refused) << "the good date passes";
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    EXPECT_EQ(current.basic->TAG_PatientID, animal);
    EXPECT_EQ(current.series->TAG_ExamType, listedExam);
  }

  std::string animal;
  int32_t nameColumn;
  std::vector<std::string> rows, refused;
  std::string status, firstExam;
  int32_t listedExam = 0;
  bool keptOpen = false;
};
