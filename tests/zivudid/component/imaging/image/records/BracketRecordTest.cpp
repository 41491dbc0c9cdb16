// The biopsy bracket: its factors' ranges, its byte record (against Python's
// struct), the record read from hostile bytes, the probe's factory table and
// the per-probe bracket lists of the preset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

using HFactor = HPunctureShelfSpec::HThimble::HFactor;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Fills the factors in order from the first; a shorter list leaves the rest at their defaults, and
// a list longer than the factors array would write past its end. Each entry reads value, lower
// limit, upper limit, step, then a flag.
HPunctureShelfSpec::HThimble Channel(std::initializer_list<HFactor> f) {
  HPunctureShelfSpec::HThimble t;
  int i = 0;
  for (const HFactor& x : f) t.factors[i++] = x;
  return t;
}

// The bracket the Python fixture packs.
HPunctureShelfSpec FixtureBracket() {
  // The values show up byte mistakes: 0x1234 has two different bytes, so a swapped order is seen,
  // and steps such as 0.1f have no exact binary form, so both sides must round to the same
  // single-precision bits. Tests below also count on this bracket's nine name bytes (eight
  // characters and a NUL) and two channels for their offsets.
  HPunctureShelfSpec s;
  s.probe = 0x1234;
  s.bracketIndex = 2;
  s.selectedChannel = 1;
  s.name = "BRKT-8CH";
  s.thimbles = {Channel({{0.5f, -1, 1, 0.1f, true}, {2, 1, 3, 0.25f, false}, {30, 10, 45, 1, true}}),
                Channel({{-0.25f, -0.5f, 0.5f, 0.05f, false}, {4.5f, 4, 6, 0.5f, true}, {12.5f, 0, 20, 0.5f, false}})};
  return s;
}

std::vector<uint8_t> Bytes(const HPunctureShelfSpec& s) {
  std::vector<uint8_t> out;
  s.Write(out);
  return out;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  // Takes two digits at a time and drops an odd last character, so output ending in a newline
  // still converts: "0a1f" plus a newline gives 0x0A, 0x1F. A pair that starts with no hex digit
  // makes std::stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(BracketFactor, RangesStepsAndValues) {
  HFactor f;
  // With neither limit a number, the range closes to 0..0 and takes the value with it.
  f.SetRange(kNaN, kNaN);
  EXPECT_EQ(f.lower, 0);
  EXPECT_EQ(f.upper, 0);
  EXPECT_EQ(f.value, 0);

  HFactor g(5, 0, 10, 1, true);
  g.SetRange(2, kNaN);  // no upper limit: the lower one, and the value follows
  EXPECT_EQ(g.upper, 2);
  EXPECT_EQ(g.value, 2);
  // A NaN value is accepted, yet the factor still ends up holding a number inside its range, here
  // 2 in 2..2.
  EXPECT_TRUE(g.SetValue(kNaN));
  EXPECT_EQ(g.value, 2);

  HFactor h(1, 0, 10, -0.5f, true);
  // A negative step is stored as 0, which turns stepping into a no-op: three steps leave the value
  // at 1.
  EXPECT_EQ(h.step, 0);
  h.Step(3);
  EXPECT_EQ(h.value, 1);

  HFactor k(1, 0, 10, 2, true);
  // 1 + 7 * 2 would be 15, above the upper limit of 10.
  k.Step(7);  // clamped at the limit
  EXPECT_EQ(k.value, 10);
  // SetSteps counts from the lower limit and not from the current value: 0 + 2 * 2 = 4, although
  // the value was 10.
  k.SetSteps(2);
  EXPECT_EQ(k.value, 4);
  // Assign refuses a value outside the limits passed with it and changes nothing, where Step
  // clamps. A NaN step is no ground for refusal; it becomes 0.
  EXPECT_FALSE(k.Assign(11, 0, 10, 1, false));
  EXPECT_EQ(k.value, 4);
  EXPECT_TRUE(k.Assign(3, 0, 10, kNaN, false));
  EXPECT_EQ(k.step, 0);
}

TEST(BracketFactor, EqualWithinAMillionth) {
  HPunctureShelfSpec a = FixtureBracket(), b = a;
  // Floats near 12.5 lie about 9.5e-7 apart, so adding 5e-7 rounds up to one whole spacing, still
  // under a millionth. Adding 2e-6 below lands two spacings away, about 1.9e-6, and counts as
  // different. A larger base value would have wider spacing and could upset both checks.
  b.thimbles[1].factors[2].value += 5e-7f;
  EXPECT_TRUE(a == b);
  b.thimbles[1].factors[2].value = a.thimbles[1].factors[2].value + 2e-6f;
  EXPECT_FALSE(a == b);
  b = a;
  b.modified = true;
  // The modified flag takes part in the comparison, even when every factor agrees.
  EXPECT_FALSE(a == b);
}

TEST(BracketRecord, MatchesPythonStructFixture) {
  const HPunctureShelfSpec s = FixtureBracket();
  const std::vector<uint8_t> ours = Bytes(s);
  // 12 bytes up to the name, 9 for the name and its NUL, 4 for the channel count, then 2 channels
  // of 3 factors at 17 bytes (four floats and a flag byte): 12 + 9 + 4 + 102 = 127. The size
  // checks come before the skip, so they run without Python too.
  EXPECT_EQ(ours.size(), 127u);
  EXPECT_EQ(s.GetSize(), 127);
  if (!ProgramAvailable("python3")) GTEST_SKIP() << "python3 is not installed";
  const ProgramResult py =
      RunProgram({"python3", std::string(HALCYRA_SOURCE_DIR) +
                                 "/tests/zivudid/component/imaging/image/records/bracket_fixture.py"});
  ASSERT_EQ(py.status, 0);
  EXPECT_EQ(ours, FromHex(py.out));
}

TEST(BracketRecord, RoundTripsThroughADataSetElement) {
  HPunctureShelfSpec s = FixtureBracket();
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(s.WriteElement(&set, 87));
  HPunctureShelfSpec back;
  ASSERT_TRUE(back.ReadElement(&set, 87));
  EXPECT_TRUE(back == s);
  EXPECT_FALSE(back.ReadElement(&set, 88));
}

TEST(BracketRecord, LongNamesAreCutAndFitNames) {
  struct Case {
    size_t length;
    size_t written;  // name bytes in the record
    size_t readBack;
  } cases[] = {{0, 1, 0}, {8, 9, 8}, {31, 32, 31}, {32, 32, 31}, {40, 32, 31}};
  // The 16 fixed bytes are what precedes the name, its count included, plus the channel count;
  // these brackets have no channels. The written name includes its NUL and stops at 32 bytes, so a
  // 31-character name is the longest to survive: 32 and 40 both come back as 31.
  for (const Case& c : cases) {
    HPunctureShelfSpec s;
    s.name = std::string(c.length, 'N');
    const std::vector<uint8_t> b = Bytes(s);
    EXPECT_EQ(b.size(), 16 + c.written) << c.length;
    EXPECT_EQ(static_cast<size_t>(s.GetSize()), b.size()) << c.length;
    HPunctureShelfSpec back;
    ASSERT_TRUE(back.Read(b)) << c.length;
    EXPECT_EQ(back.name, std::string(c.readBack, 'N')) << c.length;
  }
}

// Patches a 32-bit little-endian word of a record.
std::vector<uint8_t> With(std::vector<uint8_t> b, size_t at, int32_t v) {
  // The record is taken by value, so each patched case starts from the intact bytes. The caller
  // must keep all four bytes at the offset inside the record.
  PutLE32(b.data() + at, static_cast<uint32_t>(v));
  return b;
}

TEST(BracketRecord, HostileRecordsAreRefusedAndLeaveTheBracket) {
  const std::vector<uint8_t> good = Bytes(FixtureBracket());
  // The name count sits at byte 8 and the name at 12; the channel count follows the 9 name bytes,
  // at 21. A fixture name of another length would move it.
  const size_t nameCount = 8, channelCount = 12 + 9;
  std::vector<uint8_t> noNul = good;
  std::memset(noNul.data() + 12, 'X', 9);  // the NUL too
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  } cases[] = {
      {"intact", good, true},
      {"no NUL: still a terminated name", noNul, true},
      {"name count 0", With(good, nameCount, 0), false},
      {"name count -1", With(good, nameCount, -1), false},
      {"name count 33", With(good, nameCount, 33), false},
      {"10,000 channels", With(good, channelCount, 10000), false},
      {"10 channels", With(good, channelCount, 10), false},
      {"-1 channels", With(good, channelCount, -1), false},
      {"3 channels, bytes for 2", With(good, channelCount, 3), false},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
      {"empty", {}, false},
  };
  // Each refused record is read into a bracket that already has a name, to show that a failed Read
  // does not leave a half-read one. Three channels, for instance, need 153 bytes where only 102
  // follow.
  for (const Case& c : cases) {
    HPunctureShelfSpec s;
    s.name = "kept";
    EXPECT_EQ(s.Read(c.bytes), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(s.name, "kept") << c.what;
    }
  }
  HPunctureShelfSpec s;
  ASSERT_TRUE(s.Read(noNul));
  // The last of the nine name bytes is given up to the terminator, so nine X's read back as eight.
  EXPECT_EQ(s.name, "XXXXXXXX");
}

TEST(BracketRecord, AFactorOutsideItsRangeKeepsItsContents) {
  HPunctureShelfSpec s = FixtureBracket();
  std::vector<uint8_t> b = Bytes(s);
  // The first channel's lateral value becomes 7, outside -1..1.
  PutLE32(b.data() + 25, std::bit_cast<uint32_t>(7.0f));
  HPunctureShelfSpec back = s;
  // The target's factor differs from the record's in every field, so the check shows that the
  // whole factor is kept, limits and step included, and not only its value. Read still succeeds
  // and takes the other channel.
  back.thimbles[0].factors[0] = HFactor(0.25f, -2, 2, 0.5f, false);
  ASSERT_TRUE(back.Read(b));
  EXPECT_EQ(back.thimbles[0].factors[0], HFactor(0.25f, -2, 2, 0.5f, false));
  EXPECT_EQ(back.thimbles[1], s.thimbles[1]);
}

// A factory table record: valid, name, link, then channel records.
void PutTableRecord(std::vector<uint8_t>& t, int r, const char* name, int32_t link,
                    std::vector<std::array<float, 4>> channels) {
  // The buffer must start zeroed: neither the name's padding nor the bytes of unused records and
  // channels are written here. A channel takes 52 bytes, one valid byte and three 17-byte factors,
  // and its three factors all get the same four floats.
  uint8_t* rec = t.data() + r * kProbeBracketRecordBytes;
  rec[0] = 1;
  std::memcpy(rec + 1, name, std::min<size_t>(32, std::strlen(name)));
  PutLE32(rec + 33, static_cast<uint32_t>(link));
  for (size_t c = 0; c < channels.size(); ++c) {
    uint8_t* ch = rec + 37 + c * 52;
    ch[0] = 1;
    for (int f = 0; f < 3; ++f)
      for (int k = 0; k < 4; ++k) PutLE32(ch + 1 + f * 17 + k * 4, std::bit_cast<uint32_t>(channels[c][k]));
  }
}

TEST(ProbeBracketTable, ValidRecordsKeepTheirIndexAndBadValuesRefuseTheTable) {
  std::vector<uint8_t> t(kProbeBracketTableBytes, 0);
  PutTableRecord(t, 0, "FIRST", 1, {{1, 0, 2, 0.5f}, {1.5f, 0, 2, 0.5f}});
  // Record 1 stays zero and so not valid; the parser skips it, yet this bracket keeps index 2
  // although it is second in the list. Its name fills all 32 bytes with no NUL and must come back
  // whole.
  PutTableRecord(t, 2, "THIRD-WITH-A-NAME-OF-32-BYTES!!!", 0, {{3, 0, 4, 1}});
  std::vector<HPunctureShelfSpec> list;
  ASSERT_TRUE(ParseProbeBracketTable(list, t, 0x77));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].bracketIndex, 0);
  EXPECT_EQ(list[0].calibrationLink, 1);
  EXPECT_EQ(list[0].thimbles.size(), 2u);
  EXPECT_EQ(list[1].bracketIndex, 2);
  EXPECT_EQ(list[1].name, "THIRD-WITH-A-NAME-OF-32-BYTES!!!");
  EXPECT_EQ(list[1].probe, 0x77);

  // A value of 30 in a range of 0..20 refuses the whole table, where a bracket record would only
  // pass over that factor. The list filled by the earlier parse ends up empty.
  PutTableRecord(t, 0, "FIRST", 1, {{30, 0, 20, 1}});
  EXPECT_FALSE(ParseProbeBracketTable(list, t, 0x77));
  EXPECT_FALSE(ParseProbeBracketTable(list, std::span<const uint8_t>(t.data(), 1000), 0x77));
  EXPECT_TRUE(list.empty());
}

TEST(PuncturePreset, SaveShelfAddsProbesAndBracketsAndReplacesByName) {
  HPuncturePresetSpec p;
  HPunctureShelfSpec s = FixtureBracket();
  p.SaveShelf(0x10, s);
  ASSERT_NE(p.FindProbe(0x10), nullptr);
  EXPECT_EQ(p.FindProbe(0x10)->selectedShelf, 0);
  s.thimbles[0].factors[0].value = 0.75f;
  // The name matches a stored bracket, so this save replaces it and the probe still has one; the
  // new name below adds a second.
  p.SaveShelf(0x10, s);
  ASSERT_EQ(p.FindProbe(0x10)->shelves.size(), 1u);
  EXPECT_EQ(p.FindShelf(0x10, "BRKT-8CH")->thimbles[0].factors[0].value, 0.75f);
  s.name = "OTHER";
  p.SaveShelf(0x10, s);
  EXPECT_EQ(p.FindProbe(0x10)->shelves.size(), 2u);
  EXPECT_EQ(p.FindShelf(0x11, "OTHER"), nullptr);

  // Presets compare by their flags and probe count, not their brackets.
  HPuncturePresetSpec q = p;
  q.probes[0].shelves.clear();
  EXPECT_TRUE(p == q);
  q.lineStyle = 2;
  EXPECT_FALSE(p == q);
}

// Two brackets of one name on a probe keep their own calibration: the
// stored list runs parallel to the probe's table.
TEST(PuncturePreset, SaveShelfAtKeepsEachPositionOfTheTable) {
  const std::vector<HPunctureShelfSpec> table = {FixtureBracket(), FixtureBracket(), FixtureBracket()};
  HPuncturePresetSpec p;
  HPunctureShelfSpec s = FixtureBracket();
  s.thimbles[0].factors[0].value = 0.75f;
  // The first save for a probe fills its list from the table and then stores the bracket at the
  // position asked for. The stored bracket takes that position as its index: the fixture says 2,
  // and position 1 holds 1.
  ASSERT_TRUE(p.SaveShelfAt(0x10, 1, s, table));
  const HPuncturePresetSpec::HProbeSpec* entry = p.FindProbe(0x10);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->shelves.size(), 3u) << "as long as the table";
  EXPECT_EQ(entry->ShelfAt(0)->thimbles[0].factors[0].value, 0.5f) << "a position never saved holds the table's";
  EXPECT_EQ(entry->ShelfAt(1)->thimbles[0].factors[0].value, 0.75f);
  EXPECT_EQ(entry->ShelfAt(1)->bracketIndex, 1);
  EXPECT_EQ(entry->ShelfAt(2)->bracketIndex, 2);
  s.thimbles[0].factors[0].value = -0.5f;
  ASSERT_TRUE(p.SaveShelfAt(0x10, 0, s, table));
  EXPECT_EQ(entry->ShelfAt(0)->thimbles[0].factors[0].value, -0.5f);
  EXPECT_EQ(entry->ShelfAt(1)->thimbles[0].factors[0].value, 0.75f) << "the same name, its own values";
  EXPECT_EQ(entry->ShelfAt(3), nullptr);
  EXPECT_EQ(entry->ShelfAt(-1), nullptr);
  // Position 3 is one past the table's end. It is refused and not appended, so the list stays as
  // long as the table.
  EXPECT_FALSE(p.SaveShelfAt(0x10, 3, s, table));
  EXPECT_FALSE(p.SaveShelfAt(0x10, -1, s, table));
  EXPECT_EQ(entry->shelves.size(), 3u);
}

TEST(BracketRecord, CopyFactorValuesKeepsTheTargetsRanges) {
  HPunctureShelfSpec target = FixtureBracket(), source = FixtureBracket();
  source.thimbles[0].factors[2] = HFactor(60, 0, 90, 1, true);  // beyond the target's 45
  source.thimbles[1].factors[0] = HFactor(0.4f, -1, 1, 1, true);
  // Only values cross over, each clamped to the target's own limits: 60 becomes 45, while 0.4 fits
  // -0.5..0.5 and is taken as it is.
  HPunctureShelfSpec::CopyFactorValues(target, source);
  EXPECT_EQ(target.thimbles[0].factors[2].value, 45);
  EXPECT_EQ(target.thimbles[0].factors[2].upper, 45);
  EXPECT_EQ(target.thimbles[1].factors[0].value, 0.4f);
  source.thimbles.pop_back();
  source.thimbles[0].factors[1].value = 1.5f;
  // With one channel against two, nothing is copied, not even for the channel both have: 1.5 would
  // fit the target's 1..3, but its value stays 2.
  HPunctureShelfSpec::CopyFactorValues(target, source);
  EXPECT_EQ(target.thimbles[0].factors[1].value, 2);
}

}  // namespace
