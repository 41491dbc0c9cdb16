#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "support/HexText.h"
#include "zivudid/application/colormap/MapFixtures.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/application/colormap/HGrayMapStore.h"

using namespace mapfixtures;

namespace {

const std::string kGrayFolder = "C:\\maps\\gray\\";
constexpr int32_t kMaps = 5;

uint8_t CurveOf(int32_t n, int32_t i) { return static_cast<uint8_t>(i * n + 7 * n); }
uint8_t NodeY(int32_t n, int32_t k) { return static_cast<uint8_t>(10 * n + k); }
uint8_t NodeX(int32_t n, int32_t k) { return static_cast<uint8_t>(k == 8 ? 255 : 28 * k + n); }

// Five maps: curve, node values (9 of 20 bytes), remap index n % 4 and
// rejection n of map n.
std::string GrayFile(int32_t c) {
  std::string f = "BGRAYHDR";
  f += static_cast<char>(c);
  for (int32_t n = 1; n <= c; ++n)
    for (int32_t i = 0; i < 256; ++i) f += static_cast<char>(CurveOf(n, i));
  for (int32_t n = 1; n <= c; ++n) {
    for (int32_t k = 0; k < 9; ++k) f += static_cast<char>(NodeY(n, k));
    f += std::string(11, '\xEE');
  }
  for (int32_t n = 1; n <= c; ++n) f += static_cast<char>(n % 4);
  for (int32_t n = 1; n <= c; ++n) f += static_cast<char>(n);
  return f;
}

// Key 0 in group 1, key 1 in group 2, key 2 in none, key 3 in a group past
// the table, key 4 in group 6.
std::string GroupIndex() {
  std::string f = "GROUPHDR";
  std::array<uint8_t, 30> groups{};
  groups[0] = 1;
  groups[1] = 2;
  groups[3] = 7;
  groups[4] = 6;
  f.append(groups.begin(), groups.end());
  std::array<uint8_t, 108> table{};
  table[0] = 1;    // group 1, column 1
  table[1] = 2;    // column 2
  table[3] = 6;    // column 4: past the five maps
  table[17] = 5;   // column 18
  table[18] = 3;   // group 2, column 1
  table[90] = 4;   // group 6, column 1
  f.append(table.begin(), table.end());
  return f;
}

std::string XNodes() {
  std::string f = "XNODEHDR";
  for (int32_t n = 1; n <= 30; ++n)
    for (int32_t k = 0; k < 9; ++k) f += static_cast<char>(NodeX(n, k));
  return f;
}

class GrayStore : public ::testing::Test {
 protected:
  void SetUp() override {
    root.WriteFile(kGrayFolder + "BGrayMap.bin", GrayFile(kMaps));
    root.WriteFile(kGrayFolder + "BGrayMapGroupIndex.bin", GroupIndex());
    root.WriteFile(kGrayFolder + "BXNode.bin", XNodes());
  }
  static std::array<uint8_t, 256> Result(HGrayMapStore& s) {
    std::array<uint8_t, 256> r{};
    s.GetResult(r.data());
    return r;
  }
  static std::array<uint8_t, 256> Identity() {
    std::array<uint8_t, 256> c{};
    for (int32_t i = 0; i < 256; ++i) c[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return c;
  }
  TempRoot root;
};

}  // namespace

TEST_F(GrayStore, LookupGoesThroughTheKeysGroupToTheColumnsMap) {
  HGrayMapStore store(kGrayFolder, nullptr);
  EXPECT_EQ(store.GetMapCount(0), kMaps);
  EXPECT_EQ(store.GetMapCount(1), 0) << "no D files";
  struct Case {
    int32_t key, column, row, map;
  } cases[] = {
      {0, 1, 0, 1}, {0, 2, 0, 2}, {0, 18, 0, 5}, {1, 1, 0, 3}, {4, 1, 0, 4},
      {0, 3, 0, 0},                              // map number 0: none
      {0, 4, 0, 0},                              // map 6 of 5
      {2, 1, 0, 0},                              // group 0
      {3, 1, 0, 0},                              // group 7 lies past the table
      {0, 0, 0, 0}, {0, 19, 0, 0}, {30, 1, 0, 0}, {-1, 1, 0, 0},
      {0, 1, 1, 0}, {0, 1, 2, 0}, {0, 1, -1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(store.GetMapNumber(c.key, c.column, c.row), c.map) << c.key << " " << c.column << " " << c.row;
}

TEST_F(GrayStore, StoredCurveAndValuesAreThoseOfTheSelectedMap) {
  HGrayMapStore store(kGrayFolder, nullptr);
  store.SetKey(1);  // map 3
  std::array<uint8_t, 256> curve{};
  store.LoadStoredCurve(curve.data());
  for (int32_t i : {0, 1, 100, 255}) EXPECT_EQ(curve[static_cast<size_t>(i)], CurveOf(3, i));
  uint8_t x[9], y[9], remap = 0xFF, rejection = 0xFF;
  store.GetControlPoints(x, y);
  for (int32_t k = 0; k < 9; ++k) {
    EXPECT_EQ(x[k], NodeX(3, k));
    EXPECT_EQ(y[k], NodeY(3, k));
  }
  store.GetRemapIndex(&remap);
  store.GetRejection(&rejection);
  EXPECT_EQ(remap, 3);
  EXPECT_EQ(rejection, 3);
  // A failed lookup leaves the previous curve, points and values in place.
  store.SetKey(2);
  std::array<uint8_t, 256> again{};
  store.LoadStoredCurve(again.data());
  EXPECT_EQ(again, curve);
  store.GetControlPoints(x, y);
  EXPECT_EQ(x[1], NodeX(3, 1));
  store.GetRemapIndex(&remap);
  EXPECT_EQ(remap, 3);
}

TEST_F(GrayStore, ResultRemapsTheCurveAndRejectsItsLowEnd) {
  HGrayMapStore store(kGrayFolder, nullptr);
  std::array<uint8_t, 256> id = Identity();
  store.SetCurve(0, 0, 1, 0, 0, id.data(), false);
  std::array<uint8_t, 256> r = Result(store);
  EXPECT_EQ(r[0], 0);
  for (int32_t i = 1; i < 256; ++i) ASSERT_EQ(r[static_cast<size_t>(i)], i);
  // Rejection 3: nothing up to 28, then 1.5 per step until the curve.
  store.SetCurve(0, 0, 1, 3, 0, id.data(), false);
  r = Result(store);
  for (int32_t i = 0; i <= 28; ++i) ASSERT_EQ(r[static_cast<size_t>(i)], 0) << i;
  EXPECT_EQ(r[29], 1);
  EXPECT_EQ(r[30], 3);
  EXPECT_EQ(r[84], 84);
  EXPECT_EQ(r[200], 200);
  // Remap curves bend the input: 255 * (i / 255) ^ 1.2 and ^ 1.3.
  store.SetCurve(0, 0, 1, 0, 2, id.data(), false);
  EXPECT_EQ(Result(store)[128], 112);
  store.SetCurve(0, 0, 1, 0, 3, id.data(), false);
  EXPECT_EQ(Result(store)[64], 42);
  // A remap index outside the four curves (from a file) leaves it unmapped.
  store.SetCurve(0, 0, 1, 0, 9, id.data(), false);
  EXPECT_EQ(Result(store)[128], 128);
}

TEST_F(GrayStore, SelectionDerivesTheCurveFromTheMapsControlPoints) {
  // Map 1's points are on no line; through points on y = x the curve is
  // the identity, so a store reading such points gives the identity result.
  std::string f = GrayFile(1);
  for (int32_t k = 0; k < 9; ++k) f[static_cast<size_t>(9 + 256 + k)] = static_cast<char>(k == 8 ? 255 : 32 * k);
  root.WriteFile(kGrayFolder + "BGrayMap.bin", f);
  root.WriteFile(kGrayFolder + "BXNode.bin", "XNODEHDR" + std::string("\x00\x20\x40\x60\x80\xA0\xC0\xE0\xFF", 9));
  HGrayMapStore store(kGrayFolder, nullptr);
  store.SetColumn(2);
  store.SetColumn(1);
  std::array<uint8_t, 256> r = Result(store);
  for (int32_t i = 1; i < 256; ++i) ASSERT_EQ(r[static_cast<size_t>(i)], i) << i;
}

TEST(GraySpline, NaturalCubicThroughThePoints) {
  const uint8_t lx[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
  uint8_t curve[256];
  ASSERT_TRUE(HGrayMapStore::BuildSplineCurve(curve, lx, lx, 9));
  for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(curve[i], i);
  // Three points: M1 = 3 (s1 - s0) / 255 with s0 = 255 / 128, s1 = -255 / 127;
  // the curve meets its points and bulges above the chords between them.
  const uint8_t x[] = {0, 128, 255}, y[] = {0, 255, 0};
  ASSERT_TRUE(HGrayMapStore::BuildSplineCurve(curve, y, x, 3));
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[128], 255);
  EXPECT_EQ(curve[255], 0);
  const double m1 = 3.0 * (-255.0 / 127 - 255.0 / 128) / 255.0;
  const double t = 64, h = 128, s0 = 255.0 / 128;
  const double s64 = s0 * t + t * (t - h) * ((m1 / h) * t + m1) / 6;
  EXPECT_NEAR(curve[64], s64, 1.0);
  // Overshoot is held to 0 and 255.
  const uint8_t ox[] = {0, 20, 40, 255}, oy[] = {0, 255, 255, 0};
  ASSERT_TRUE(HGrayMapStore::BuildSplineCurve(curve, oy, ox, 4));
  EXPECT_EQ(curve[30], 255);
  // Points that do not ascend make no curve (the destination stays).
  const uint8_t bx[] = {0, 50, 50, 255}, by[] = {1, 2, 3, 4};
  curve[7] = 77;
  EXPECT_FALSE(HGrayMapStore::BuildSplineCurve(curve, by, bx, 4));
  EXPECT_FALSE(HGrayMapStore::BuildSplineCurve(curve, by, bx, 1));
  EXPECT_EQ(curve[7], 77);
}

TEST_F(GrayStore, TableIsGrayOrTintedWithTheCurrentSpectrum) {
  root.WriteFile("C:\\maps\\color\\Tintmap.bin",
                 SpectrumRecord("Tint Map1", 1, [](int32_t, int32_t i) { return static_cast<uint32_t>(i) << 8 | 0x40; }));
  root.WriteFile("C:\\maps\\color\\Tintmapgroup.bin", SelectionTable(10, {{{0, 1, 1}}}));
  HColorSpectrumStore spectra("C:\\maps\\color\\", false);
  ASSERT_TRUE(spectra.Configure(0, 6, 1, 3, true));
  HGrayMapStore store(kGrayFolder, &spectra);
  std::array<uint8_t, 256> curve = Identity();
  curve[10] = 200;
  store.SetCurve(0, 0, 1, 0, 0, curve.data(), false);
  std::array<uint32_t, 256> table{};
  store.GetTable(table.data());
  EXPECT_EQ(table[10], 200u * 0x010101u);
  EXPECT_EQ(table[0], 0u);
  store.SetTint(true);
  store.GetTable(table.data());
  // The spectrum is set straight (baseline 0, not inverted) and stays so.
  EXPECT_EQ(table[10], 200u << 8 | 0x40);
  EXPECT_EQ(table[255], 255u << 8 | 0x40);
  std::vector<uint32_t> p(256);
  spectra.GetPalette(p.data());
  EXPECT_EQ(p[1], 1u << 8 | 0x40);
}

TEST_F(GrayStore, SavedMapLandsAtItsPlacesInBothFiles) {
  HGrayMapStore store(kGrayFolder, nullptr);
  std::array<uint8_t, 256> curve{};
  for (int32_t i = 0; i < 256; ++i) curve[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
  const int32_t xs[9] = {0x100, 20, 40, 60, 80, 100, 120, 140, 0x3FF};  // low bytes 0 .. 255
  ASSERT_TRUE(store.SaveMap(curve.data(), xs, 3, 9, 2, 0));

  // Five maps: the curve of map 2 at byte 265, its remap index at byte 1390
  // and its rejection at byte 1395.
  std::string bytes = root.ReadFile(kGrayFolder + "BGrayMap.bin");
  ASSERT_EQ(bytes.size(), 9u + 278u * kMaps);
  EXPECT_EQ(bytes.substr(265, 256), std::string(curve.begin(), curve.end()));
  EXPECT_EQ(bytes[1390], 3);
  EXPECT_EQ(bytes[1395], 9);
  // The independent reader finds map 2 changed and the others as they were.
  std::vector<std::string> lines = ReaderLines({"graymap", root.Host(kGrayFolder + "BGrayMap.bin")});
  ASSERT_EQ(lines.size(), 1u + kMaps);
  EXPECT_EQ(lines[0], "count 5");
  uint8_t y2[9], old3[256], y3[9];
  for (int32_t k = 0; k < 9; ++k) y2[k] = NodeY(2, k), y3[k] = NodeY(3, k);
  for (int32_t i = 0; i < 256; ++i) old3[i] = CurveOf(3, i);
  EXPECT_EQ(lines[2], "map 2 " + HexText(curve.data(), 256) + " " + HexText(y2, 9) + " 3 9");
  EXPECT_EQ(lines[3], "map 3 " + HexText(old3, 256) + " " + HexText(y3, 9) + " 3 3");
  std::vector<std::string> nodes = ReaderLines({"xnode", root.Host(kGrayFolder + "BXNode.bin")});
  ASSERT_EQ(nodes.size(), 30u);
  EXPECT_EQ(nodes[1], "0 20 40 60 80 100 120 140 255");
  EXPECT_EQ(nodes[2], "3 31 59 87 115 143 171 199 255");

  // The store's points are the saved x with the curve's values there.
  uint8_t x[9], y[9];
  store.GetControlPoints(x, y);
  EXPECT_EQ(x[1], 20);
  EXPECT_EQ(y[1], 235);
  // The same store and a fresh one read the saved map back.
  for (HGrayMapStore* s : {&store, new HGrayMapStore(kGrayFolder, nullptr)}) {
    s->SetKey(0);
    s->SetColumn(2);
    std::array<uint8_t, 256> back{};
    s->LoadStoredCurve(back.data());
    EXPECT_EQ(back, curve);
    uint8_t remap = 0;
    s->GetRemapIndex(&remap);
    EXPECT_EQ(remap, 3);
    if (s != &store) delete s;
  }
}

TEST_F(GrayStore, SaveNeverWritesOutsideTheMapsPlaces) {
  std::array<uint8_t, 256> curve = Identity();
  const int32_t xs[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
  const std::string before = root.ReadFile(kGrayFolder + "BGrayMap.bin");
  const std::string nodesBefore = root.ReadFile(kGrayFolder + "BXNode.bin");
  {
    HGrayMapStore store(kGrayFolder, nullptr);
    struct Case {
      int32_t map, row;
    } cases[] = {{0, 0}, {6, 0}, {-1, 0}, {1, 1}, {1, 2}, {1, -1}};
    for (const Case& c : cases) EXPECT_FALSE(store.SaveMap(curve.data(), xs, 0, 0, c.map, c.row)) << c.map << " " << c.row;
    EXPECT_FALSE(store.SaveMap(nullptr, xs, 0, 0, 1, 0));
    EXPECT_FALSE(store.SaveMap(curve.data(), nullptr, 0, 0, 1, 0));
  }
  EXPECT_EQ(root.ReadFile(kGrayFolder + "BGrayMap.bin"), before);
  EXPECT_EQ(root.ReadFile(kGrayFolder + "BXNode.bin"), nodesBefore);

  // The file changed under the store: it no longer holds the maps it had.
  HGrayMapStore store(kGrayFolder, nullptr);
  root.WriteFile(kGrayFolder + "BGrayMap.bin", before.substr(0, 1000));
  EXPECT_FALSE(store.SaveMap(curve.data(), xs, 0, 0, 5, 0));
  EXPECT_EQ(root.ReadFile(kGrayFolder + "BGrayMap.bin"), before.substr(0, 1000));
  // A read-only file stays as it is.
  root.WriteFile(kGrayFolder + "BGrayMap.bin", before);
  ASSERT_EQ(chmod(root.Host(kGrayFolder + "BGrayMap.bin").c_str(), 0444), 0);
  EXPECT_FALSE(store.SaveMap(curve.data(), xs, 0, 0, 1, 0));
  EXPECT_EQ(root.ReadFile(kGrayFolder + "BGrayMap.bin"), before);
}

TEST_F(GrayStore, DamagedOrMissingFilesGiveNoMapsAndTheDefaultNodes) {
  // A map count the file cannot hold: no maps at all.
  root.WriteFile(kGrayFolder + "BGrayMap.bin", GrayFile(kMaps).substr(0, 9 + 278 * kMaps - 1));
  root.WriteFile(kGrayFolder + "BXNode.bin", "XNODEHDR" + std::string(9, '\x05'));  // one record only
  HGrayMapStore store(kGrayFolder, nullptr);
  EXPECT_EQ(store.GetMapCount(0), 0);
  EXPECT_EQ(store.GetMapNumber(0, 1, 0), 0);
  HGrayMapStore none("C:\\nowhere\\", nullptr);
  EXPECT_EQ(none.GetMapCount(0), 0);
  // Without maps the derived data comes from the start state: a flat curve.
  std::array<uint8_t, 256> r = Result(none);
  EXPECT_EQ(r[200], 0);
}

TEST(ShippedGrayMaps, ReadAsTheIndependentReaderReadsThem) {
  TempRoot root;
  ASSERT_TRUE(MakeShippedMaps(root, "C:\\res\\ColorMap\\", "C:\\res\\GrayMap\\"));
  HGrayMapStore store("C:\\res\\GrayMap\\", nullptr);
  for (int32_t row : {0, 1}) {
    std::vector<std::string> lines =
        ReaderLines({"graymap", root.Host(std::string("C:\\res\\GrayMap\\") + (row ? "D" : "B") + "GrayMap.bin")});
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0], "count " + std::to_string(store.GetMapCount(row)));
    // Every map a key and column select reads as the reader lists it.
    int32_t checked = 0;
    for (int32_t key = 0; key < 30; ++key)
      for (int32_t column = 1; column <= 18; ++column) {
        int32_t n = store.GetMapNumber(key, column, row);
        if (!n) continue;
        store.SetRow(row);
        store.SetKey(key);
        store.SetColumn(column);
        std::array<uint8_t, 256> curve{};
        store.LoadStoredCurve(curve.data());
        uint8_t remap = 0, rejection = 0;
        store.GetRemapIndex(&remap);
        store.GetRejection(&rejection);
        const std::string hex = HexText(curve.data(), curve.size());
        std::istringstream in(lines[static_cast<size_t>(n)]);
        std::string word, listedCurve, nodes;
        int32_t listed = 0, listedRemap = -1, listedRejection = -1;
        in >> word >> listed >> listedCurve >> nodes >> listedRemap >> listedRejection;
        EXPECT_EQ(listed, n);
        EXPECT_EQ(listedCurve, hex);
        EXPECT_EQ(listedRemap, remap);
        EXPECT_EQ(listedRejection, rejection);
        ++checked;
      }
    EXPECT_GT(checked, 0);
  }
}
