// Icon and cursor data from outside bytes: the first byte picks the reader.
// 0: a BMP icon file through the icon parser, then its skin corner shapes;
// 1: a compiled-in picture record, then its corner shapes;
// 2: a stored cursor shape, drawn, moved and erased on a small device, which
//    must come back exactly as it was;
// 3: the rest as an icon name, entered and looked up in the icon library.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "zivudid/framework/commontool/pictures/HBmpIconFileParser.h"
#include "zivudid/framework/simulator/HBuiltInIcons.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImgUiInfo.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

namespace {
void Analyse(const HImage* image) {
  if (!image) return;
  ImgUiInfo info;
  AnalyseSkinImage(*image, info);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 4;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  switch (kind) {
    case 0: {
      FuzzWriteFile("D/icon.bmp", body, n);
      HBmpIconFileParser parser;
      std::unique_ptr<HImage> image(parser.Load("D:\\icon.bmp"));
      Analyse(image.get());
      break;
    }
    case 1: {
      const std::vector<uint8_t> bytes(body, body + n);  // exactly n bytes, for ASan
      HBuiltInPicture record{bytes.data(), bytes.size()};
      std::unique_ptr<HImage> image(NewBuiltInImage(record));
      Analyse(image.get());
      break;
    }
    case 2: {
      if (n < 4) return 0;
      HCursorShapeRecord record;
      if (!DecodeCursorShape(body + 4, n - 4, record)) return 0;
      constexpr int32_t W = 48, H = 32;
      HBufferDevice device(0x123456, W, H);
      HCursor cursor(&device, W, H);
      device.SetCursor(&cursor);
      cursor.SetBitmapShape(&record, 0);
      cursor.MoveTo(static_cast<int16_t>(static_cast<int8_t>(body[0])), static_cast<int16_t>(static_cast<int8_t>(body[1])));
      cursor.Show();
      device.FillRectUnderCursor(0, 0, W - 1, H - 1, 0x654321);
      cursor.MoveBy(static_cast<int8_t>(body[2]), static_cast<int8_t>(body[3]));
      cursor.Hide();
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
          if (device.GetPixel(x, y) != 0x654321) std::abort();
      device.SetCursor(nullptr);
      break;
    }
    default: {
      const std::string name(reinterpret_cast<const char*>(body), n);
      HIconLib& lib = HIconLib::Instance();
      lib.SetAlias(name.c_str(), "D:\\missing.bmp");
      lib.GetIcon(name.c_str(), true);
      lib.GetIcon(name.c_str(), false);
      lib.GetAlias(name.c_str());
      lib.Clear();
      break;
    }
  }
  return 0;
}
