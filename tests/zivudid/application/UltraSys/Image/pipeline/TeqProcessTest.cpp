// The image side's equalisation processor in its least form: switched on,
// its profile reaches the front end's receive weights; off, it gives none.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/Image/HDTeqProcess.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

TEST(TeqProcess, AFlatProfileAtTheSlidersShapeBecomesTheWeightsOnlyWhileOn) {
  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  GetFeRegImage().Clear();
  ASSERT_NE(HFeParamCalc::GetInstance(), nullptr);
  std::fill(std::begin(info.DTGCLevel), std::end(info.DTGCLevel), 50);
  std::fill(std::begin(info.DTGCBackup), std::end(info.DTGCBackup), 50);
  // Slider 7 stands 10 above its backup while the others match theirs, so the ends of the weights
  // differ: word 0 keeps 1024, word 255 gets 1024 x 1.1 = 1126.4, which plus 0.5 is cut to 1126.
  info.DTGCLevel[7] = 60;
  uint32_t* words = GetFeRegImage().GetBlock(18).source;
  HDTeqProcess& teq = HDTeqProcess::GetInstance();
  // The processor is one shared instance that keeps its switch between tests, so the zero check
  // below first needs it off and the image cleared.
  teq.SetEnhance(false);
  teq.UpdateProfile(teq.OverallGain());
  EXPECT_EQ(words[0], 0u) << "off: no profile";
  teq.SetEnhance(true);
  teq.UpdateProfile(teq.OverallGain());
  EXPECT_EQ(words[0] & 0xFFFFu, 1024u);
  EXPECT_EQ(words[255] & 0xFFFFu, 1126u) << "1024 x 1.1 + 0.5";
  teq.SetEnhance(false);
  HFeParamCalc::DeleteInstance();
  info.Reset();
  GetFeRegImage().Clear();
}
