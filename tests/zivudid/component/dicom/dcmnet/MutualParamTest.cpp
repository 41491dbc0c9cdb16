// The status record shared by a job and its service, and the worklist keys.
#include <gtest/gtest.h>

#include <cstring>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"

namespace {

class MemoryStream : public DcmSerialStream {
 public:
  bool WriteBytes(const void* bytes, uint32_t count, uint32_t& pos) override {
    if (pos + count > limit) return false;
    if (data.size() < pos + count) data.resize(pos + count);
    std::memcpy(data.data() + pos, bytes, count);
    pos += count;
    return true;
  }
  bool ReadBytes(void* bytes, uint32_t count, uint32_t& pos) override {
    if (pos + count > data.size()) return false;
    std::memcpy(bytes, data.data() + pos, count);
    pos += count;
    return true;
  }
  std::vector<uint8_t> data;
  uint32_t limit = 1000;
};

class CountedResult : public DcmResultData {
 public:
  explicit CountedResult(int* alive) : m_alive(alive) { ++*m_alive; }
  ~CountedResult() override { --*m_alive; }

 private:
  int* m_alive;
};

TEST(MutualParam, MergeKeepsTheFirstFailure) {
  dicomtest::InstallPlatform();
  DcmMutualParam p;
  EXPECT_EQ(p.GetStatusCode(), DCM_UNKNOWN.GetCode());
  p.MergeStatus(DCM_UNKNOWN);
  EXPECT_EQ(p.GetStatusCode(), DCM_UNKNOWN.GetCode());
  p.MergeStatus(DCM_NORMAL);
  EXPECT_EQ(p.GetStatusCode(), DCM_NORMAL.GetCode());
  p.MergeStatus(DCM_ERR_CONNECT);
  EXPECT_EQ(p.GetStatusCode(), DCM_ERR_CONNECT.GetCode());
  p.MergeStatus(DCM_NORMAL);
  p.MergeStatus(DCM_ERR_TIMEOUT);
  EXPECT_EQ(p.GetStatusCode(), DCM_ERR_CONNECT.GetCode());
}

TEST(MutualParam, PatientTextsAreBounded) {
  dicomtest::InstallPlatform();
  DcmMutualParam p;
  std::string longName(70, 'N');
  p.SetPatientName(longName.c_str());
  EXPECT_EQ(p.GetPatientName(), std::string(64, 'N'));
  p.SetPatientID("P1");
  p.SetPatientID(nullptr);
  EXPECT_EQ(p.GetPatientID(), "");
}

TEST(MutualParam, ResultsAreOwnedAndReplaced) {
  dicomtest::InstallPlatform();
  int alive = 0;
  {
    DcmMutualParam p;
    p.SetResults(new DcmMutualParam::ResultList{new CountedResult(&alive), new CountedResult(&alive)});
    EXPECT_EQ(alive, 2);
    p.SetResults(new DcmMutualParam::ResultList{new CountedResult(&alive)});
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(p.GetResults()->size(), 1u);
  }
  EXPECT_EQ(alive, 0);
}

TEST(MutualParam, SerialisesFieldByField) {
  dicomtest::InstallPlatform();
  DcmMutualParam a;
  a.SetJobState(3);
  a.AddProgress(12.5);
  a.AddProgress(57.5);
  a.MergeStatus(DCM_ERR_TIMEOUT);
  a.SetValue16(7);
  MemoryStream s;
  uint32_t pos = 0;
  ASSERT_TRUE(a.Serialize(s, pos));
  EXPECT_EQ(pos, 16u);
  EXPECT_EQ(s.data[0], 3);  // job state, little-endian
  EXPECT_EQ(s.data[14], 7);
  DcmMutualParam b;
  pos = 0;
  ASSERT_TRUE(b.Deserialize(s, pos));
  EXPECT_EQ(b.GetJobState(), 3);
  EXPECT_DOUBLE_EQ(b.GetProgress(), 70.0);
  EXPECT_EQ(b.GetStatusCode(), DCM_ERR_TIMEOUT.GetCode());
  EXPECT_EQ(b.GetValue16(), 7);
  // A stream that cannot take or give all bytes is reported.
  MemoryStream small;
  small.limit = 10;
  pos = 0;
  EXPECT_FALSE(a.Serialize(small, pos));
  s.data.resize(15);
  pos = 0;
  EXPECT_FALSE(b.Deserialize(s, pos));
}

TEST(WorklistAttribute, OwnsItsKeys) {
  dicomtest::InstallPlatform();
  DcmWorklistAttribute w;
  EXPECT_EQ(w.GetDataset(), nullptr);
  w.SetDataset(new DcmDataset());
  DcmDataset* second = new DcmDataset();
  w.SetDataset(second);  // the first is destroyed (the leak checker sees it)
  EXPECT_EQ(w.GetDataset(), second);
}

}  // namespace
