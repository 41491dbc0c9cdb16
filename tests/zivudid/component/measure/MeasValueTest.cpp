// Measured values: their block form as image files store it, comparison
// with its tolerances, copies, and the getters that must not write past the
// caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasValue.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an OB value in which only the inner value, the GA days and the first derived record's
// state vary; a null inner gives a record without one.
std::unique_ptr<HMeasValue> Ob(const HMeasValue* inner, int32_t gaDays = 70, int32_t derivedState = 0) {
  OBDerivedValue d1{12.5f, 3, derivedState}, d2;
  return std::make_unique<HOBDataValue>(inner, OBGaPair{gaDays, 1}, OBDateState{HDate(2460000), 2}, d1, d2);
}

TEST(MeasValueBlock, RoundTripsEveryTypeWithABlockForm) {
  const int32_t ints[] = {7, -1, 65536};
  const HFloatMeasValue f(3.25f);
  const HStrValue text("BPD");
  struct Case {
    std::unique_ptr<HMeasValue> value;
    Bytes block;  // empty: not checked byte for byte
  };
  std::vector<Case> cases;
  // 3.25f has the bit pattern 0x40500000, so stored low byte first it reads 00 00 50 40.
  cases.push_back({std::make_unique<HFloatMeasValue>(3.25f), {0x00, 0x00, 0x50, 0x40}});
  // Three integers take exactly twelve bytes with no count in front, so a decoder has to get the
  // count from the block size. 65536 is 0x00010000, which puts its 1 in the third byte.
  cases.push_back({std::make_unique<HIntArrayMeasValue>(3, ints), {7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0}});
  cases.push_back({std::make_unique<HHRValueMeasValue>(HRPair{72, 3}), {72, 0, 0, 0, 3, 0, 0, 0}});
  cases.push_back({std::make_unique<HStrValue>("AC"), {'A', 'C', 0}});
  cases.push_back({Ob(&f), {}});
  cases.push_back({Ob(&text), {}});
  for (const Case& c : cases) {
    Bytes block;
    ASSERT_TRUE(EncodeMeasValue(c.value.get(), block));
    if (!c.block.empty()) {
      EXPECT_EQ(block, c.block) << c.value->type;
    }
    std::unique_ptr<HMeasValue> back;
    // A block does not name its own type, so the caller passes the type alongside the bytes, as
    // here from the original value.
    ASSERT_TRUE(DecodeMeasValue(back, block.data(), static_cast<int32_t>(block.size()), c.value->type));
    // A true result alone does not promise a value, as types without a block form show, so the
    // pointer is checked before it is dereferenced.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type, c.value->type);
    EXPECT_TRUE(back->IsEqual(c.value.get())) << c.value->type;
  }
  // The OB header: GA, flag, date, state, two derived records, then the
  // inner value's type and block size.
  Bytes block;
  // Index 5 is the OB value around the text "BPD"; reordering the cases above would break the byte
  // checks that follow.
  EncodeMeasValue(cases[5].value.get(), block);
  // 48 bytes come before the inner block: 40 of the record's own data, the inner type at offset 40
  // and the inner size at 44. "BPD" with its NUL adds 4, giving 52.
  ASSERT_EQ(block.size(), 48u + 4u);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{70, 0, 0, 0}));
  EXPECT_EQ(Bytes(block.begin() + 40, block.end()), (Bytes{12, 0, 0, 0, 4, 0, 0, 0, 'B', 'P', 'D', 0}));
  std::unique_ptr<HMeasValue> inner;
  OBGaPair ga;
  std::unique_ptr<HMeasValue> back;
  DecodeMeasValue(back, block.data(), static_cast<int32_t>(block.size()), MEAS_VALUE_OB);
  back->GetOBData(&inner, &ga, nullptr, nullptr, nullptr);
  EXPECT_TRUE(inner->IsEqual(&text));
  EXPECT_EQ(ga.gaFlag, 1);
}

TEST(MeasValueBlock, DecodesOnlyWhatTheBytesHold) {
  // Nine bytes, because 9 is the largest size claimed below and the decoder must not be sent past
  // the end. The first four are 1.0f, 0x3F800000 with the low byte first.
  const Bytes four = {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0};
  struct Case {
    int32_t type;
    size_t size;
    bool ok;
    bool value;
  };
  const Case cases[] = {
      {MEAS_VALUE_FLOAT, 3, false, false}, {MEAS_VALUE_FLOAT, 5, false, false}, {MEAS_VALUE_FLOAT, 4, true, true},
      {MEAS_VALUE_HR, 7, false, false},    {MEAS_VALUE_HR, 9, false, false},    {MEAS_VALUE_INT_ARRAY, 0, false, false},
      {MEAS_VALUE_STRING, 0, false, false}, {MEAS_VALUE_OB, 9, false, false},
      {MEAS_VALUE_DATE, 9, true, false},  // no block form: nothing made, no failure
  };
  for (const Case& c : cases) {
    std::unique_ptr<HMeasValue> out;
    // The result and the presence of a value are checked apart, since a date gives true with no
    // value while a wrong size gives false.
    EXPECT_EQ(DecodeMeasValue(out, four.data(), static_cast<int32_t>(c.size), c.type), c.ok) << c.type << " " << c.size;
    EXPECT_EQ(out != nullptr, c.value) << c.type << " " << c.size;
  }
  // A text block without its NUL ends with the block.
  std::unique_ptr<HMeasValue> text;
  // Only two of the three letters are offered, so the text becomes "AB"; a count of 2 also shows
  // that the terminator is not counted.
  ASSERT_TRUE(DecodeMeasValue(text, reinterpret_cast<const uint8_t*>("ABC"), 2, MEAS_VALUE_STRING));
  EXPECT_EQ(text->GetCount(), 2);

  // An OB record whose inner size claims more than follows keeps no inner value.
  Bytes block;
  const HFloatMeasValue f(1.0f);
  EncodeMeasValue(Ob(&f).get(), block);
  // Offset 44 is the low byte of the inner size. It goes from 4 to 200 while only 4 bytes follow
  // the header, and the outer record must still decode.
  block[44] = 200;
  std::unique_ptr<HMeasValue> ob;
  ASSERT_TRUE(DecodeMeasValue(ob, block.data(), static_cast<int32_t>(block.size()), MEAS_VALUE_OB));
  EXPECT_EQ(static_cast<HOBDataValue*>(ob.get())->Inner(), nullptr);

  // Types without a block form write nothing and report success.
  Bytes none = {9};
  // The buffer starts with a 9 so that clearing it or appending to it would both show.
  EXPECT_TRUE(EncodeMeasValue(std::make_unique<HDateMeasValue>(HDate(2460000)).get(), none));
  EXPECT_EQ(none, Bytes{9});
}

TEST(MeasValueBlock, SizesCoverTheWholeBlock) {
  // 600 letters and the NUL make an inner block of 601 bytes, so the OB block comes to 649.
  const std::string longText(600, 'x');
  const HStrValue text(longText.c_str());
  const int32_t ints[] = {1, 2};
  struct Case {
    std::unique_ptr<HMeasValue> value;
    bool known;
    int32_t size;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<HIntArrayMeasValue>(2, ints), true, 8});
  cases.push_back({std::make_unique<HStrValue>("abc"), true, 4});
  cases.push_back({Ob(&text), true, 48 + 601});  // more than the 512 reserved for the rest
  cases.push_back({std::make_unique<HFloatMeasValue>(1.0f), false, -1});
  for (const Case& c : cases) {
    // Starts at -1 so that the float case can show that a size which is not known leaves the
    // caller's variable alone, even though a float does encode.
    int32_t size = -1;
    EXPECT_EQ(GetMeasValueBlobSize(c.value.get(), &size), c.known) << c.value->type;
    EXPECT_EQ(size, c.size) << c.value->type;
    Bytes block;
    EncodeMeasValue(c.value.get(), block);
    if (c.known) {
      EXPECT_EQ(static_cast<int32_t>(block.size()), c.size);
    }
  }
}

TEST(MeasValueCompare, TolerancesAndClasses) {
  const std::string base(300, 'a');
  std::string tail = base;
  // Index 280 lies past the 255 bytes that text comparison looks at, index 100 within them. The
  // float arrays below also differ at 280, where the difference must count.
  tail[280] = 'b';
  std::string early = base;
  early[100] = 'b';
  std::vector<float> many(300, 1.0f), manyOther = many;
  manyOther[280] = 2.0f;
  const HFloatMeasValue one(1.0f);
  struct Case {
    std::unique_ptr<HMeasValue> a, b;
    bool equal;
    const char* what;
  };
  std::vector<Case> cases;
  // Takes ownership of both raw pointers, which is why the OB cases pass theirs with release().
  auto add = [&](HMeasValue* a, HMeasValue* b, bool equal, const char* what) {
    cases.push_back({std::unique_ptr<HMeasValue>(a), std::unique_ptr<HMeasValue>(b), equal, what});
  };
  // The nearest float to 1.0000005 is about 4.8e-7 above 1, inside the tolerance; the next case
  // lies about 2e-6 above.
  add(new HFloatMeasValue(1.0f), new HFloatMeasValue(1.0000005f), true, "float within 1e-6");
  add(new HFloatMeasValue(1.0f), new HFloatMeasValue(1.000002f), false, "float past 1e-6");
  add(new HFloatMeasValue(1.0f), new HIntMeasValue(1), false, "different classes");
  add(new HIntMeasValue(4), new HIntMeasValue(4), true, "integer");
  add(new HStrValue(base.c_str()), new HStrValue(tail.c_str()), true, "texts differing after byte 255");
  add(new HStrValue(base.c_str()), new HStrValue(early.c_str()), false, "texts differing early");
  add(new HStrValue("Ab"), new HStrValue("ab"), false, "text case counts");
  // 0x10002 and 2 share the low word 2, so the cycle counts match although the full integers
  // differ.
  add(new HHRValueMeasValue({70, 0x10002}), new HHRValueMeasValue({70, 2}), true, "cycle word: low 16 bits");
  add(new HHRValueMeasValue({70, 2}), new HHRValueMeasValue({71, 2}), false, "rate");
  add(new HFloatArrayMeasValue(300, many.data()), new HFloatArrayMeasValue(300, manyOther.data()), false,
      "long arrays compare every element");
  add(new HFloatArrayMeasValue(2, many.data()), new HFloatArrayMeasValue(3, many.data()), false, "counts");
  add(new HPointMeasValue(3, -4), new HPointMeasValue(3, -4), true, "point");
  add(Ob(&one, 70, 1).release(), Ob(&one, 70, 9).release(), true, "OB: the derived state does not count");
  add(Ob(&one, 70).release(), Ob(&one, 71).release(), false, "OB: GA days");
  // Two OB records without inner values are unequal even when all else matches, so IsEqual cannot
  // confirm a copy of such a record.
  add(Ob(nullptr).release(), Ob(nullptr).release(), false, "OB without inner values");
  add(new HMeasValue(MEAS_VALUE_NONE), new HMeasValue(MEAS_VALUE_NONE), false, "bare values");
  for (const Case& c : cases) EXPECT_EQ(c.a->IsEqual(c.b.get()), c.equal) << c.what;
}

TEST(MeasValue, CopiesAndGettersKeepToTheirBuffers) {
  EXPECT_EQ(CloneMeasValue(std::make_unique<HMeasValue>(MEAS_VALUE_NONE).get()), nullptr);
  // A bare value with a class's code is not that class.
  EXPECT_EQ(CloneMeasValue(std::make_unique<HMeasValue>(MEAS_VALUE_STRING).get()), nullptr);
  const HFloatMeasValue inner(2.5f);
  auto ob = Ob(&inner);
  auto copy = CloneMeasValue(ob.get());
  ASSERT_NE(copy, nullptr);
  // The copy must hold an inner value of its own; sharing the pointer would tie the two records'
  // lifetimes together.
  EXPECT_NE(static_cast<HOBDataValue*>(copy.get())->Inner(), static_cast<HOBDataValue*>(ob.get())->Inner());
  EXPECT_TRUE(copy->IsEqual(ob.get()));

  const int32_t ints[] = {1, 2, 3, 4};
  HIntArrayMeasValue array(4, ints);
  int32_t out[4] = {-9, -9, -9, -9};
  int32_t count = 0;
  // The count reports all 4 elements though there is room for 2, so a caller must not take it as
  // the number written.
  array.GetIntArray(&count, out, 2);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::vector<int32_t>(out, out + 4), (std::vector<int32_t>{1, 2, -9, -9}));

  HStrValue text("abcdef");
  char buffer[5];
  std::memset(buffer, '#', sizeof buffer);
  // The limit of 4 includes the NUL: three letters fit, and the fifth byte keeps its filler.
  text.GetString(buffer, 4);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], '#');

  float untouched = 7.0f;
  // A getter for another kind of value leaves the output as it was, so callers need to set a
  // default first.
  HIntMeasValue(3).GetFloat(&untouched);
  EXPECT_EQ(untouched, 7.0f);
}

TEST(MeasValue, IntegerListsFromText) {
  struct Case {
    const char* text;
    std::vector<int32_t> numbers;
  };
  // A number counts only once a character other than a digit follows it, so "1,22,333" loses its
  // 333 and a trailing comma keeps it. Empty fields and letters add nothing, and a number too
  // large for 32 bits stops at 2147483647.
  const Case cases[] = {
      {"1,22,333", {1, 22}},
      {"1,22,333,", {1, 22, 333}},
      {",,7;x8.", {7, 8}},
      {"abc", {}},
      {"99999999999,", {2147483647}},
  };
  for (const Case& c : cases) {
    HIntArrayMeasValue v(c.text, static_cast<int32_t>(std::strlen(c.text)));
    std::vector<int32_t> got(static_cast<size_t>(v.GetCount()));
    int32_t n = 0;
    v.GetIntArray(&n, got.data(), static_cast<int32_t>(got.size()));
    EXPECT_EQ(got, c.numbers) << c.text;
  }
}

TEST(MeasValue, FloatArraysAverageRepeatedMeasurements) {
  const float a[] = {1.0f, 2.0f, 3.0f}, b[] = {3.0f, 4.0f};
  // The sum starts without elements and takes its length from the first array added.
  HFloatArrayMeasValue sum(0, nullptr);
  sum.Add(HFloatArrayMeasValue(3, a));
  sum.Add(HFloatArrayMeasValue(2, b));  // shorter: adds where it has elements
  // Every element is divided by the same 2, even the third, which only one array supplied: (1+3)/2
  // = 2, (2+4)/2 = 3 and 3/2 = 1.5.
  sum.DivideBy(2);
  float out[3] = {};
  int32_t n = 0;
  sum.GetFloatArray(&n, out, 3);
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{2.0f, 3.0f, 1.5f}));
  sum.Reset();
  EXPECT_FALSE(sum.HasElements());
}

}  // namespace
