// The query/retrieve screen against DCMTK's dcmqrscp: Query lists the
// archive's studies (the golden frame), a chosen study's Retrieve moves it
// into the patient archive and into the destination list, and the keys
// narrow the list while they are typed; the conflict question answers with
// the button pressed.
#include <gtest/gtest.h>

#include <functional>

#include "../dicomapp/QRArchivePeer.h"
#include "DicomSettingsFixture.h"
#include "support/RunProgram.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRDlg.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// Stands in for the power-save controller: the dialog activity it is told of.
class PowerSaveWatch : public HObject {
 public:
  PowerSaveWatch() : HObject(nullptr, POWER_SAVE_CONTROLLER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == POWER_SAVE_MAIL_ACTIVITY) told.push_back(r.data);
  }
  std::vector<intptr_t> told;
};

class QRDialog : public DicomSettingsFixture {
 protected:
  void SetUp() override {
    DicomSettingsFixture::SetUp();
    if (IsSkipped()) return;
    if (!dicomtest::ToolAvailable("dcmqrscp") || !ProgramAvailable("sqlite3")) GTEST_SKIP() << "DCMTK missing";
    m_previous = SetDBHost(nullptr);
    InstallDatabaseHost();
    m_archive = std::make_unique<qrtest::ArchivePeer>(
        root.Path() + "/archive",
        std::vector<std::pair<std::string, uint16_t>>{{"HALCYRA", Local().associate.port}});
    ASSERT_TRUE(m_archive->Ready());
    ASSERT_TRUE(m_archive->Store({"VET-7", "Rex^Bello", "1.2.7", "1.2.7.1", "1.2.7.1.1", "US", "20240103"}));
    ASSERT_TRUE(m_archive->Store({"VET-8", "Fido^Max", "1.2.8", "1.2.8.1", "1.2.8.1.1", "US", "20240110", "M"}));
    AppDcmRemoteConfig qr;
    std::snprintf(qr.associate.aeTitle, 17, "ARCHIVE");
    std::snprintf(qr.associate.host, 64, "127.0.0.1");
    qr.associate.port = m_archive->Port();
    std::snprintf(qr.service.serviceName, sizeof(qr.service.serviceName), "QR");
    qr.service.serviceType = 17;
    HDicomPresetCache::GetInstance().SetServiceSettings({qr}, {"QR"});
  }
  void TearDown() override {
    HPatientArchivesManager::ReleaseInstance();
    if (m_previous) SetDBHost(m_previous);
    DicomSettingsFixture::TearDown();
  }
  // A scripted step run once the condition holds (checked at each idle).
  void When(std::function<bool()> ready, std::function<void()> act) {
    Script({[this, ready, act] {
      if (ready()) act();
      else When(ready, act);
    }});
  }
  static std::string Rows(HListView* list) {
    std::string text;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) text += std::string(list->GetItemText(0, i)) + " ";
    return text;
  }
  std::string Archive(const std::string& sql) {
    return RunProgram({"sqlite3", root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB"), sql}).out;
  }

  HDBHost* m_previous = nullptr;
  std::unique_ptr<qrtest::ArchivePeer> m_archive;
};

TEST_F(QRDialog, AQueryListsTheStudiesAndARetrievedOneMovesToTheArchive) {
  std::string answers, narrowed, after, retrieved, status;
  PowerSaveWatch power;
  WhenShown<HQRDlg>([&](HQRDlg* d) {
    EXPECT_EQ(power.told, std::vector<intptr_t>{1}) << "no standby while the screen is open";
    EXPECT_EQ(Rows(d->SourceList()), "") << "nothing asked of this server yet";
    ClickCentre(Descendant(d, HQRDlg::kQueryId));
    When([d] { return !d->IsQuerying() && d->SourceList()->GetItemCount() == 2; }, [&, d] {
      answers = Rows(d->SourceList());
      status = d->Status()->GetText();
      // The answers drawn: two passes of the loop later.
      Script({[] {}, [] {}, [&, d] {
      d->RepaintNow();
      ExpectGolden("qr_answers.png", d->GetRect());
      // The list follows the keys as they are typed, over the stored answers.
      d->IdEdit()->SetText("VET-7");
      HChildMessage changed{HQRDlg::kIdId, WN_TEXT_CHANGED, 0, 0, 0};
      d->OnChildMail(changed);
      narrowed = Rows(d->SourceList());
      d->SourceList()->SetItemSelected(0, true);
      ClickCentre(Descendant(d, HQRDlg::kRetrieveId));
      // The manager's idle turn takes the archive's association in.
      When([this, d] {
        Turn();
        return !d->IsRetrieving() && d->DestList()->GetItemCount() == 1;
      }, [&, d] {
        after = Rows(d->SourceList());
        retrieved = Rows(d->DestList()) + d->DestList()->GetItemText(5, 0);
        ClickCentre(Descendant(d, HQRDlg::kExitId));
      });
      }});
    });
  });
  {
    HQRDlg screen(App(), 0, 0);
    EXPECT_EQ(screen.DoModal(), HQRDlg::kClosedResult);
  }
  EXPECT_EQ(power.told, (std::vector<intptr_t>{1, 0})) << "idle handling again once it is gone";
  EXPECT_TRUE(ScriptDone());
  // The archive's answers by study date; the status counts them.
  EXPECT_EQ(answers, "VET-7 VET-8 ");
  EXPECT_EQ(status, "2 records are listed");
  EXPECT_EQ(narrowed, "VET-7 ");
  // Retrieved: out of the source list, into the destination with its one
  // image counted, and into the patient archive.
  EXPECT_EQ(after, "");
  EXPECT_EQ(retrieved, "VET-7 1");
  EXPECT_EQ(Archive("SELECT p.TAG_PatientID, f.TAG_SOPInstanceUID FROM ExamFiles f JOIN PatientBasicInfo p USING "
                    "(TAG_PatientIndex);"),
            "VET-7|1.2.7.1.1\n");
  // The server queried is kept for the next opening.
  EXPECT_TRUE(HQRDlg::IsLastQueryServer("QR"));
  EXPECT_FALSE(HQRDlg::IsLastQueryServer("Q"));
}

TEST_F(QRDialog, EachConflictButtonAnswersItsNumber) {
  DcmAppStruct::QueryResult local, incoming;
  local.patientId = incoming.patientId = "VET-7";
  local.lastName = "Rex";
  local.birthDate = "2019/01/01";
  incoming.birthDate = "2020/01/01";
  const int32_t ids[] = {HRetrieveConflictDlg::kYesId, HRetrieveConflictDlg::kAllId, HRetrieveConflictDlg::kNoId,
                         HRetrieveConflictDlg::kCancelAllId};
  for (int32_t answer = 0; answer < 4; ++answer) {
    WhenShown<HRetrieveConflictDlg>([&, answer](HRetrieveConflictDlg* d) {
      if (answer == 0) {
        d->RepaintNow();
        ExpectGolden("qr_conflict.png", d->GetRect());
      }
      ClickCentre(Descendant(d, ids[answer]));
    });
    EXPECT_EQ(ShowRetrieveConflict(App(), local, incoming), answer);
    EXPECT_TRUE(ScriptDone());
  }
}

}  // namespace
