#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "support/ClearImagingBlock.h"
#include "zivudid/application/colormap/MapFixtures.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/component/imaging/views/HCinePlayParaTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

using namespace mapfixtures;

namespace {

const std::string kFolder = "C:\\maps\\color\\";

// Red counts the entry, green the reverse, blue names the spectrum.
uint32_t Ramp(int32_t id, int32_t line, int32_t i) {
  return static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(255 - i) << 8 | static_cast<uint32_t>(id + line);
}

class SpectrumStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearImagingBlock();
    HCinePlayParaTable::Instance().ClearChanges();
    // Eight tint maps, three power and two directional power maps, two
    // velocity maps and one 16-line velocity-variance map.
    std::string tint, power, dpower, velocity;
    for (int32_t k = 1; k <= 8; ++k)
      tint += SpectrumRecord("Tint Map" + std::to_string(k), 1, [k](int32_t l, int32_t i) { return Ramp(k, l, i); });
    for (int32_t k = 1; k <= 3; ++k)
      power += SpectrumRecord("P" + std::to_string(k), 1, [k](int32_t l, int32_t i) { return Ramp(20 + k, l, i); });
    for (int32_t k = 1; k <= 2; ++k)
      dpower += SpectrumRecord("dP" + std::to_string(k), 1, [k](int32_t l, int32_t i) { return Ramp(30 + k, l, i); });
    velocity = SpectrumRecord("v1", 1, [](int32_t l, int32_t i) { return Ramp(40, l, i); }) +
               SpectrumRecord("V2", 1, [](int32_t l, int32_t i) { return Ramp(41, l, i); });
    Write("Tintmap.bin", tint);
    Write("Pmap.bin", power);
    Write("dPmap.bin", dpower);
    // A trailing partial record is not a spectrum.
    Write("Vmap.bin", velocity + std::string(100, 'x'));
    Write("VVmap.bin", SpectrumRecord("VV1", 16, [](int32_t l, int32_t i) { return Ramp(100, l, i); }));
    // Key 0 of the tint table enables positions 3 and 5; key 1 positions 0..7.
    std::vector<Selection> tintKey0, tintKey1;
    for (int32_t p = 0; p < 10; ++p) tintKey0.emplace_back(0, p + 1 > 8 ? 8 : p + 1, (p == 3 || p == 5) ? 1 : 0);
    for (int32_t p = 0; p < 8; ++p) tintKey1.emplace_back(0, 8 - p, 1);
    Write("Tintmapgroup.bin", SelectionTable(10, {tintKey0, tintKey1}));
    // Velocity table: V1, V2, VV1, then an entry whose prefix index lies
    // outside the name table, then a disabled one (-1 as a signed byte).
    Write("VMapgroup.bin", SelectionTable(30, {{{3, 1, 1}, {3, 2, 1}, {4, 1, 1}, {9, 1, 1}, {3, 2, 0xFF}}}));
    Write("Pmapgroup.bin", SelectionTable(20, {{{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {2, 1, 1}, {2, 2, 1}, {1, 9, 1}}}));
    // Probe 0: key 0 for every type; probe 1: key 1; probe 2: a key byte
    // outside the four keys for type 6.
    Write("Colormapindex.bin", ProbeTable({std::string(8, '\0'), std::string(8, '\x01'), std::string("\0\0\0\0\0\0\x07\0", 8)}));
  }
  void Write(const std::string& name, const std::string& bytes) { root.WriteFile(kFolder + name, bytes); }
  static std::string Name(HColorSpectrumStore& s) {
    char n[10];
    s.GetName(n);
    return std::string(n, strnlen(n, 10));
  }
  static std::vector<uint32_t> Palette(HColorSpectrumStore& s) {
    int32_t lines = 0, entries = 0;
    s.GetSize(lines, entries);
    std::vector<uint32_t> p(static_cast<size_t>(lines * entries));
    s.GetPalette(p.data());
    return p;
  }
  TempRoot root;
};

}  // namespace

TEST_F(SpectrumStore, ReadsEveryWholeRecordInFileOrder) {
  HColorSpectrumStore store(kFolder, false);
  std::vector<std::string> names;
  for (const HSpectrum& s : store.Spectra()) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Tint Map1", "Tint Map2", "Tint Map3", "Tint Map4", "Tint Map5",
                                             "Tint Map6", "Tint Map7", "Tint Map8", "P1", "P2", "P3", "dP1", "dP2",
                                             "v1", "V2", "VV1"}));
  EXPECT_EQ(store.Spectra().back().lines, 16);
  // The disabled entry and its signed enabled byte; the others in file order.
  EXPECT_EQ(store.EnabledPositions(1, 0), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(store.EnabledPositions(0, 0), (std::vector<int32_t>{3, 5}));
}

TEST_F(SpectrumStore, MapNumberPicksTheEnabledEntryOfTheProbesKeyAndType) {
  struct Case {
    bool shortList;
    int32_t probe, type, map;
    const char* name;
  } cases[] = {
      // Type 6 uses the tint table; the short list puts positions 0, 2, 4, 6
      // in key 0's place, so map 2 is position 2 (the third map).
      {true, 0, 6, 2, "Tint Map3"},
      {false, 0, 6, 2, "Tint Map6"},
      {false, 0, 3, 1, "Tint Map4"},
      {true, 1, 7, 3, "Tint Map6"},  // key 1 keeps its own list
      {false, 0, 0, 2, "V2"},
      {false, 0, 0, 1, "V1"},       // stored as "v1": names compare without case
      {false, 0, 2, 4, "dP1"},
      {false, 0, 5, 5, "dP2"},
  };
  for (const Case& c : cases) {
    HColorSpectrumStore store(kFolder, c.shortList);
    EXPECT_TRUE(store.Configure(c.probe, c.type, c.map, 0, false)) << c.name;
    EXPECT_EQ(Name(store), c.name);
  }
}

// The menus' lookups of a colour-flow kind's maps: velocity (0) and TVI (1)
// list the velocity table's enabled entries, power (2) and TEI (5) the
// power table's, each counted from 1 in steps of 1; the velocity maps are
// named as the screen numbers them, TVI's as stored; an entry whose prefix
// lies outside the names, or an index outside the list, has no name (an
// entry the tables name is named, whether or not its file holds it). The
// tint types, though their table lists maps, and the other types have none.
TEST_F(SpectrumStore, TheMenusLookUpAFlowKindsMapNamesAndCountByItsType) {
  HColorSpectrumStore store(kFolder, false);
  const struct {
    int32_t type, probe, index;
    const char* text;
    int32_t count;
  } cases[] = {
      {0, 0, 1, "V0", 4},  {0, 0, 2, "V2", 4},  {0, 0, 3, "VV1", 4}, {0, 0, 4, "", 4}, {0, 0, 5, "", 4},
      {0, 0, 0, "", 4},    {1, 0, 1, "V1", 4},  {1, 0, 3, "VV1", 4}, {2, 0, 1, "P1", 6}, {2, 0, 4, "dP1", 6},
      {5, 0, 5, "dP2", 6}, {5, 0, 6, "P9", 6},  {5, 0, 7, "", 6},    {6, 0, 1, "", 0},  {3, 0, 1, "", 0},
      {4, 0, 1, "", 0},
      {7, 1, 1, "", 0},    {-1, 0, 1, "", 0},   {8, 0, 1, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " map " << c.index);
    EXPECT_EQ(store.ColorMapTextByKind(c.type, c.probe, c.index), c.text);
    const HColorSpectrumStore::MapCount n = store.ColorMapCountByKind(c.type, c.probe);
    EXPECT_EQ(n.count, c.count);
    EXPECT_EQ(n.minimum, 1);
    EXPECT_EQ(n.step, 1);
  }
}

TEST_F(SpectrumStore, SelectionsOutsideTheTablesLoadNothing) {
  HColorSpectrumStore store(kFolder, false);
  ASSERT_TRUE(store.Configure(0, 6, 1, 0, false));
  ASSERT_EQ(Name(store), "Tint Map4");
  EXPECT_EQ(store.GetMapCount(), 2);
  struct Case {
    int32_t probe, type, map;
  } refused[] = {
      {0, 6, 0},   // map numbers count from 1
      {0, 6, 3},   // key 0 enables two tint maps
      {0, 0, 4},   // prefix index 9 names nothing
      {0, 2, 6},   // "P9" is not in the list
      {2, 6, 1},   // key byte 7 from the probe table
      {0, 8, 1},   // spectrum types are 0 to 7
      {0, -1, 1},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(store.Configure(c.probe, c.type, c.map, 0, false)) << c.probe << " " << c.type << " " << c.map;
    EXPECT_EQ(Name(store), "Tint Map4") << "the previous spectrum stays in use";
  }
  store.Configure(2, 6, 1, 0, false);
  EXPECT_EQ(store.GetMapCount(), 0);
  // Probe numbers without a record, and negative ones, read as key 0.
  for (int32_t probe : {-5, 3, 1000000}) {
    EXPECT_TRUE(store.Configure(probe, 6, 2, 0, false)) << probe;
    EXPECT_EQ(Name(store), "Tint Map6");
  }
}

TEST_F(SpectrumStore, BaselineZeroPalettesAreTheSpectrumPackedAndEqual) {
  HColorSpectrumStore store(kFolder, false);
  ASSERT_TRUE(store.Configure(0, 6, 1, 0, false));
  std::vector<uint32_t> p = Palette(store);
  ASSERT_EQ(p.size(), 256u);
  for (int32_t i : {0, 1, 127, 200, 255}) EXPECT_EQ(p[static_cast<size_t>(i)], Ramp(4, 0, i));
  EXPECT_EQ(store.GetBackEndPalette(), p);
  store.SetInverted(true);
  std::vector<uint32_t> inv = Palette(store);
  for (int32_t i : {0, 9, 255}) EXPECT_EQ(inv[static_cast<size_t>(i)], Ramp(4, 0, 255 - i));
  EXPECT_EQ(store.GetBackEndPalette(), inv);
}

TEST_F(SpectrumStore, BaselineStretchesTheFirstHalfAndRotatesTheBackEndPalette) {
  HColorSpectrumStore store(kFolder, false);
  ASSERT_TRUE(store.Configure(0, 6, 1, 2, false));
  std::vector<uint32_t> p = Palette(store);
  auto red = [&](int32_t i) { return static_cast<int32_t>(p[static_cast<size_t>(i)] >> 16); };
  // First half: 128 entries spread over 160 (x = 0.8 i): below 1 the first
  // entry, then interpolated and truncated, from 127 on the last.
  EXPECT_EQ(red(0), 0);
  EXPECT_EQ(red(1), 0);
  EXPECT_EQ(red(2), 1);   // 1.6
  EXPECT_EQ(red(10), 8);  // 8.0
  EXPECT_EQ(red(159), 127);
  // Second half: 128 entries squeezed into 96 (x = 1.333 i).
  EXPECT_EQ(red(160), 128);
  EXPECT_EQ(red(161), 129);  // 1.333
  EXPECT_EQ(red(162), 130);  // 2.667
  EXPECT_EQ(red(255), 254);  // 126.667
  // The back end gets the line rotated by (16 - 2) * 16 = 224 entries.
  const std::vector<uint32_t>& back = store.GetBackEndPalette();
  for (int32_t k : {0, 31, 32, 200, 255}) EXPECT_EQ(back[static_cast<size_t>((k + 224) % 256)], p[static_cast<size_t>(k)]);
  store.SetInverted(true);
  p = Palette(store);
  const std::vector<uint32_t>& backInv = store.GetBackEndPalette();
  for (int32_t k : {0, 100, 255}) EXPECT_EQ(backInv[static_cast<size_t>((k + 32) % 256)], p[static_cast<size_t>(k)]);
  // Baselines beyond eight steps would leave a half without entries.
  store.SetBaseline(50);
  store.SetInverted(false);
  p = Palette(store);
  EXPECT_EQ(p.size(), 256u);
  EXPECT_EQ(red(255), 127) << "baseline 8: the whole line is the first half";
}

TEST_F(SpectrumStore, SixteenLineSpectrumGivesSixteenLinePalettes) {
  HColorSpectrumStore store(kFolder, false);
  ASSERT_TRUE(store.Configure(0, 1, 3, 0, false));
  EXPECT_EQ(Name(store), "VV1");
  int32_t lines = 0, entries = 0;
  store.GetSize(lines, entries);
  EXPECT_EQ(lines, 16);
  EXPECT_EQ(entries, 256);
  std::vector<uint32_t> p = Palette(store);
  EXPECT_EQ(p[15 * 256 + 7], Ramp(100, 15, 7));
  EXPECT_EQ(store.GetColorMode(), 4);
}

TEST_F(SpectrumStore, KindTablesCountAndColourByTheNamesKind) {
  // A section map read before the directional power maps: kind 3 holds
  // D1, dP1, dP2 in that order.
  Write("Dmap.bin", SpectrumRecord("D1", 1, [](int32_t l, int32_t i) { return Ramp(50, l, i); }));
  HColorSpectrumStore store(kFolder, false);
  EXPECT_EQ(store.CountOfKind(3), 3);
  EXPECT_EQ(store.CountOfKind(4), 1);
  EXPECT_EQ(store.CountOfKind(2), 3);
  struct Case {
    int32_t map;
    bool on;
    int32_t ramp;  // -1: the grey ramp
  } cases[] = {{0, true, 50}, {1, true, 50}, {2, true, 31}, {3, true, 32}, {2, false, -1}};
  for (const Case& c : cases) {
    std::vector<int32_t> table;
    ASSERT_TRUE(store.BuildKindTable(3, c.map, c.on, table)) << c.map;
    ASSERT_EQ(table.size(), 256u);
    for (int32_t i : {0, 77, 255})
      EXPECT_EQ(uint32_t(table[size_t(i)]), c.ramp < 0 ? uint32_t(i) * 0x010101U : Ramp(c.ramp, 0, i) & 0xFFFFFF)
          << c.map << " " << i;
  }
  // Beyond the kind's maps nothing is built and the table stays as it was.
  std::vector<int32_t> kept(3, 7);
  EXPECT_FALSE(store.BuildKindTable(3, 4, true, kept));
  EXPECT_FALSE(store.BuildKindTable(6, 1, true, kept));
  EXPECT_EQ(kept, std::vector<int32_t>(3, 7));
}

TEST(SpectrumColorMode, FollowsTheFirstLettersOfTheName) {
  struct Case {
    const char* name;
    int32_t mode;
  } cases[] = {{"D1", 3}, {"dP2", 3}, {"P1", 2}, {"p", 2}, {"Q7", 5}, {"q", 5}, {"VR1", 1}, {"Vr", 1},
               {"VV1", 4}, {"Vv", 4}, {"V3", 0}, {"V", 0}, {"Tint Map1", 9}, {"v1", 9}, {"", 9}};
  for (const Case& c : cases) EXPECT_EQ(SpectrumColorMode(c.name, 9), c.mode) << c.name;
}

TEST_F(SpectrumStore, MissingFilesLeaveNothingToSelect) {
  HColorSpectrumStore store("C:\\nowhere\\", false);
  EXPECT_TRUE(store.Spectra().empty());
  EXPECT_EQ(store.GetMapCount(), 0);
  EXPECT_FALSE(store.Configure(0, 6, 1, 0, false));
  std::vector<uint32_t> p = Palette(store);
  EXPECT_EQ(p, std::vector<uint32_t>(256, 0));
}

TEST(ShippedSpectra, ReadAsTheIndependentReaderReadsThem) {
  TempRoot root;
  ASSERT_TRUE(MakeShippedMaps(root, "C:\\res\\ColorMap\\", "C:\\res\\GrayMap\\"));
  HColorSpectrumStore store("C:\\res\\ColorMap\\", false);
  std::vector<std::string> lines = ReaderLines({"spectra", root.Host("C:\\res\\ColorMap\\VVmap.bin"), "16"});
  ASSERT_FALSE(lines.empty());
  // Every velocity-variance map of the reader's listing, selected through
  // the velocity table, gives the reader's first and last line.
  int32_t checked = 0;
  ASSERT_TRUE(store.Configure(0, 1, 1, 0, false));
  const int32_t count = store.GetMapCount();
  for (int32_t map = 1; map <= count; ++map) {
    ASSERT_TRUE(store.Configure(0, 1, map, 0, false)) << map;
    char name[11] = {};
    store.GetName(name);
    for (const std::string& line : lines) {
      std::istringstream in(line);
      std::string n, first, last;
      in >> n >> first >> last;
      if (n != name) continue;
      std::vector<uint32_t> p(16 * 256);
      store.GetPalette(p.data());
      std::ostringstream a, b;
      for (int32_t i = 0; i < 256; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%s%06x", i ? "," : "", p[static_cast<size_t>(i)]);
        a << buf;
        std::snprintf(buf, sizeof buf, "%s%06x", i ? "," : "", p[static_cast<size_t>(15 * 256 + i)]);
        b << buf;
      }
      EXPECT_EQ(a.str(), first) << n;
      EXPECT_EQ(b.str(), last) << n;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4) << "the velocity table lists four velocity-variance maps";
  // The section maps are read before the directional power maps, so kind
  // 3's first maps are the reader's lines of the section file.
  std::vector<std::string> sections = ReaderLines({"spectra", root.Host("C:\\res\\ColorMap\\Dmap.bin"), "1"});
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(store.CountOfKind(3), 8);
  for (int32_t map = 1; map <= 4; ++map) {
    std::istringstream in(sections[size_t(map - 1)]);
    std::string n, first;
    in >> n >> first;
    std::vector<int32_t> table;
    ASSERT_TRUE(store.BuildKindTable(3, map, true, table));
    std::ostringstream a;
    for (int32_t i = 0; i < 256; ++i) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%s%06x", i ? "," : "", uint32_t(table[size_t(i)]));
      a << buf;
    }
    EXPECT_EQ(a.str(), first) << n;
  }
}

// The first velocity and power maps the program offers (its short list and
// the files' whole lists) are the palettes a colour picture is drawn with
// before any map is chosen, entry for entry, so that map 1 changes nothing
// on the screen; the second is another palette, and the velocity maps are
// shown numbered from 0.
TEST(ShippedSpectra, TheFirstVelocityAndPowerMapsAreTheBuiltInPalettes) {
  TempRoot root;
  ASSERT_TRUE(MakeShippedMaps(root, "C:\\res\\ColorMap\\", "C:\\res\\GrayMap\\"));
  HColorSpectrumStore shortList("C:\\res\\ColorMap\\", true), wholeList("C:\\res\\ColorMap\\", false);
  struct Case {
    HColorSpectrumStore& store;
    int32_t type;
    bool power;
  };
  for (const Case c : {Case{shortList, 0, false}, Case{shortList, 2, true}, Case{wholeList, 2, true}}) {
    SCOPED_TRACE(c.type);
    HColorSpectrumStore& store = c.store;
    auto drawn = [&](int32_t map) {
      EXPECT_TRUE(store.Configure(0, c.type, map, 0, false));
      std::vector<uint32_t> line(256);
      store.GetPalette(line.data());
      return ColourPaletteOfMapLine(line.data(), c.power);
    };
    EXPECT_EQ(drawn(1), AuthoredColourPalette(c.power));
    EXPECT_NE(drawn(2), AuthoredColourPalette(c.power));
  }
  EXPECT_EQ(ShownFlowMapName(0, "V1"), "V0");
  EXPECT_EQ(ShownFlowMapName(0, "V9"), "V5");
  EXPECT_EQ(ShownFlowMapName(0, "V2"), "V2");
  EXPECT_EQ(ShownFlowMapName(2, "V1"), "V1");
}

// Power's dynamic range spreads its palette: on a ramp palette (code 0x80 + k
// holds k) each power code shows the colour of the power its range makes of
// it; 50, a range outside 10..70 and the grey below the power codes stay.
TEST(PowerDynamicRange, SpreadsThePowerCodesOverTheMapAndLeavesTheGrey) {
  struct Case {
    int32_t range;
    bool spread;
    // {code offset k, the ramp entry it shows}
    std::vector<std::pair<uint32_t, uint32_t>> shows;
  };
  const Case cases[] = {
      {50, false, {{0, 0}, {64, 64}, {127, 127}}},
      {10, true, {{0, 0}, {10, 20}, {63, 126}, {64, 127}, {127, 127}}},
      {30, true, {{20, 30}, {85, 127}, {127, 127}}},
      {70, true, {{1, 0}, {3, 1}, {64, 32}, {127, 63}}},
      {0, false, {{127, 127}}},
      {75, false, {{127, 127}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    std::array<uint32_t, 256> palette{};
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i < 0x80 ? 0x010101u * i : i - 0x80;
    const std::array<uint32_t, 256> before = palette;
    EXPECT_EQ(StretchPowerPalette(palette, c.range), c.spread);
    for (const auto& [k, entry] : c.shows) EXPECT_EQ(palette[0x80 + k], entry) << "code offset " << k;
    EXPECT_TRUE(std::equal(palette.begin(), palette.begin() + 0x80, before.begin())) << "the grey moved";
  }
}

// The velocity base line parts the span: on a palette whose codes hold
// themselves, each code shows the code of the velocity the base line puts
// it at (flow faster than its side holds wraps round to the other side),
// and the legend's zero moves with it; the middle, and base lines outside
// 0..16, change nothing.
TEST(VelocityBaseLine, PartsTheSpanInPictureAndLegend) {
  struct Case {
    int32_t baseLine;
    bool moved;
    std::vector<std::pair<uint32_t, uint32_t>> codes;   // {code, the code it shows}
    std::vector<std::pair<size_t, uint32_t>> legend;    // {row from the bottom, code}
  };
  const Case cases[] = {
      {8, false, {{0xC0, 0xC0}, {0xFF, 0xFF}, {0x80, 0x80}, {0xBF, 0xBF}},
       {{128, 0xC0}, {127, 0x80}, {255, 0xFF}, {0, 0xBF}}},
      // A quarter of the span towards the probe.
      {12, true, {{0xC0, 0xC0}, {0xD0, 0xE0}, {0xDF, 0xFE}, {0xE0, 0xBF}, {0xFF, 0xAB}, {0x83, 0x82}, {0xBF, 0xAA}},
       {{192, 0xC0}, {191, 0x80}, {255, 0xFF}, {0, 0xBF}}},
      // Three quarters towards.
      {4, true, {{0x80, 0x80}, {0x9F, 0xBE}, {0xA0, 0xFF}, {0xFF, 0xEA}}, {{64, 0xC0}, {63, 0x80}, {255, 0xFF}}},
      // All of it towards: flow away shows as the fastest flow towards.
      {0, true, {{0x80, 0xFF}, {0xFF, 0xDF}}, {{0, 0xC0}, {255, 0xFF}}},
      {17, false, {{0xE0, 0xE0}}, {}},
      {-1, false, {{0xE0, 0xE0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baseLine);
    std::array<uint32_t, 256> palette{};
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i;
    const std::array<uint32_t, 256> legend = ColourLegend(palette, false, c.baseLine);
    EXPECT_EQ(ShiftVelocityBaseLine(palette, c.baseLine), c.moved);
    for (const auto& [code, shows] : c.codes) EXPECT_EQ(palette[code], shows) << "code " << std::hex << code;
    for (const auto& [row, shows] : c.legend) EXPECT_EQ(legend[row], shows) << "row " << row;
    for (uint32_t i = 0; i < 0x80; ++i) ASSERT_EQ(palette[i], i) << "the grey moved";
  }
}
