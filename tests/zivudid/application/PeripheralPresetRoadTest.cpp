// "Peripheral" in the running program: the peripheral preset dialog makes a
// digital print service without a preset file, on the private scheduler's
// queue, in A4 landscape; "Apply" stores it, and the print service manager
// finds it by its name with that printer, paper and margins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AppFixture.h"
#include "IdleSteps.h"
#include "PointerClick.h"
#include "support/PrivateCupsd.h"
#include "zivudid/application/periapp/media/HPeriPresetDlg.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

HPeriPresetDlg* PeriDialog() {
  auto* d = dynamic_cast<HPeriPresetDlg*>(FindObjectById(HPeriPresetDlg::kId));
  return d && d->IsRunning() ? d : nullptr;
}

HButton* Button(HPeriPresetDlg* d, int32_t id) { return dynamic_cast<HButton*>(d->FindChildById(id)); }

using PeripheralPresetRoad = AppFixture;

TEST_F(PeripheralPresetRoad, ADigitalServiceMadeInTheDialogIsTheManagersOnApply) {
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  GetPageDeviceSettings().printServer = cupsd.Server();
  std::string firstRow, sizeShown;
  IdleSteps steps(app, {
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d) return false;
        firstRow = d->GetList()->GetItemText(0, 0);
        d->GetNameBox()->SetText("Ward Laser");
        ClickOn(Button(d, HPeriPresetDlg::kAddButton)->GetRect());
        return true;
      },
      [&] {
        HPeriPresetDlg* d = PeriDialog();
        if (!d || d->GetList()->GetItemCount() != 2) return false;
        HComboBox* printers = d->GetCombo(HPeriPresetDlg::kPrinterBox);
        printers->SetCurSel(printers->FindStringExact("Ready", 0));
        HComboBox* papers = d->GetCombo(HPeriPresetDlg::kPaperBox);
        papers->SetCurSel(papers->FindStringExact("A4", 0));
        d->GetCombo(HPeriPresetDlg::kOrientationBox)->SetCurSel(0);  // "Landscape"
        ClickOn(Button(d, HPeriPresetDlg::kApply)->GetRect());
        return true;
      },
  }, {HPeriPresetDlg::kId});
  PostUiInput(PERIPHERAL_PRESET_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done() && !PeriDialog(); }));
  EXPECT_EQ(firstRow, "Report Print");
  PrintServiceInfo found;
  std::strcpy(found.name, "Ward Laser");
  HObject asker;
  ASSERT_EQ(asker.SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_FIND, reinterpret_cast<intptr_t>(&found)), 1);
  EXPECT_EQ(found.type, PRINT_SERVICE_DIGITAL);
  EXPECT_STREQ(found.printer, "Ready");
  EXPECT_EQ(found.orientation, 2);
  EXPECT_EQ(found.paperCode, 9);
  EXPECT_EQ(found.paperWidth * 1000 + found.paperHeight, 297210) << "A4 landscape";
  EXPECT_EQ(found.left + found.right + found.top + found.bottom, 4) << "1 mm each on a sheet printed to its edge";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  GetPageDeviceSettings().printServer.clear();
}

}  // namespace
