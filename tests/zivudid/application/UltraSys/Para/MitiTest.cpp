// The mechanical and thermal indices: the numbers as the screen writes
// them, the one-line text built from them, and the parameter that takes the
// front end's record, writes the text and publishes both to the images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HMiti.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

namespace {

HMitiRecord RecordOf(float mi, float tis, float tib, float tic) {
  HMitiRecord r;
  const float v[4] = {mi, tis, tib, tic};
  std::memcpy(r.values, v, sizeof v);
  std::strcpy(r.text, "old text");
  return r;
}

TEST(MitiText, FixedPointNumbersRoundHalfUpAndFitTheirBuffer) {
  struct Case {
    double x;
    int decimals, size;
    const char* want;
  } cases[] = {
      {-2.5, 0, 30, "-3"},  {2.04, 2, 30, "2.04"}, {3.0, 1, 30, "3.0"},   {0.05, 1, 30, "0.1"},
      {1.999, 2, 30, "2.00"}, {123.456, 2, 4, "123"}, {7.0, 12, 30, "7.0000000000"},
  };
  for (const Case& c : cases) {
    char buffer[30];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(FormatFixed(c.x, c.decimals, c.size, buffer), buffer) << c.x;
    EXPECT_STREQ(buffer, c.want) << c.x << " with " << c.decimals;
  }
  char one[1];
  EXPECT_EQ(FormatFixed(1.0, 1, 0, one), nullptr);
  EXPECT_EQ(FormatFixed(1.0, 1, 30, nullptr), nullptr);
}

TEST(MitiText, PartsAreLiftedCutAndLeftOutWhenNegativeOrHidden) {
  struct Case {
    float mi, tis, tib, tic;
    bool oneDecimal, tic_, tis_, tib_;
    const char* want;
  } cases[] = {
      // 1.26 + 0.099 cut to tenths; the hidden TIB and the negative TIS go.
      {1.26f, -1.0f, 0.3f, 0.4f, true, true, true, false, "MI 1.3 TIC 0.4 "},
      // A float a hair below its tenth stays at that tenth.
      {0.7f, 0.2f, 0.3f, 0.1f, true, false, true, true, "MI 0.7 TIS 0.2 TIB 0.3 "},
      {-0.5f, 0.2f, 0.3f, 0.1f, true, false, false, true, "TIB 0.3 "},
      // Contrast: MI in hundredths, a negative one printed.
      {0.123f, 0.2f, 0.3f, 0.1f, false, false, false, false, "MI 0.13 "},
      {-0.5f, 0.2f, 0.3f, 0.1f, false, false, false, false, "MI -0.49 "},
  };
  for (const Case& c : cases) {
    HMitiRecord r = RecordOf(c.mi, c.tis, c.tib, c.tic);
    BuildIndexText(r, c.oneDecimal, c.tic_, c.tis_, c.tib_);
    EXPECT_STREQ(r.text, c.want);
    // The text area is cleared first: nothing of the old text stays behind it.
    for (size_t i = std::strlen(c.want); i < sizeof r.text; ++i) ASSERT_EQ(r.text[i], '\0') << c.want;
  }
}

TEST(MitiParameter, TheFrontEndsIndicesBecomeTheTextTheImagesHear) {
  FakePresetProxy preset;
  ScanModeAnswer scanMode;
  ChangeWatch parent;
  auto* miti = new HMiti(&parent);
  PublishTap tap(HMiti::kChangeId);

  // The front end's own sender: each index cut to one decimal, op 4.
  SendAcousticOutput(0.83f, 0.44f, 0.27f, 0.1f);
  ASSERT_EQ(tap.seen.size(), 1u);
  EXPECT_EQ(tap.seen[0].first, 0) << "published with parameter 0";
  const auto* published = reinterpret_cast<const HMitiRecord*>(tap.seen[0].second);
  ASSERT_EQ(published, &miti->GetRecord());
  EXPECT_STREQ(published->text, "MI 0.8 TIC 0.1 TIS 0.4 TIB 0.2 ");
  float mi = 0;
  std::memcpy(&mi, &published->values[0], sizeof mi);
  EXPECT_FLOAT_EQ(mi, 0.8f);
  EXPECT_EQ(parent.Count(kParaChangeBegin), 1);
  // Op 9 answers the record itself.
  EXPECT_EQ(SendParaMail(*miti, HMiti::kMailId, ParaOp::kQuery, 0).result, tap.seen[0].second);

  // The preset hides TIC and TIS; contrast shows MI in hundredths.
  preset.values[31149] = 0;
  preset.values[31150] = 0;
  scanMode.code = 16;
  FeAcousticOutput out;
  out.mi = 1.234f;
  out.tis = 0.5f;
  out.tib = 0.6f;
  out.tic = 0.7f;
  SendParaMail(*miti, HMiti::kMailId, ParaOp::kSet, reinterpret_cast<intptr_t>(&out));
  EXPECT_STREQ(miti->GetRecord().text, "MI 1.24 TIB 0.6 ");
  ASSERT_EQ(tap.seen.size(), 2u);

  // A reset clears the record and publishes nothing.
  SendParaMail(*miti, HMiti::kMailId, ParaOp::kReset, 0);
  EXPECT_STREQ(miti->GetRecord().text, "");
  EXPECT_EQ(tap.seen.size(), 2u);
  // A set without a record changes nothing.
  SendParaMail(*miti, HMiti::kMailId, ParaOp::kSet, 0);
  EXPECT_EQ(tap.seen.size(), 2u);
}

}  // namespace
