#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "zivudid/framework/simulator/HRegion.h"

namespace {
using Pixels = std::set<std::pair<int, int>>;
Pixels PixelsOf(const HRegion& r) {
  Pixels p;
  for (const HRect& x : r.Rects())
    for (int y = x.top; y < x.bottom; ++y)
      for (int i = x.left; i < x.right; ++i) p.insert({i, y});
  return p;
}
// Banding invariants: no overlap, bands ordered, no touching spans, no
// mergeable adjacent bands, extents = bounding box.
void ExpectBanded(const HRegion& r) {
  auto rects = r.Rects();
  HRect ext;
  for (size_t i = 0; i < rects.size(); ++i) {
    ASSERT_LT(rects[i].left, rects[i].right);
    ASSERT_LT(rects[i].top, rects[i].bottom);
    if (i > 0) {
      const HRect& p = rects[i - 1];
      if (p.top == rects[i].top) {
        ASSERT_EQ(p.bottom, rects[i].bottom);
        ASSERT_LT(p.right, rects[i].left);
      } else {
        ASSERT_LE(p.bottom, rects[i].top);
      }
    }
    ext.UnionWith(rects[i]);
  }
  EXPECT_EQ(r.GetExtents(), ext);
  EXPECT_EQ(r.GetCount(), static_cast<int32_t>(rects.size()));
}
}  // namespace

TEST(Rect, IntersectAndUnionKeepTheirRules) {
  HRect a(0, 0, 5, 5);
  a.IntersectWith(HRect(5, 0, 9, 5));
  EXPECT_EQ(a, HRect(5, 0, 5, 5));  // empty but not inverted: kept
  HRect b(0, 0, 5, 5);
  b.IntersectWith(HRect(6, 0, 9, 5));
  EXPECT_EQ(b, HRect(0, 0, 0, 0));
  HRect c;
  c.UnionWith(HRect(2, 3, 4, 5));
  EXPECT_EQ(c, HRect(2, 3, 4, 5));
  EXPECT_EQ(HRect::FromShape(3, 4, 2, 9), HRect());
  EXPECT_EQ(HRect::FromShape(3, 4, 5, 9), HRect(3, 4, 6, 10));
}

TEST(Region, BandCasesMergeAndSplitAsExpected) {
  HRegion u = HRegion(HRect(0, 0, 10, 10)).United(HRegion(HRect(10, 0, 20, 10)));
  EXPECT_EQ(u.Rects(), std::vector<HRect>{HRect(0, 0, 20, 10)});
  HRegion v = HRegion(HRect(0, 0, 10, 5)).United(HRegion(HRect(0, 5, 10, 10)));
  EXPECT_EQ(v.Rects(), std::vector<HRect>{HRect(0, 0, 10, 10)});
  HRegion s = HRegion(HRect(0, 0, 6, 6)).Subtracted(HRegion(HRect(2, 2, 4, 4)));
  EXPECT_EQ(s.Rects(), (std::vector<HRect>{HRect(0, 0, 6, 2), HRect(0, 2, 2, 4), HRect(4, 2, 6, 4), HRect(0, 4, 6, 6)}));
  EXPECT_EQ(s.GetKind(), HRegion::COMPLEX);
  EXPECT_TRUE(HRegion(HRect(0, 0, 5, 5)).Intersected(HRegion(HRect(5, 0, 9, 5))).IsEmpty());
  HRegion e(HRect(3, 3, 3, 9));
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_EQ(e.GetKind(), HRegion::EMPTY);
  HRegion one(HRect(0, 0, 4, 4));
  EXPECT_TRUE(one.ContainsPoint(3, 3));
  EXPECT_FALSE(one.ContainsPoint(4, 3));
  EXPECT_FALSE(one.ContainsPoint(3, 4));
  EXPECT_TRUE(s.ContainsRect(HRect(0, 0, 6, 2)));
  EXPECT_FALSE(s.ContainsRect(HRect(1, 1, 3, 3)));
  EXPECT_FALSE(s.OverlapsRect(HRect(2, 2, 4, 4)));
  EXPECT_TRUE(s.OverlapsRect(HRect(3, 3, 5, 5)));
}

// Every operation against a pixel-set oracle, on random small regions, in
// place and into a separate destination.
TEST(Region, OperationsMatchPixelSets) {
  std::mt19937 rng(42);
  auto randomRegion = [&] {
    HRegion r;
    int n = static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i) {
      int x = static_cast<int>(rng() % 20), y = static_cast<int>(rng() % 20);
      int w = static_cast<int>(rng() % 8), h = static_cast<int>(rng() % 8);
      if (rng() % 3 == 0) {
        r.SubtractRegion(HRect(x, y, x + w, y + h));
      } else {
        r.UnionWith(HRect(x, y, x + w, y + h));
      }
    }
    return r;
  };
  for (int iter = 0; iter < 400; ++iter) {
    HRegion a = randomRegion(), b = randomRegion();
    Pixels pa = PixelsOf(a), pb = PixelsOf(b), want;
    HRegion r;
    HRegion::Union(r, a, b);
    want = pa;
    want.insert(pb.begin(), pb.end());
    EXPECT_EQ(PixelsOf(r), want);
    ExpectBanded(r);
    HRegion::Intersect(r, a, b);
    want.clear();
    for (auto& p : pa)
      if (pb.count(p)) want.insert(p);
    EXPECT_EQ(PixelsOf(r), want);
    ExpectBanded(r);
    HRegion inPlace = a;
    inPlace.SubtractRegion(b);
    want.clear();
    for (auto& p : pa)
      if (!pb.count(p)) want.insert(p);
    EXPECT_EQ(PixelsOf(inPlace), want);
    ExpectBanded(inPlace);
    HRegion::Xor(r, a, b);
    want.clear();
    for (auto& p : pa)
      if (!pb.count(p)) want.insert(p);
    for (auto& p : pb)
      if (!pa.count(p)) want.insert(p);
    EXPECT_EQ(PixelsOf(r), want);
    ExpectBanded(r);
    for (int k = 0; k < 10; ++k) {
      int x = static_cast<int>(rng() % 28), y = static_cast<int>(rng() % 28);
      EXPECT_EQ(a.ContainsPoint(x, y), pa.count({x, y}) == 1);
    }
  }
}

// More rectangles than the first pool block holds: the pool grows instead
// of failing, and the nodes in use stay valid.
TEST(Region, NodePoolGrowsWhenExhausted) {
  // Rows of 1000 one-pixel stripes, shifted on alternate rows so that no two
  // bands merge: more nodes than the pool's first block. One row is built
  // stripe by stripe, the others are moved copies of it, and the rows are
  // united pairwise, so that the work stays linear in the nodes.
  const int rows = HRegionNodePool::kInitialNodes / 1000 + 8;
  HRegion row;
  for (int j = 0; j < 1000; ++j) row.UnionWith(HRect(2 * j, 0, 2 * j + 1, 1));
  std::vector<HRegion> parts;
  for (int i = 0; i < rows; ++i) {
    parts.emplace_back(row);
    parts.back().Offset(i & 1, i);
  }
  while (parts.size() > 1) {
    std::vector<HRegion> merged;
    for (size_t k = 0; k + 1 < parts.size(); k += 2) merged.push_back(parts[k].United(parts[k + 1]));
    if (parts.size() % 2) merged.push_back(std::move(parts.back()));
    parts = std::move(merged);
  }
  HRegion big = std::move(parts.front());
  EXPECT_EQ(big.GetCount(), rows * 1000);
  EXPECT_GT(HRegionNodePool::Capacity(), HRegionNodePool::kInitialNodes);
  HRegion copy = big;
  EXPECT_EQ(copy.GetCount(), big.GetCount());
  EXPECT_TRUE(copy.ContainsPoint(0, 0));
  EXPECT_FALSE(copy.ContainsPoint(1, 0));
  EXPECT_TRUE(copy.ContainsPoint(1, 1));
}

// Pictures are drawn on more than one thread (the UI, a picture being sent
// with its overlay): regions built and dropped on two threads at once keep
// their own rectangles, and every node comes back.
TEST(Region, RegionsOnTwoThreadsKeepTheirOwnNodes) {
  const int64_t before = HRegionNodePool::NodesInUse();
  auto work = [](int shift, bool* intact) {
    HRegion stripes;
    for (int j = 0; j < 40; ++j) stripes.UnionWith(HRect(2 * j + shift, 0, 2 * j + 1 + shift, 4));
    for (int round = 0; round < 4000 && *intact; ++round) {
      HRegion copy;
      copy.Assign(stripes);
      HRegion cut(HRect(shift, 0, shift + 40, 2));
      HRegion left;
      HRegion::Subtract(left, copy, cut);
      *intact = copy.GetCount() == 40 && left.GetCount() == 60 && copy.ContainsPoint(shift, 3) &&
                !copy.ContainsPoint(shift + 1, 3);
    }
  };
  bool first = true, second = true;
  std::thread other(work, 1, &second);
  work(0, &first);
  other.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(HRegionNodePool::NodesInUse(), before) << "nodes lost or given back twice";
}
