// The soft keys' looks: where a parameter key puts its caption, value and
// track for the bar's row count, which colour a key's text takes, and the
// freeze ring around its key.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HSoftKeyUIDelegate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

// A frame-buffer painter: arcs and text reach it through its point sink.
struct FrameTarget {
  FrameTarget(int32_t w, int32_t h)
      : pixels(size_t(w) * size_t(h), 0), width(w), device(pixels.data(), w, nullptr), clip(HRect(0, 0, w, h)),
        painter(&device, nullptr, &clip, 0, 0) {}
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  std::vector<uint32_t> pixels;
  int32_t width;
  HGRamDevice device;
  HRegion clip;
  HPainter painter;
};

TEST(SoftKeyLook, ParameterKeysLayTheirTextsOutByRowsRoomAndHighlight) {
  // A 137 x 60 key, margin 5 (127 pixels of room), a 14-pixel font.
  struct Case {
    const char* what;
    int32_t cw, vw;
    bool value;
    int32_t rows;
    bool highlighted, enabled;
    float ratio;
    bool caption, shadow;
    int32_t captionX, captionY, captionWidth, valueX, valueY, barTo;
  } cases[] = {
      {"fits", 40, 20, true, 1, false, true, 0.5f, true, false, 48, 9, 40, 58, 35, 68},
      // Stacked texts each keep their own width; only one wider than the room is cut.
      {"stacked, too wide together", 100, 80, true, 1, true, true, 1.5f, true, true, 18, 9, 100, 28, 35, 115},
      {"stacked, long caption", 110, 30, true, 1, false, true, 0, true, false, 13, 9, 110, 53, 35, 22},
      {"stacked, caption wider than the key", 140, 30, true, 1, false, true, 0, true, false, 5, 9, 127, 53, 35, 22},
      // Side by side they share the room: the value keeps its width up to half of it.
      {"two rows, value over half", 100, 80, true, 2, true, true, 0, true, true, 31, 23, 62, 105, 23, 0},
      {"two rows, value under half", 110, 30, true, 2, false, true, 0, true, false, 15, 23, 95, 121, 23, 0},
      {"two rows, disabled", 40, 20, true, 2, true, false, 0, true, false, 43, 23, 40, 95, 23, 0},
      {"three rows", 40, 20, true, 3, true, true, 0, false, false, 0, 0, 0, 0, 0, 0},
      {"no value, plain", 40, 0, false, 1, false, true, 0, false, false, 0, 0, 0, 0, 0, 0},
      {"no value, highlighted", 40, 0, false, 2, true, false, 0, true, true, 48, 23, 40, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HParamKeyFace face;
    face.width = 137, face.height = 60, face.fontHeight = 14, face.margin = 5;
    face.captionWidth = c.cw, face.valueWidth = c.vw;
    face.hasCaption = true, face.hasValue = c.value;
    face.rows = c.rows, face.highlighted = c.highlighted, face.enabled = c.enabled;
    face.valueBar = true, face.ratio = c.ratio;
    const HParamKeyLayout at = LayParamKey(face);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(at.caption, c.caption);
    EXPECT_EQ(at.value, c.caption && c.value);
    EXPECT_EQ(at.shadow, c.shadow);
    EXPECT_EQ(at.track, c.caption && c.value && c.rows == 1);
    if (!at.caption) continue;
    EXPECT_EQ(at.captionX, c.captionX);
    EXPECT_EQ(at.captionY, c.captionY);
    EXPECT_EQ(at.captionWidth, c.captionWidth);
    if (at.shadow) {
      EXPECT_EQ(at.shadowX, c.captionX + 2);
    }
    if (at.value) {
      EXPECT_EQ(at.valueX, c.valueX);
      EXPECT_EQ(at.valueY, c.valueY);
    }
    if (at.track) {
      EXPECT_EQ(at.trackY, 33);
      EXPECT_EQ(at.trackFrom, 22);
      EXPECT_EQ(at.trackTo, 115);
      EXPECT_EQ(at.barTo, c.barTo);
    }
  }
  // Nothing at all without a caption.
  HParamKeyFace bare;
  bare.width = 137, bare.hasValue = true, bare.valueWidth = 20, bare.highlighted = true;
  EXPECT_FALSE(LayParamKey(bare).caption);
}

TEST(SoftKeyLook, KeyTextTakesTheDisabledCurrentOrOtherRowColour) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  const char* const names[] = {"MultiButton_Disable_Font_Color", "MultiButton_CurRow_Normal_Font_Color",
                               "MultiButton_NonCurRow_Normal_Font_Color"};
  int32_t kept[3];
  for (int32_t i = 0; i < 3; ++i) {
    kept[i] = layout.GetValue(names[i]);
    layout.SetValue(names[i], 0x111111 * (i + 1));
  }
  HMultiBtnUIDel look;
  HMultiButtonElem key(1001);
  EXPECT_EQ(look.GetTextColor(&key), 0x333333u);
  key.SetOnPage(true);
  EXPECT_EQ(look.GetTextColor(&key), 0x222222u);
  key.SetEnabled(false);
  EXPECT_EQ(look.GetTextColor(&key), 0x111111u);
  key.SetOnPage(false);
  EXPECT_EQ(look.GetTextColor(&key), 0x111111u);
  // The bar's other tests paint with the layout as it was.
  for (int32_t i = 0; i < 3; ++i) layout.SetValue(names[i], kept[i]);
}

TEST(SoftKeyLook, TheFreezeRingFillsItsShareOfTheCircle) {
  HSingleMultiBtnUIDel look;
  struct Case {
    bool hidden;
    int32_t percent;
    uint32_t right, left;  // the ring's rightmost point, where the arc starts, and its leftmost
  } cases[] = {{false, 0, 5000268u, 5000268u},
               {false, 25, 3763104u, 5000268u},
               {false, 100, 3763104u, 3763104u},
               {false, 250, 3763104u, 3763104u},
               {true, 100, 0u, 0u}};
  for (const Case& c : cases) {
    HSingleMultiButton key(c.hidden, 53256);
    key.SetRingPercent(c.percent);
    FrameTarget s(key.GetWidth(), key.GetHeight());
    look.Paint(s.painter, &key);
    EXPECT_EQ(s.At(key.GetWidth() - 2, key.GetHeight() / 2), c.right) << c.percent << (c.hidden ? " hidden" : "");
    EXPECT_EQ(s.At(2, key.GetHeight() / 2), c.left) << c.percent;
    EXPECT_EQ(s.At(key.GetWidth() / 2, key.GetHeight() / 2), 0u);
  }
}

}  // namespace
