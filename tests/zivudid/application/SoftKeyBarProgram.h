#pragma once
// The program on the shipped drive C, whose fonts write the soft keys'
// texts, with the bar's keys and pixels as a test reads them.
#include <cstdint>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/framework/simulator/HFrameDevice.h"

class SoftKeyBarProgram : public AppFixture {
 protected:
  SoftKeyBarProgram() : AppFixture(&WithShippedDriveC) {}
  ~SoftKeyBarProgram() override {
    // The views leave the display before it stops.
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  static HMultiButtonResManager* Bar() {
    return dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  }
  // The functions of one row of the bar's keys.
  static std::vector<int32_t> Row(int32_t row) {
    std::vector<int32_t> ids;
    for (int32_t c = 0; Bar() && c < SOFTKEY_COLUMNS; ++c)
      if (HMultiButtonElem* k = Bar()->GetKey(row, c)) ids.push_back(k->GetFunctionId());
    return ids;
  }
  // The bar without its last rows, which lie over the picture.
  static HRect KeysRect() {
    HRect r = Bar() ? Bar()->GetBarRect() : HRect();
    r.bottom -= 10;
    return r;
  }
  // The user interface's layer over the keys.
  static std::vector<uint32_t> BarPixels() {
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    std::vector<uint32_t> out;
    if (!device || !Bar()) return out;
    const HRect r = KeysRect();
    out.resize(size_t(r.Width()) * size_t(r.Height()));
    device->ReadBlockEx(r.left, r.top, r.Width(), r.Height(), out.data(), r.Width());
    return out;
  }
  // The bar's pixels once two frames in a row are the same.
  std::vector<uint32_t> SettledBarPixels() {
    std::vector<uint32_t> last;
    const bool settled = Eventually([&] {
      std::vector<uint32_t> now = BarPixels();
      const bool same = !now.empty() && now == last;
      last = std::move(now);
      return same;
    });
    return settled ? last : std::vector<uint32_t>{};
  }
};
