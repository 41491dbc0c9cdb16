// The colour frequency's value list on the simulated linear probe: each
// value with the MHz of the probe's colour entry it transmits at, an entry
// the probe lacks left out, and the bare values without colour entries.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"

namespace {

class CProbeFrq : public FeProbeFixture {
 protected:
  void Probe(std::array<uint8_t, 2> tenths) {
    HProbeModel model = Linear();
    model.cFreq10[0] = tenths[0];
    model.cFreq10[1] = tenths[1];
    WriteProbe("LV-5", model, true);
    ReleasePodStore();
    HFeParamFacade::BeginParaChange();
    ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(model.id, 0));
    HFeParamFacade::EndParaChange();
  }

  ChangeWatch parent;
  HCProbeFrq frequency{&parent};
  HObject sender{nullptr, HObject::AutoId{}};
};

TEST_F(CProbeFrq, TheValuesListTheMhzOfTheProbesColourEntries) {
  struct Case {
    const char* name;
    std::array<uint8_t, 2> tenths;
    std::vector<int32_t> entries;
    std::vector<float> mhz;
  };
  const Case cases[] = {
      {"both entries", {60, 75}, {0, 1}, {6.0f, 7.5f}},
      {"the second missing", {45, 0}, {0}, {4.5f}},
      // No colour frequency: the values alone, as any integer parameter.
      {"none", {0, 0}, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Probe(c.tenths));
    HParamValueList list;
    sender.SendMail(HCProbeFrq::kObjectId, HCProbeFrq::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
    ASSERT_TRUE(list.entries);
    EXPECT_EQ(*list.entries, c.entries);
    EXPECT_EQ(list.apart != 0, !c.mhz.empty());
    if (!c.mhz.empty()) {
      ASSERT_TRUE(list.values);
      ASSERT_EQ(list.values->size(), c.mhz.size());
      for (size_t i = 0; i < c.mhz.size(); ++i) EXPECT_FLOAT_EQ((*list.values)[i], c.mhz[i]) << i;
    }
  }
}

}  // namespace
