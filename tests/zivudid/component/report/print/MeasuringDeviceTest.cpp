// Measuring devices in layout units, and the font pairs the application's
// font manager prepares for them.
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "graphics/src/HFreeTypeFontDriver.h"
#include "zivudid/peripheral/Print/localprint/HPrintDC.h"

namespace {

using namespace printtest;

// A printer of 600 dpi that measures every text 600 x 100 pixels.
struct FixedPrinter : StubPrintContext {
  // When switched off it leaves the structure untouched and only reports the failure.
  bool GetTextMetrics(HPrintTextMetrics* m) override {
    if (!metrics) return false;
    m->height = 50;
    m->aveCharWidth = 30;
    return true;
  }
  int32_t GetLogPixelsX() override { return 600; }
  int32_t GetLogPixelsY() override { return 600; }
  // Keeps just the face and size of the latest font, which is how the test sees what the device
  // selected.
  bool CreateFont(const char* face, int32_t size, bool, bool, bool, bool) override {
    selected = std::string(face) + " " + std::to_string(size);
    return true;
  }
  // Fills in the sizes even when it reports failure. A device that passed them on unchecked would
  // be noticed, because the test expects -1 then.
  bool GetTextExtent(const char*, int32_t, int32_t& w, int32_t& h) override {
    w = 600;
    h = 100;
    return extent;
  }
  bool metrics = true, extent = true;
  std::string selected;
};

// A device context on which everything succeeds; only Open can be made to fail.
struct OpenDC : HPrintDC {
  bool Open() override { return opens; }
  bool Close() override { return true; }
  bool StartDoc() override { return true; }
  bool EndDoc() override { return true; }
  bool StartPage() override { return true; }
  bool EndPage() override { return true; }
  bool TextOut(int32_t, int32_t, const char*, int32_t) override { return true; }
  bool LineTo(int32_t, int32_t) override { return true; }
  bool MoveTo(int32_t, int32_t) override { return true; }
  bool DrawImage(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const HDIB*) override { return true; }
  int32_t GetLastError() override { return 0; }
  bool GetPhysicalOffsetMM(double&, double&) override { return true; }
  bool opens = true;
};

TEST(PrintFormatDC, MeasuresInLayoutUnitsAtThePrintersResolution) {
  OpenDC dc;
  // The device gets the addresses of these two locals, so they are declared before it and outlive
  // it.
  FixedPrinter printer;
  HPrintFormatDC device(&dc, &printer);
  ASSERT_TRUE(device.Prepare());
  EXPECT_EQ(device.dpiX, 600);
  ASSERT_TRUE(device.SetFonts(Font("Arial", 10, true), Font("MSYH", 12)));
  ASSERT_TRUE(device.SelectDoubleByteFont());
  EXPECT_EQ(printer.selected, "MSYH 12");
  int32_t w = 0, h = 0;
  ASSERT_TRUE(device.GetTextExtent("x", 1, w, h));
  // 600 pixels at 600 dpi are one inch and come to 1200 units, that is two units per pixel. The
  // height of 100 becomes 200 in the same way.
  EXPECT_EQ(w, 1200);
  EXPECT_EQ(h, 200);
  ASSERT_TRUE(device.GetCharMetrics(w, h));
  // The average character width of 30 doubles to 60, the height of 50 to 100.
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 100);
  // From here both queries fail. Character metrics then report a width of 0, text extents a width
  // of -1.
  printer.metrics = printer.extent = false;
  EXPECT_FALSE(device.GetCharMetrics(w, h));
  EXPECT_EQ(w, 0);
  EXPECT_FALSE(device.GetTextExtent("x", 1, w, h));
  EXPECT_EQ(w, -1);
  dc.opens = false;
  EXPECT_FALSE(device.Prepare());
}

TEST(PrintViewFormatDC, MeasuresTheScreenFontsWiderAndTaller) {
  // Declared first, so the font manager is installed before the device exists and is removed only
  // after the device is gone.
  FontRoot fonts;
  HPrintViewFormatDC device;
  ASSERT_TRUE(device.Prepare());
  EXPECT_EQ(device.dpiX, 96);
  auto* narrow = dynamic_cast<HFreeTypeFontDriver*>(device.descriptor.GetNarrowFace());
  ASSERT_NE(narrow, nullptr);
  // 10 * 96 / 72 is 13.3, which is cut to 13 pixels.
  EXPECT_EQ(narrow->GetCurrentSize(), 13);  // 10 pt at 96 dpi
  const HTextExtent e = device.descriptor.GetTextExtent("Preview", 7);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(device.GetTextExtent("Preview", 7, w, h));
  // A pixel counts 16.25 units across and 18.75 down, where 1200 units per inch would give 12.5.
  // The multiplication comes first, since 1560 / 96 alone would be cut to 16: a width of 40 pixels
  // gives 650, not 640.
  EXPECT_EQ(w, e.width * 1560 / 96);
  EXPECT_EQ(h, e.height * 1800 / 96);
}

TEST(ApplicationFontManager, PairsStandOnOneBaselineWithoutChangingTheRequest) {
  FontRoot fonts;
  HFontAttribute narrow = Font(kScaledFaceName, 10), wide = Font(kScaledFaceName, 12);
  HFontDescriptor d;
  EXPECT_EQ(fonts.manager->LoadFontPair(narrow, wide, &d), 2);  // 13 and 15 after scaling
  // The descriptor is optional: without one the call still works out and returns the offset.
  EXPECT_EQ(fonts.manager->LoadFontPair(narrow, wide, nullptr), 2);
  // The offset goes to the loaded face, as the check of GetYOffset shows, and the attributes of
  // the caller stay as they were.
  EXPECT_FALSE(narrow.offsetGiven);
  auto* face = dynamic_cast<HFreeTypeFontDriver*>(d.GetNarrowFace());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetCurrentSize(), 13);
  EXPECT_EQ(face->GetYOffset(), 2);
  HFontDescriptor fallback;
  // An unknown face gives 0 as the result, yet the descriptor is bound and can be used, so 0 does
  // not mean that nothing was loaded.
  EXPECT_EQ(fonts.manager->LoadFontPair(Font("No Such Face", 10), wide, &fallback), 0);
  EXPECT_TRUE(fallback.IsBound());
  // Both descriptors are given back while the manager still exists; it goes with the FontRoot at
  // the end of the test.
  fonts.manager->ReleaseFont(&d);
  fonts.manager->ReleaseFont(&fallback);
}

}  // namespace
