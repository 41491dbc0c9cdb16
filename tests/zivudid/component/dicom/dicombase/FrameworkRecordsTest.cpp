// Job and transaction snapshots: a copied job snapshot owns copies of its
// results, so a listener may keep it after the job and its data have gone;
// texts are cut to their fields; a transaction snapshot keeps its first
// local configuration.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

using namespace DcmFrmDataStruct;
using dicomtest::RecordedAssertions;

namespace {

using FrameworkRecordsTest = dicomtest::AssertionRecordingTest;

// The sources are destroyed before anything is checked, so a copy that only kept the pointers
// would be reading freed data sets.
TEST_F(FrameworkRecordsTest, ACopiedSnapshotOwnsItsResultsAndOutlivesTheLentOnes) {
  auto a = std::make_unique<DcmDataset>(), b = std::make_unique<DcmDataset>();
  a->PutString(0x0010, 0x0010, "REX");
  b->PutString(0x0010, 0x0010, "FIDO");
  auto lent = std::make_unique<DcmJobInfo>(DcmID::New());
  // The list only lends the data sets: a and b still own them, and the snapshot goes first without
  // deleting them.
  lent->SetResultList({a.get(), b.get()});
  lent->SetServiceName("Store A");
  lent->SetError("PAL_SOCKET_ERROR", 111);
  DcmJobInfo kept(*lent);
  DcmJobInfo assigned;
  // Assigning from the copy tests the assignment operator, and also that a copy can itself be
  // copied in depth.
  assigned = kept;
  lent.reset();
  a.reset();
  b.reset();
  for (const DcmJobInfo* info : {&kept, &assigned}) {
    ASSERT_EQ(info->GetResultList().size(), 2u);
    std::string name;
    ASSERT_TRUE(info->GetResultList()[1]->FindString(0x0010, 0x0010, name));
    EXPECT_EQ(name, "FIDO");
    char service[DCM_MAX_SERVICENAME_LENGTH];
    info->GetServiceName(service);
    EXPECT_STREQ(service, "Store A");
    std::string text;
    int32_t code = 0;
    info->GetError(text, code);
    EXPECT_EQ(text + std::to_string(code), "PAL_SOCKET_ERROR111");
  }
  // A moved snapshot takes the copies with it.
  DcmJobInfo moved(std::move(kept));
  // From here on kept has given up its results and is not looked at again.
  EXPECT_EQ(moved.GetResultList().size(), 2u);
  // Without results a copy has none.
  DcmJobInfo empty;
  EXPECT_TRUE(DcmJobInfo(empty).GetResultList().empty());
}

// An AE title holds 16 characters, so the 20 given lose their last four; a patient name holds 64
// of the 80.
TEST_F(FrameworkRecordsTest, SnapshotTextsAreCutToTheirFieldsAndNullChangesNothing) {
  DcmJobInfo info;
  info.SetAETitle("TWENTY_CHARACTERS_AE");
  EXPECT_STREQ(info.GetAETitle(), "TWENTY_CHARACTER");
  info.SetPatientID("P-1");
  info.SetPatientID(nullptr);
  EXPECT_STREQ(info.GetPatientID(), "P-1");
  info.SetPatientName(std::string(80, 'N').c_str());
  EXPECT_EQ(std::string(info.GetPatientName()), std::string(64, 'N'));
  EXPECT_TRUE(RecordedAssertions().empty());
  // Null leaves the old title in place like the patient ID above, but here it also raises an
  // assertion. That is why the record is checked as empty just before.
  info.SetAETitle(nullptr);
  EXPECT_STREQ(info.GetAETitle(), "TWENTY_CHARACTER");
  EXPECT_EQ(RecordedAssertions(), std::vector<std::string>{"text"});
}

TEST_F(FrameworkRecordsTest, ATransactionSnapshotKeepsItsFirstLocalConfigurationAndCopiesTheRemotes) {
  DcmLocalConfig first, second;
  std::snprintf(first.associate.aeTitle, DCM_AE_TITLE_LENGTH, "%s", "FIRST");
  std::snprintf(second.associate.aeTitle, DCM_AE_TITLE_LENGTH, "%s", "SECOND");
  DcmRemoteConfig r1, r2;
  r1.service.serviceType = StorageSCP;
  r2.service.serviceType = PrintSCP;
  DcmTransactionInfo info;
  info.SetLocalConfig(&first);
  // The second configuration is refused with an assertion and the first one stays; replacing it
  // takes a Clear() first.
  info.SetLocalConfig(&second);
  // The null entry is dropped, so three pointers give two configurations in their given order.
  info.SetRemoteConfigs({&r1, nullptr, &r2});
  const DcmID ids[] = {DcmID::New(), DcmID::New()};
  info.SetJobIDs({ids[0], ids[1]});
  // Changed after the call: the snapshot must still say StorageSCP, which it can only do from its
  // own copy.
  r1.service.serviceType = NoService;
  ASSERT_NE(info.GetLocalConfig(), nullptr);
  EXPECT_STREQ(info.GetLocalConfig()->associate.aeTitle, "FIRST");
  ASSERT_EQ(info.GetRemoteConfigs().size(), 2u);
  EXPECT_EQ(info.GetRemoteConfigs()[0]->service.serviceType, StorageSCP);
  EXPECT_EQ(info.GetRemoteConfigs()[1]->service.serviceType, PrintSCP);
  EXPECT_EQ(info.GetJobIDs().size(), 2u);
  EXPECT_EQ(RecordedAssertions(), std::vector<std::string>{"0 == m_pLocalConfig"});
  info.Clear();
  EXPECT_EQ(info.GetLocalConfig(), nullptr);
  EXPECT_TRUE(info.GetRemoteConfigs().empty() && info.GetJobIDs().empty());
}

}  // namespace
