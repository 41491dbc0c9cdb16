// The change value: inline up to 8 bytes, spilling and growing into owned
// blocks, never writing into a borrowed or fixed block and never past 65,535
// elements, and equality that looks at fields and block contents.
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HCompactVariant.h"

namespace {

using K = HCompactKind;

// Two 32-bit words exactly fill the 8 inline bytes, so the value needs no block; the type code 6
// is the inline form of this kind.
TEST(CompactVariant, TwoWordsStayInlineAndShortReadsSeeZeros) {
  const HCompactVariant v = HCompactVariant::Of<K::Int32>(65, 120);
  EXPECT_EQ(v.GetTypeCode(), 6);
  EXPECT_EQ(v.GetCountByte(), 2);
  EXPECT_FALSE(v.IsOutOfLine());
  EXPECT_EQ(v.Get<K::Int32>(0), 65);
  EXPECT_EQ(v.Get<K::Int32>(1), 120);

  // Index 1 lies past the single element, and the read gives 0 rather than failing.
  const HCompactVariant one = HCompactVariant::Of<K::Int32>(7);
  EXPECT_EQ(one.Get<K::Int32>(1), 0);
  // Another kind of the same width reads nothing.
  EXPECT_EQ(v.Get<K::UInt32>(0), 0u);
  EXPECT_EQ(v.Elements<K::Float>(), nullptr);
}

// What one append run leaves behind, free of the element kind, so that runs over different kinds
// fit in one table. The capacity counts elements and is 0 while the value is inline.
struct Grown {
  int32_t type;
  int32_t count;
  int32_t capacity;
  bool valuesKept;
};

// Appends 1 to n to an empty value, which takes its kind from the first append. The largest n used
// is 17, which each tested kind holds exactly, so comparing with == is sound for the floating
// kinds too.
template <K Kind>
Grown AppendUpTo(int32_t n) {
  HCompactVariant v;
  for (int32_t i = 0; i < n; ++i) v.Append<Kind>(static_cast<HCompactElement<Kind>>(i + 1));
  bool kept = true;
  // Read back only after the last append, so an element lost in any earlier spill or doubling
  // still shows.
  for (int32_t i = 0; i < n; ++i) kept = kept && v.Get<Kind>(i) == static_cast<HCompactElement<Kind>>(i + 1);
  return {v.GetTypeCode(), v.GetCount(), v.GetCapacity(), kept};
}

TEST(CompactVariant, AppendsFillTheValueThenSpillAndDouble) {
  struct Case {
    const char* name;
    Grown (*append)(int32_t);
    int32_t n;
    Grown expected;
  };
  // The expected fields are type code, count, capacity and values kept. Spilling changes the type
  // code (2 to 13 for bytes) and makes a block of twice the inline room: 8 bytes give 16, four
  // 16-bit elements 8, two 32-bit elements 4, one double 2. Floats spill at the third element to
  // 4, so the fifth takes them to 8.
  const Case cases[] = {
      {"8 bytes stay inline", AppendUpTo<K::UInt8>, 8, {2, 8, 0, true}},
      {"ninth byte spills", AppendUpTo<K::UInt8>, 9, {13, 9, 16, true}},
      {"seventeenth byte doubles", AppendUpTo<K::UInt8>, 17, {13, 17, 32, true}},
      {"fifth 16-bit spills", AppendUpTo<K::Int16>, 5, {15, 5, 8, true}},
      {"third 32-bit spills", AppendUpTo<K::Int32>, 3, {17, 3, 4, true}},
      {"fifth float doubles", AppendUpTo<K::Float>, 5, {21, 5, 8, true}},
      {"second double spills", AppendUpTo<K::Double>, 2, {22, 2, 2, true}},
      {"third double doubles", AppendUpTo<K::Double>, 3, {22, 3, 4, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Grown g = c.append(c.n);
    EXPECT_EQ(g.type, c.expected.type);
    EXPECT_EQ(g.count, c.expected.count);
    EXPECT_EQ(g.capacity, c.expected.capacity);
    EXPECT_TRUE(g.valuesKept);
  }
}

TEST(CompactVariant, GrowthStopsAt65535Elements) {
  HCompactVariant v = HCompactVariant::Reserve(K::Int16, 40000);
  ASSERT_EQ(v.GetTypeCode(), 15);
  ASSERT_EQ(v.GetCapacity(), 40000);
  // The last of these appends finds the 40000 reserved places full. Doubling would give 80000, so
  // the capacity stops at the limit of 65535 instead.
  for (int32_t i = 0; i < 40001; ++i) v.Append<K::Int16>(static_cast<int16_t>(i));
  EXPECT_EQ(v.GetCapacity(), 65535);
  while (v.GetCount() < HCompactVariant::kMaxElements) v.Append<K::Int16>(-1);
  // A full value drops the append: the count stays, and the last element is still -1, not -2.
  v.Append<K::Int16>(-2);
  EXPECT_EQ(v.GetCount(), 65535);
  EXPECT_EQ(v.Get<K::Int16>(65534), -1);
  // This is the element that forced the growth; the cast wraps 40000 to -25536 on both sides.
  EXPECT_EQ(v.Get<K::Int16>(40000), static_cast<int16_t>(40000));
}

TEST(CompactVariant, AppendsToBorrowedOrFixedBlocksWorkOnACopy) {
  struct Case {
    const char* name;
    bool borrowed;
  };
  // Neither form has spare room, shown as capacity 0, so the first append to either must move to a
  // new block.
  for (const Case c : {Case{"borrowed", true}, Case{"built from an array", false}}) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> source = {1, 2, 3, 4, 5};
    HCompactVariant v = HCompactVariant::FromArray<K::Int32>(source.data(), 5, c.borrowed);
    ASSERT_EQ(v.GetTypeCode(), 17);
    EXPECT_EQ(v.GetCapacity(), 0);
    EXPECT_EQ(v.IsBorrowed(), c.borrowed);
    EXPECT_EQ(v.Elements<K::Int32>() == source.data(), c.borrowed);

    v.Append<K::Int32>(6);
    EXPECT_FALSE(v.IsBorrowed());
    EXPECT_NE(v.Elements<K::Int32>(), source.data());
    EXPECT_EQ(v.GetCount(), 6);
    // With a capacity of 0 the growth starts from the count: twice 5 is 10.
    EXPECT_EQ(v.GetCapacity(), 10);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(v.Get<K::Int32>(i), i + 1);
    EXPECT_EQ(source, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  }
}

TEST(CompactVariant, ArraysAndBlocksTakeTheirFormFromTheCount) {
  const int32_t two[] = {3, 4};
  // Borrowing is asked for, but two 32-bit elements fit inline, so the value copies them and holds
  // no pointer to the array.
  const HCompactVariant inlineOne = HCompactVariant::FromArray<K::Int32>(two, 2, true);
  EXPECT_EQ(inlineOne.GetTypeCode(), 6);
  EXPECT_FALSE(inlineOne.IsBorrowed());

  // Three elements are too many for inline, so the form is out of line even with no source. The
  // count is kept without a block, and reads give 0.
  const HCompactVariant none = HCompactVariant::FromArray<K::Int32>(nullptr, 3, false);
  EXPECT_EQ(none.GetTypeCode(), 17);
  EXPECT_EQ(none.GetCount(), 3);
  EXPECT_EQ(none.Elements<K::Int32>(), nullptr);
  EXPECT_EQ(none.Get<K::Int32>(1), 0);

  const char text[] = "ab";
  // Raw bytes stay out of line at any size, here 2, unlike the UInt8 kind, which would be inline.
  const HCompactVariant bytes = HCompactVariant::FromBytes(text, 2, false);
  EXPECT_EQ(bytes.GetTypeCode(), 23);
  EXPECT_EQ(bytes.GetPayloadSize(), 2);
  HCompactVariant appended = bytes;
  // A byte value takes no appends, not even of single bytes; both calls leave it as it was.
  appended.Append<K::UInt8>(1);
  appended.Append<K::Int32>(1);
  EXPECT_EQ(appended, bytes);

  HCompactVariant mixed = HCompactVariant::Of<K::Int32>(1);
  // An append of another kind is ignored, even at the same width.
  mixed.Append<K::UInt32>(2);
  EXPECT_EQ(mixed, HCompactVariant::Of<K::Int32>(1));
}

TEST(CompactVariant, EqualityComparesFieldsAndBlockContents) {
  const int32_t a[] = {1, 2, 3, 4, 5};
  const int32_t b[] = {1, 2, 3, 4, 5};
  HCompactVariant grown = HCompactVariant::FromArray<K::Int32>(a, 4, false);
  grown.Append<K::Int32>(5);  // capacity 8
  HCompactVariant reserved = HCompactVariant::Reserve(K::Int32, 5);
  for (int32_t x : a) reserved.Append<K::Int32>(x);  // capacity 5

  struct Case {
    const char* name;
    HCompactVariant left;
    HCompactVariant right;
    bool equal;
  };
  // Capacity counts as a field, so equal elements in blocks of 8 and 5 places differ. Owned blocks
  // compare by contents, borrowed ones by address: a and b hold the same numbers, yet values
  // borrowing them are unequal. The inline pair with 65 and 0 has the same words as the single 65
  // and differs only in count.
  const Case cases[] = {
      {"inline, same words", HCompactVariant::Of<K::Int32>(65, 120), HCompactVariant::Of<K::Int32>(65, 120), true},
      {"inline, other kind", HCompactVariant::Of<K::Int32>(65, 120), HCompactVariant::Of<K::UInt32>(65, 120), false},
      {"inline, other count", HCompactVariant::Of<K::Int32>(65, 0), HCompactVariant::Of<K::Int32>(65), false},
      {"owned blocks, same contents", HCompactVariant::FromArray<K::Int32>(a, 5, false),
       HCompactVariant::FromArray<K::Int32>(b, 5, false), true},
      {"owned blocks, other contents", HCompactVariant::FromArray<K::Int32>(a, 5, false),
       HCompactVariant::FromArray<K::Int32>(b + 1, 4, false), false},
      {"same elements, other capacities", grown, reserved, false},
      {"borrowed, same block", HCompactVariant::FromArray<K::Int32>(a, 5, true),
       HCompactVariant::FromArray<K::Int32>(a, 5, true), true},
      {"borrowed, other blocks", HCompactVariant::FromArray<K::Int32>(a, 5, true),
       HCompactVariant::FromArray<K::Int32>(b, 5, true), false},
      {"borrowed against owned", HCompactVariant::FromArray<K::Int32>(a, 5, true),
       HCompactVariant::FromArray<K::Int32>(a, 5, false), false},
      {"empty values", HCompactVariant{}, HCompactVariant{}, true},
      {"empty lists", HCompactVariant::Reserve(K::List, 2), HCompactVariant::Reserve(K::List, 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.right == c.left, c.equal);
  }
}

TEST(CompactVariant, CopiesOwnTheirBlocksAndBorrowedCopiesShareThem) {
  const int32_t a[] = {9, 8, 7, 6};
  const HCompactVariant owned = HCompactVariant::FromArray<K::Int32>(a, 4, false);
  HCompactVariant copy = owned;
  EXPECT_EQ(copy, owned);
  EXPECT_NE(copy.Elements<K::Int32>(), owned.Elements<K::Int32>());

  const HCompactVariant borrowed = HCompactVariant::FromArray<K::Int32>(a, 4, true);
  const HCompactVariant borrowedCopy = borrowed;
  EXPECT_EQ(borrowedCopy.Elements<K::Int32>(), a);

  // Assigning an equal value keeps the block the target has.
  const int32_t* before = copy.Elements<K::Int32>();
  // Pointers taken from the target earlier stay valid, because an equal value is not copied again.
  copy = owned;
  EXPECT_EQ(copy.Elements<K::Int32>(), before);
  const HCompactVariant& itself = copy;
  copy = itself;
  EXPECT_EQ(copy.Elements<K::Int32>(), before);
  // The numbers are the same, but a borrowed value never equals an owned one, so this assignment
  // does replace the block.
  copy = borrowed;
  EXPECT_EQ(copy.Elements<K::Int32>(), a);
}

TEST(CompactVariant, ListsHoldDeepCopiesOfTheirItems) {
  HCompactVariant list;
  const int32_t a[] = {1, 2, 3};
  for (int32_t i = 0; i < 17; ++i) list.AppendItem(HCompactVariant::FromArray<K::Int32>(a, 3, false));
  EXPECT_EQ(list.GetTypeCode(), 24);
  EXPECT_EQ(list.GetCount(), 17);
  EXPECT_EQ(list.GetCapacity(), 32);
  // An item of the list itself, appended while the list grows.
  list.AppendItem(*list.GetItem(0));
  ASSERT_NE(list.GetItem(17), nullptr);
  EXPECT_EQ(list.GetItem(17)->Get<K::Int32>(2), 3);
  EXPECT_EQ(list.GetItem(18), nullptr);

  HCompactVariant copy = list;
  EXPECT_EQ(copy, list);
  // Equal lists with separate item blocks: the copy reaches into the items, not just the list's
  // own block.
  EXPECT_NE(copy.GetItem(3)->Elements<K::Int32>(), list.GetItem(3)->Elements<K::Int32>());

  HCompactVariant first;
  HCompactVariant second;
  for (int32_t i = 0; i < 3; ++i) {
    first.AppendItem(HCompactVariant::FromArray<K::Int32>(a, 3, false));
    // Only the last item differs, with two elements instead of three, so the comparison must go
    // through the items to the end.
    second.AppendItem(HCompactVariant::FromArray<K::Int32>(a, i == 2 ? 2 : 3, false));
  }
  EXPECT_NE(first, second);
}

}  // namespace
