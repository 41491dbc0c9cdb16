// Cines saved from the spectrum side of PW+B in the whole running program,
// on the simulated probe with its real data: a live and a frozen file each
// hold the PW lines and the B picture that stands beside them, with the PW
// record of the pulse rate the lines were taken at, and no box is shown; the
// cine key's file carries the values the spectrum's column showed; a disk that takes nothing shows the handler's failure and leaves no
// file.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "SavedCineRecords.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/component/imaging/cine/CineSaveFixture.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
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
  PwKeysToPwB();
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
    if (!ProgramAvailable(Python3())) continue;
    const auto* image = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
    ASSERT_NE(image, nullptr);
    const std::map<std::string, std::string> record = SavedTimeLineRecord(root.Host(added[0]), "PW");
    EXPECT_EQ(record.count("bytes") ? record.at("bytes") : "", "196");
    EXPECT_GT(image->GetParaRec().prf, 0);
    EXPECT_EQ(RecordNumber(record, "prf"), static_cast<float>(image->GetParaRec().prf));
  }
}

// A scale step (Ctrl+]), Freeze and the cine key's save: the PW record
// beside the saved lines holds the values the spectrum's column
// showed (the stepped velocity scale, the frequency, the gain, the gate's
// size and depth), as an independent reader finds them in the file.
TEST_F(SpectrumSideSave, AFrozenCineCarriesTheValuesTheSpectrumsColumnShowed) {
  Pump();
  PwKeysToPwB();
  // The B picture beside the spectrum is the one duplex has when the
  // spectrum side starts.
  ASSERT_TRUE(Eventually([] { return LinesKept(CINE_KIND_2D) > 0; })) << "no B picture in duplex";
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004);
  auto* view = dynamic_cast<HPwImageView*>(FindObjectById(VIEW_ID_TRACE));
  ASSERT_TRUE(view && view->GetParaArea());
  const HPwParaArea& a = *view->GetParaArea();
  ASSERT_NE(a.GetVelocityItem(), nullptr);
  const std::string scale = a.GetVelocityItem()->GetValueText();
  Key(SDLK_RIGHTBRACKET, kCtrl);
  ASSERT_NE(a.GetVelocityItem()->GetValueText(), scale) << "the scale did not step";
  using Fields = std::map<std::string, std::string>;
  const auto field = [](const char* name, float factor = 1.0f) {
    return [name, factor](const Fields& f) { return RecordNumber(f, name) * factor; };
  };
  const struct {
    const char* name;
    const HValueItem* item;
    std::function<float(const Fields&)> value;  // what the record says the row shows
  } rows[] = {{"velocity", a.GetVelocityItem(),
               [](const Fields& f) {
                 return std::max(std::fabs(RecordNumber(f, "vlow")), std::fabs(RecordNumber(f, "vhigh")));
               }},
              {"frequency", a.GetFrequencyItem(), [](const Fields& f) { return RecordTextNumber(f, "freq"); }},
              {"gain", a.GetGainItem(), field("gain")},
              {"gate size", a.GetGateSizeItem(), field("gatesize", 10.0f)},
              {"gate depth", a.GetGatePosItem(), field("gatepos", 10.0f)}};
  std::vector<std::string> shown;
  for (const auto& r : rows) {
    ASSERT_NE(r.item, nullptr) << r.name;
    shown.push_back(r.item->GetValueText());
  }
  ASSERT_TRUE(Eventually([] { return LinesKept(CINE_KIND_2D) > 0 && LinesKept(CINE_KIND_PW) > 0; }));
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  const std::string file = SaveFrozenCine(root, [this](const std::function<bool()>& done) { return Eventually(done); });
  ASSERT_FALSE(file.empty()) << "no cine saved";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  if (!ProgramAvailable(Python3())) GTEST_SKIP() << "no python3";
  const Fields record = SavedTimeLineRecord(file, "PW");
  EXPECT_EQ(record.count("unused") ? record.at("unused") : "", "zero");
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    ExpectShownAs(shown[i], rows[i].value(record));
  }
}

}  // namespace
