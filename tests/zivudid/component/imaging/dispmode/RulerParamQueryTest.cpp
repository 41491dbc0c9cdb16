// The service tool's ruler questions: the colour ruler from a colour M or a
// colour B image, the spectrum's from PW (tissue Zivudid with its own
// baseline and reversal) or CW, the replies' three forms, and the command
// table's letter case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/dispmode/HRulerParamQuery.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"

namespace {

// Images whose records a test writes as a frozen record holds them.
template <class Image>
struct Held : Image {
  using Image::Image;
  // The base is a template parameter, so its members are found only through this->; without it the
  // name would be looked up outside the class and not compile.
  auto& Para() { return this->m_paraRec; }
  auto& Disp() { return this->m_dispRec; }
};

// The query keeps a pointer to info, so a test changes the display by writing info and asking
// again. The images are declared before the slots bound to them, and so are destroyed after them.
class RulerParamQueryTest : public ::testing::Test {
 protected:
  RulerParamQueryTest() {
    ResetObjectIds();
    bSlot.BindImage(&b);
    mSlot.BindImage(&m);
    pwSlot.BindImage(&pw);
    cwSlot.BindImage(&cw);
    HBCImgParaRec& p = b.GetParaRec();
    p.value1922 = 4000;
    p.value1927 = 77;
    // Frequencies are replied as whole numbers, rounded to the nearest: 3.6 here gives 4, the
    // spectrum's 2.4 gives 2 and the M image's 5.2 gives 5.
    p.cTxFreq = 3.6f;
    // This is a copy; edits reach the image only through ApplyDispParaRec.
    HBCDispParaRec d = b.GetDispParaRec();
    d.colorMapIndex = 1;
    d.velocity[0] = -0.3f;
    d.velocity[1] = 0.6f;
    // In a map the first number is the reversal and the second the baseline. The selector counts
    // from one, so colorMapIndex 1 reads this entry and 2 the next.
    d.maps[0] = {0, 3, 1};
    d.maps[1] = {1, 5, 1};
    b.ApplyDispParaRec(d);
    pw.Para().prf = 5000;
    pw.Para().txFreq = 2.4f;
    pw.Disp().velocity[0] = -0.3f;
    pw.Disp().velocity[1] = 0.6f;
    pw.Disp().angle = 30;
    pw.Disp().baseline = 4;
    // The tissue values differ from the plain ones, so a reply shows which set was read.
    pw.Disp().tdiBaseline = 6;
    pw.Disp().tdiReverse = 1;
    cw.Para().prf = 9000;
    cw.Para().txFreq = 1.9f;
    cw.Disp().baseline = 2;
    cw.Disp().tdiBaseline = 7;
    cw.Disp().tdiReverse = 1;
  }
  std::string Ask(const char* command) { return query.Run(command); }
  // The command is echoed exactly as it was typed, so a lower-case question is answered in lower
  // case.
  static std::string Ok(const char* command, const std::string& lines) { return std::string(command) + "\nOK!\n" + lines; }

  HBCImg b{nullptr, 3737};
  Held<HMImg> m{nullptr};
  Held<HPwImg> pw{nullptr};
  Held<HCwImg> cw{nullptr};
  HModeImage bSlot{nullptr, "b", 3737, HModeImage::kBC}, mSlot{nullptr, "m", HMImg::kObjectId, HModeImage::kM};
  HModeImage pwSlot{nullptr, "pw", HPwImg::kObjectId, HModeImage::kPw};
  HModeImage cwSlot{nullptr, "cw", HCwImg::kObjectId, HModeImage::kCw};
  HDispModeInfo info;
  HRulerParamQuery query{&info};
};

TEST_F(RulerParamQueryTest, TheColourRulerComesFromTheColourMOrTheColourBImage) {
  const char* kC = "Query C Ruler Param";
  EXPECT_EQ(Ask(kC), std::string(kC) + "\nFailed!\nNo Image!\n");
  info.shown2DCount = 1;
  info.shown2D[0] = &bSlot;
  EXPECT_EQ(Ask("query c ruler param"),
            Ok("query c ruler param",
               "n_CPrf=4000\nn_CKcoef=77\nn_CFrq=4\nn_CBaseLine=3\nn_CReverse=0\nf_CUpScale=0.600\nf_CDownScale=-0.300\n"))
      << "any letter case; the speed map's baseline";
  HBCDispParaRec d = b.GetDispParaRec();
  d.colorMapIndex = 2;  // the power map, reversed
  b.ApplyDispParaRec(d);
  // Reversal swaps the velocity pair and negates it: -0.3 and 0.6 become up 0.3 and down -0.6.
  EXPECT_EQ(Ask(kC), Ok(kC, "n_CPrf=4000\nn_CKcoef=77\nn_CFrq=4\nn_CBaseLine=5\nn_CReverse=1\nf_CUpScale=0.300\n"
                            "f_CDownScale=-0.600\n"));
  // The reply still succeeds, with baseline and reversal 0 and the pair in its plain order.
  d.colorMapIndex = 5;
  b.ApplyDispParaRec(d);
  EXPECT_EQ(Ask(kC), Ok(kC, "n_CPrf=4000\nn_CKcoef=77\nn_CFrq=4\nn_CBaseLine=0\nn_CReverse=0\nf_CUpScale=0.600\n"
                            "f_CDownScale=-0.300\n"))
      << "a selector past the four maps";
  d.colorMapIndex = 0;
  b.ApplyDispParaRec(d);
  EXPECT_EQ(Ask(kC), std::string(kC) + "\nFailed!\nNo Image!\n") << "no colour map, no colour";

  // An M display answers from its M image at the active index, even with a
  // colour B image listed; without colour M, no image.
  info.shownMCount = 1;
  info.shownM[0] = &mSlot;
  EXPECT_EQ(Ask(kC), std::string(kC) + "\nFailed!\nNo Image!\n");
  // The M record's rate comes from value2014, where the B record's comes from value1922.
  m.Para().value2014 = 2500;
  m.Para().value1927 = 12;
  m.Para().cTxFreq = 5.2f;
  m.Disp().colorModeValue = 1;
  m.Disp().maps[0] = {0, 1, 1};
  m.Disp().velocity[0] = -0.5f;
  m.Disp().velocity[1] = 0.25f;
  EXPECT_EQ(Ask(kC), Ok(kC, "n_CPrf=2500\nn_CKcoef=12\nn_CFrq=5\nn_CBaseLine=1\nn_CReverse=0\nf_CUpScale=0.250\n"
                            "f_CDownScale=-0.500\n"));
  info.activeShownIndex = 1;
  EXPECT_EQ(Ask(kC), std::string(kC) + "\nFailed!\nNo Image!\n") << "no M image at the active index";
}

TEST_F(RulerParamQueryTest, TheSpectrumRulerComesFromPwThenCwAndTissueZivudidHasItsOwnBaseline) {
  const char* kD = "Query D Ruler Param";
  info.shown2DCount = 1;
  info.shown2D[0] = &bSlot;
  EXPECT_EQ(Ask(kD), std::string(kD) + "\nFailed!\nNo Image!\n") << "a colour image is no spectrum";
  info.cwShown = 1;
  info.cwImg = &cwSlot;
  // The angle and velocities were left unset for CW, hence the zeros.
  EXPECT_EQ(Ask(kD), Ok(kD, "n_DPrf=9000\nn_DFrq=2\nn_DBaseLine=2\nn_DAngle=0\nn_DReverse=0\nf_DUpScale=0.000\n"
                            "f_DDownScale=0.000\n"))
      << "CW never takes the tissue values";
  // cwShown stays set, so both spectra are on offer here.
  info.pwShown = 1;
  info.pwImg = &pwSlot;
  EXPECT_EQ(Ask(kD), Ok(kD, "n_DPrf=5000\nn_DFrq=2\nn_DBaseLine=4\nn_DAngle=30\nn_DReverse=0\nf_DUpScale=0.600\n"
                            "f_DDownScale=-0.300\n"))
      << "PW before CW";
  // Only the mode changes. The scales swap without a change of sign, up -0.3 and down 0.6, unlike
  // the reversed colour ruler.
  pw.Para().mode = 1;
  EXPECT_EQ(Ask(kD), Ok(kD, "n_DPrf=5000\nn_DFrq=2\nn_DBaseLine=6\nn_DAngle=30\nn_DReverse=1\nf_DUpScale=-0.300\n"
                            "f_DDownScale=0.600\n"))
      << "tissue Zivudid: its baseline and reversal, the pair not negated";
}

TEST_F(RulerParamQueryTest, AnUnknownCommandAndARuleThatDoesNotFitAreFailures) {
  EXPECT_EQ(Ask("Query E Ruler Param"), "Query E Ruler Param\nFailed!\nunsupported command !");
  EXPECT_EQ(Ask(nullptr), "\nFailed!\nunsupported command !");
  // A command long enough that the values no longer fit behind it.
  info.pwShown = 1;
  info.pwImg = &pwSlot;
  // The full answer takes 121 characters and cannot fit in 64 bytes; the failure text takes 43 and
  // does. The failure replaces the values, so no partial list is left.
  char reply[64];
  QuerySpectrumRuler("Query D Ruler Param", info, reply, sizeof reply);
  EXPECT_STREQ(reply, "Query D Ruler Param\nFailed!\nOut of buffer!\n");
  const std::string command(HRulerParamQuery::kReplyBytes + 10, 'x');
  const std::string unsupported = Ask(command.c_str());
  // The echo alone overruns the buffer, so the reply is cut to leave one byte for the terminator.
  EXPECT_EQ(unsupported.size(), HRulerParamQuery::kReplyBytes - 1) << "the reply stays inside its buffer";
}

}  // namespace
