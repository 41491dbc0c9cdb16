// The skin style table and the picture drawing of the skinned look: which
// roles and pictures a (kind, state) gets, and where each pixel of a
// stretched skin picture comes from.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/application/look/HSkinUIDelegate.h"
#include "zivudid/application/look/HUiInfoTable.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "PaintTarget.h"

namespace {

struct RoleCase {
  int32_t kind, state, back, text, border;
};

TEST(SkinStyleTable, RolesByKindAndState) {
  const RoleCase cases[] = {
      {2, 0, 5, 8, 6},         {2, 1, 9, 12, 10},       {2, 2, 13, 16, 14},      {2, 11, 5, 8, 6},
      {6, 3, 5, 8, 6},         {58, 0, 5, 8, 6},        {7, 3, 29, 32, 30},      {49, 2, 25, 28, 26},
      {8, 5, 82, 85, 83},      {19, 4, 78, 81, 79},     {59, 9, 66, 69, 67},     {26, 11, 184, 185, 180},
      {26, 1, 184, 185, 180},  {26, 8, 190, 191, 180},  {27, 10, 200, 201, 180}, {29, 7, 238, 241, 239},
      {35, 3, 234, 237, 235},  {38, 0, -1, 8, 6},       {43, 2, -1, 8, 6},       {44, 1, 129, 298, 130},
      {56, 1, 346, 343, 348},  {52, 7, 322, 40, 323},   {12, 1, 389, 390, 391},  {116, 4, 5, 8, 6},
  };
  HUiInfoTable& table = HUiInfoTable::Instance();
  EXPECT_TRUE(table.IsBuilt());
  for (const RoleCase& c : cases) {
    const HUiInfo& info = table.Get(c.kind, c.state);
    EXPECT_EQ(info.backRole, c.back) << c.kind << "/" << c.state;
    EXPECT_EQ(info.textRole, c.text) << c.kind << "/" << c.state;
    EXPECT_EQ(info.borderRole, c.border) << c.kind << "/" << c.state;
  }
}

struct PictureCase {
  int32_t kind, state;
  const char* picture;
};

TEST(SkinStyleTable, PicturesByKindAndStateKeepTheirRoles) {
  const PictureCase cases[] = {
      {23, 4, "PageTab_Active"},           {23, 0, "PageTab_Not_Active"},  {23, 3, "PageTab_Not_Active"},
      {23, 5, ""},                         {23, 11, ""},                   {24, 4, "Main_PageTab_Active"},
      {8, 7, "EditText_Float"},            {19, 5, "EditBox_Normal"},      {26, 9, "RectGenerator_Pic"},
      {26, 4, ""},                         {85, 3, "TouchPadButtonBool_Sink"}, {82, 3, "TouchPadButton_Sink"},
      {107, 2, "TouchPadButton_Selected"}, {108, 3, "TouchPadButton_Normal"}, {6, 0, ""},
  };
  HUiInfoTable& table = HUiInfoTable::Instance();
  for (const PictureCase& c : cases) EXPECT_EQ(table.Get(c.kind, c.state).picture, c.picture) << c.kind << "/" << c.state;
  // Binding a picture keeps the roles the colour rows gave the state.
  EXPECT_EQ(table.Get(23, 4).backRole, 62);
  EXPECT_EQ(table.Get(23, 4).left, 0);
  // Kinds outside the table answer the default without growing it.
  EXPECT_EQ(table.Get(117, 0).backRole, 5);
  EXPECT_EQ(table.Get(-1, 0).picture, "");
}

// A painter over a small image, and the widget whose coordinates it uses.
struct Canvas : PaintTarget {
  Canvas(int32_t w, int32_t h) : PaintTarget(w, h), widget(nullptr, 0, 0, 0, w, h) { look.BeginPaint(painter, &widget); }
  HWidget widget;
  HSkinUIDelegate look;
};

// A 5 x 5 picture whose pixel at (x, y) is 0x100 * (y + 1) + x + 1, so every
// target pixel tells which source pixel it came from.
HImage Numbered(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = 0x100u * (y + 1) + x + 1;
  return HImage(w, h, px.data());
}

uint32_t Src(int32_t x, int32_t y) { return 0x100u * (y + 1) + x + 1; }

TEST(SkinPictureDrawing, NinePartStretchKeepsCornersAndStretchesStrips) {
  const HImage picture = Numbered(5, 5);
  Canvas c(9, 7);
  c.look.DrawStretchedImage(HRect(0, 0, 9, 7), picture, 2, 2, 2, 2, PackCorner(0, 0), PackCorner(5, 5), false, 0);
  // Corners 1:1 from the source corners.
  EXPECT_EQ(c.At(0, 0), Src(0, 0));
  EXPECT_EQ(c.At(1, 1), Src(1, 1));
  EXPECT_EQ(c.At(8, 0), Src(4, 0));
  EXPECT_EQ(c.At(7, 6), Src(3, 4));
  EXPECT_EQ(c.At(0, 6), Src(0, 4));
  // The one-pixel source strip between the corners covers the whole middle.
  for (int32_t x = 2; x < 7; ++x) {
    EXPECT_EQ(c.At(x, 0), Src(2, 0)) << x;
    EXPECT_EQ(c.At(x, 3), Src(2, 2)) << x;
    EXPECT_EQ(c.At(x, 6), Src(2, 4)) << x;
  }
  for (int32_t y = 2; y < 5; ++y) EXPECT_EQ(c.At(0, y), Src(0, 2)) << y;
}

TEST(SkinPictureDrawing, TargetNarrowerThanItsMarginsIsScaledAsAWhole) {
  const HImage picture = Numbered(4, 4);
  // Exactly as wide as both margins: the stretch, with an empty middle.
  Canvas exact(4, 4);
  exact.look.DrawStretchedImage(HRect(0, 0, 4, 4), picture, 2, 2, 2, 2, PackCorner(0, 0), PackCorner(4, 4), false, 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(exact.At(x, y), Src(x, y));
  // One pixel narrower: the whole source scaled into three columns.
  Canvas narrow(3, 4);
  narrow.look.DrawStretchedImage(HRect(0, 0, 3, 4), picture, 2, 2, 2, 2, PackCorner(0, 0), PackCorner(4, 4), false, 0);
  EXPECT_EQ(narrow.At(0, 0), Src(0, 0));
  EXPECT_EQ(narrow.At(1, 0), Src(1, 0));  // 1 * 4 / 3
  EXPECT_EQ(narrow.At(2, 3), Src(2, 3));  // 2 * 4 / 3
}

TEST(SkinPictureDrawing, ZeroMarginsScaleIntoTheTargetAtItsPosition) {
  const HImage picture = Numbered(2, 2);
  Canvas c(8, 8);
  c.look.DrawStretchedImage(HRect(4, 2, 8, 6), picture, 0, 0, 0, 0, PackCorner(0, 0), PackCorner(2, 2), false, 0);
  EXPECT_EQ(c.At(3, 2), 0u);
  EXPECT_EQ(c.At(4, 2), Src(0, 0));
  EXPECT_EQ(c.At(7, 5), Src(1, 1));
  EXPECT_EQ(c.At(4, 1), 0u);
}

TEST(SkinPictureDrawing, TransparentCornersShowTheFillWhereTheCornerKeyIs) {
  // A rounded picture: its corner pixels are the key, the rest is body.
  std::vector<uint32_t> px(16, 0x3A5977);
  px[0] = px[3] = px[12] = px[15] = 0xFF00FF;
  const HImage rounded(4, 4, px.data());
  Canvas c(6, 6);
  c.look.DrawStretchedImage(HRect(0, 0, 6, 6), rounded, 1, 1, 1, 1, PackCorner(0, 0), PackCorner(4, 4), true, 0x123456);
  EXPECT_EQ(c.At(0, 0), 0x123456u);
  EXPECT_EQ(c.At(5, 0), 0x123456u);
  EXPECT_EQ(c.At(0, 5), 0x123456u);
  EXPECT_EQ(c.At(5, 5), 0x123456u);
  EXPECT_EQ(c.At(1, 0), 0x3A5977u);
  EXPECT_EQ(c.At(3, 3), 0x3A5977u);
  // Without the flag the corner pixels are copied as they are.
  c.look.DrawStretchedImage(HRect(0, 0, 6, 6), rounded, 1, 1, 1, 1, PackCorner(0, 0), PackCorner(4, 4), false, 0);
  EXPECT_EQ(c.At(0, 0), 0xFF00FFu);
}

TEST(SkinPictureDrawing, SourceOutsideThePictureNeverReadsPastIt) {
  const HImage picture = Numbered(3, 3);
  Canvas c(10, 10);
  // A layout made for a larger picture, and margins larger than the source.
  c.look.DrawStretchedImage(HRect(0, 0, 10, 10), picture, 4, 4, 4, 1, PackCorner(0, 0), PackCorner(40, 40), false, 7);
  EXPECT_EQ(c.At(0, 0), Src(0, 0));
  EXPECT_EQ(c.At(5, 5), 7u);  // nothing to stretch: the fill stays
  c.look.DrawScaledImage(HRect(0, 0, 2, 2), HRect(2, 2, 90, 90), picture);
  EXPECT_EQ(c.At(1, 1), Src(2, 2));
}

TEST(SkinPictureDrawing, ItemPicturesNeedANameBeforeTheirExtension) {
  const HImage logo = Numbered(2, 2);
  HIconLib::Instance().Put("SkinTestLogo", new HImage(logo));
  Canvas c(4, 4);
  HUiInfo record;
  for (const char* name : {"SkinTestLogo", ".bmp", ""}) {
    record.picture = name;
    c.look.DrawItemPicture(&c.widget, record);
    EXPECT_EQ(c.At(0, 0), 0u) << name;
  }
  record.picture = "SkinTestLogo.bmp";
  c.look.DrawItemPicture(&c.widget, record);
  EXPECT_EQ(c.At(0, 0), Src(0, 0));
  EXPECT_EQ(c.At(3, 3), Src(1, 1));
}

TEST(SkinLook, ColourQueriesFollowTheTableInTheWidgetsGroup) {
  HColorRoleLib& roles = HColorRoleLib::Instance();
  roles.ResetGroups(HColorRoleLib::kRoleCount);
  for (int32_t role = 0; role < HColorRoleLib::kRoleCount; ++role) {
    roles.SetColor(0, role, 0x10000u + static_cast<uint32_t>(role));
    roles.SetColor(1, role, 0x20000u + static_cast<uint32_t>(role));
  }
  HSkinUIDelegate look;
  HWidget w(nullptr, 0, 0, 0, 10, 10, 2);
  EXPECT_EQ(look.GetTextColor(&w), 0x10008u);
  EXPECT_EQ(look.GetBorderColor(&w), 0x10006u);
  w.SetEnabled(false);
  EXPECT_EQ(look.GetTextColor(&w), 0x1000Cu);
  EXPECT_EQ(look.GetBorderColor(&w), 0x1000Au);
  w.SetStyle(1);
  EXPECT_EQ(look.GetBackColor(&w), 0x20009u);
  std::string name;
  look.GetBitmapName(name, 23, 4);
  EXPECT_EQ(name, "PageTab_Active");
}

}  // namespace
