// The default-template operation's services: both succeed without acting;
// the generation takes the exam mode in force when it is given none.
#include <gtest/gtest.h>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HReportTemplateDefaultServices.h"

namespace {

struct ModeInForce : HMeasImgInterface {
  int32_t GetExamModeId() override { return 23; }
};

TEST(ReportTemplateDefaultServices, TheGenerationTakesTheModeInForceOnlyWhenGivenNone) {
  GetMeasImgInterfaceHolder().Set(new ModeInForce);
  const struct {
    int32_t given, held;
  } cases[] = {{-1, 23}, {7, 7}, {0, 0}};
  for (const auto& c : cases) {
    HReportTemplateAutoGenerateService generate(c.given);
    EXPECT_EQ(generate.GetExamModeId(), c.held) << c.given;
    EXPECT_TRUE(RunPresetService(generate));
  }
  GetMeasImgInterfaceHolder().DeleteHeld();
  EXPECT_EQ(HReportTemplateAutoGenerateService(-1).GetExamModeId(), -1) << "no interface: nothing to ask";
  bool exists = true;
  HDefaultTemplateIsExsitingService check(&exists);
  EXPECT_TRUE(RunPresetService(check));
  EXPECT_TRUE(exists) << "the flag is not written";
}

}  // namespace
