// The split-screen formats of the time-line screens and the velocity scale
// of the spectral images.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"

namespace {
// Object 3803: counts the requests to bind the cine data anew.
class ContextTap : public HObject {
 public:
  ContextTap() : HObject(nullptr, HParaMDBDispFormat::kDispModeContext) {}
  void OnMail(HMessage& record) override { rebinds += record.mailId == HParaMDBDispFormat::kRebindMail; }
  int32_t rebinds = 0;
};
}  // namespace

TEST(DispFormatPara, ANewFormatRebindsFirstAndIsRecordedAsAChange) {
  ChangeWatch root;
  ContextTap context;
  PublishTap published(2324);
  HChangeCollector::CreateInstance();
  HChangeCollector::GetInstance()->Begin();
  HParaPwBDispFormat format(&root);
  EXPECT_EQ(format.GetObjectId(), 3834);
  SendParaMail(format, 25057, ParaOp::kSet, 3);
  SendParaMail(format, 25057, ParaOp::kSet, 3);
  EXPECT_EQ(context.rebinds, 1) << "only a new value rebinds";
  EXPECT_EQ(SendParaMail(format, 25057, ParaOp::kQuery, 0).result, 3);
  ASSERT_FALSE(published.seen.empty());
  EXPECT_EQ(published.seen.back().second, 3);
  HChangeCollector::GetInstance()->End();
  const HIdentifiableVariant* changes = nullptr;
  int32_t count = 0;
  HChangeCollector::GetInstance()->GetChanges(changes, count);
  ASSERT_EQ(count, 1);
  HChangeCollector::DestroyInstance();

  const auto* list = reinterpret_cast<const HParaMDBDispFormat::HFormatList*>(SendParaMail(format, 25057, 37, 0).result);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 4);
  EXPECT_EQ(SendParaMail(format, 25057, 80, 0).result, 0);
  SendParaMail(format, 25057, ParaOp::kStepUp, 0);
  EXPECT_EQ(SendParaMail(format, 25057, ParaOp::kQuery, 0).result, 0) << "3 wraps to 0";
  EXPECT_EQ(SendParaMail(format, 25057, ParaOp::kMaximum, 0).result, 3) << "the list lowers it only for itself";
}

TEST(DispFormatPara, TheVelocitySpanSplitsAboutTheBaseLine) {
  const struct {
    float prf, f0, angle;
    int32_t baseLine;
    float span, top, bottom;
  } cases[] = {
      {4000, 2e6f, 0, 4, 154, 77, -77},
      {4000, 2e6f, 0, 0, 154, 154, 0},
      {4000, 2e6f, 60, 8, 308, 0, -308},
      {1000, 5e6f, 0, 2, 15.4f, 11.55f, -3.85f},
  };
  for (const auto& c : cases) {
    const float span = CalcZivudidVelocitySpan(154000.0f, c.prf, c.f0, c.angle);
    EXPECT_NEAR(span, c.span, c.span * 1e-5f);
    float top = 0, bottom = 0;
    SplitVelocitySpan(span, c.baseLine, 8, 0, &top, &bottom);
    EXPECT_NEAR(top, c.top, 1e-3f * c.span) << c.baseLine;
    EXPECT_NEAR(bottom, c.bottom, 1e-3f * c.span) << c.baseLine;
  }
}
