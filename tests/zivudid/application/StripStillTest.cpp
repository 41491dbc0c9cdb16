// Stills of the time-line displays in the whole running program on the
// simulated probe: frozen M/B and PW+B each save the strip beside the B
// picture as the strip shows it, into the exam's folder.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {

namespace fs = std::filesystem;

class StripStill : public AppFixture {
 protected:
  // The stills saved so far, in the order their names give.
  std::vector<fs::path> Stills() const {
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(root.Path()))
      if (e.path().extension() == ".SFR") found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
  }
  static int32_t StripWidth(bool m) {
    HBaseImgParam* p = HBaseImgParam::GetInstance();
    const HImgRect r = m ? HBaseImgParam::GetMRect(p->GetCurMSn()) : HBaseImgParam::GetPwRect(HBaseImgParam::GetPwSn(0));
    return r.right - r.left;
  }
  static int32_t StoredLines(bool m) { return StoredFrames(m ? CINE_KIND_M : CINE_KIND_PW); }
  // The system path of a host file under the root.
  std::string SystemPath(const fs::path& host) const {
    std::string relative = fs::relative(host, root.Host("D:\\")).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return "D:\\" + relative;
  }
};

TEST_F(StripStill, AFrozenTimeLineDisplaySavesItsStripAsShown) {
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    intptr_t mode;
    bool m;  // the M strip, else the PW spectrum
  };
  const Case cases[] = {{"M/B", {SDLK_F2, SDLK_F2}, 0x2001, true}, {"PW+B", {SDLK_F5, SDLK_F5, SDLK_F6}, 0x4004, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t key : c.keys) Key(key);
    ASSERT_EQ(Mode(), c.mode);
    // Scanning until the strip is full of lines. They come at the probe's
    // line rate, which a loaded machine running the sanitizer build can fall
    // far behind: the net is wide.
    const int32_t width = StripWidth(c.m);
    ASSERT_GT(width, 0);
    ASSERT_TRUE(Eventually([&] { return StoredLines(c.m) > width; }, 120));
    ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
    const size_t before = Stills().size();
    HObject keys;
    EXPECT_EQ(keys.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 1);
    Pump();
    const std::vector<fs::path> stills = Stills();
    ASSERT_EQ(stills.size(), before + 1) << "no still was saved";
    HCineFileContent content;
    ASSERT_TRUE(content.Load(SystemPath(stills.back()), nullptr));
    // Every column of the strip is one line.
    EXPECT_EQ(c.m ? content.parts.m[0].frameCount : content.parts.pw.frameCount, width) << "the strip's lines";
    ToggleFreeze();
    Key(SDLK_F1);
  }
}

}  // namespace
