// Cines saved from the spectrum side of PW+B in the whole running program,
// on the simulated probe with its real data: a live and a frozen file each
// hold the PW lines and the B picture that stands beside them, and no box is
// shown; a disk that takes nothing shows the handler's failure and leaves no
// file.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/component/imaging/cine/CineSaveFixture.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {

namespace fs = std::filesystem;

class SpectrumSideSave : public AppFixture {
 protected:
  SpectrumSideSave() : AppFixture(WithProbeData) {}
  // The cine files anywhere on drive D, as system paths.
  std::vector<std::string> CineFiles() const {
    std::vector<std::string> found;
    const fs::path d = root.Host("D:\\");
    for (const auto& e : fs::recursive_directory_iterator(d)) {
      if (e.path().extension() != ".MFR") continue;
      std::string relative = fs::relative(e.path(), d).string();
      for (char& c : relative)
        if (c == '/') c = '\\';
      found.push_back("D:\\" + relative);
    }
    return found;
  }
  static int32_t LinesKept(int32_t kind) { return StoredFrames(kind); }
};

TEST_F(SpectrumSideSave, CinesHoldTheSpectrumAndTheBPictureBesideIt) {
  Pump();
  Key(SDLK_F5);
  ASSERT_EQ(Mode(), 0x4008);
  ASSERT_TRUE(Eventually([] { return LinesKept(CINE_KIND_2D) > 0; })) << "no B picture in duplex";
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004) << "Update: the spectrum side";
  ASSERT_TRUE(Eventually([] { return LinesKept(CINE_KIND_PW) >= 200; })) << "no spectrum lines";
  EXPECT_EQ(LinesKept(CINE_KIND_2D), 1) << "the B picture the spectrum stands beside";

  struct Case {
    const char* name;
    bool frozen;        // the frozen cine, else the seconds before the key
    int64_t diskBytes;  // -1: no limit
    std::vector<std::string> shown;
  };
  const std::string failed = std::string("Warning: ") + HSysFileHandler::kSaveFailed;
  const Case cases[] = {{"live", false, -1, {}}, {"live on a full disk", false, 0, {failed}}, {"frozen", true, -1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<cinesave::FullDisk> full;
    if (c.diskBytes >= 0) full.emplace(c.diskBytes);
    if (c.frozen) {
      PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
      ASSERT_TRUE(Eventually(Frozen));
      ASSERT_EQ(Mode(), 0x4004);
    }
    boxes.shown.clear();
    const std::vector<std::string> before = CineFiles();
    HObject sender;
    sender.PublishMail(1554, 0, c.frozen ? 0 : 1);
    Pump();
    EXPECT_EQ(boxes.shown, c.shown);
    std::vector<std::string> added;
    for (const std::string& f : CineFiles())
      if (std::find(before.begin(), before.end(), f) == before.end()) added.push_back(f);
    EXPECT_EQ(added.size(), c.shown.empty() ? 1u : 0u);
    if (added.size() != 1) continue;
    HCineFileContent content;
    ASSERT_TRUE(content.Load(added[0], nullptr, nullptr));
    EXPECT_EQ(content.info.live, c.frozen ? 0 : 1);
    EXPECT_EQ(content.parts.bcCount, 1);
    EXPECT_EQ(content.parts.bc[0].frameCount, 1);
    EXPECT_EQ(content.parts.pwPresent, 1);
    EXPECT_GT(content.parts.pw.frameCount, 0);
  }
}

}  // namespace
