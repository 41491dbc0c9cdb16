/*
 * Pins down the edge behavior of the small containers: arrays and stacks, the linked list with its
 * cursor, the integer set, the byte cursor, the string list and the dependency graph. The cases
 * concentrate on what callers lean on without seeing it, such as ignored out-of-range indexes,
 * outputs left alone on failure, and where the cursor goes when nodes come and go. Several
 * functions write a count into the first slot of the output array, so such an array needs one slot
 * more than the limit passed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/framework/commontool/HContainers.h"
#include "zivudid/framework/commontool/HDepGraph.h"
#include "zivudid/framework/commontool/HStringList.h"

namespace {

TEST(Array, StackWithoutGrowth) {
  // Capacity 2 and a growth step of 0, so the stack can never get larger.
  HStack<int> s(2, 0);
  s.Push(1);
  s.Push(2);
  EXPECT_TRUE(s.IsFull());
  s.Push(3);  // no room and no growth: dropped, nothing overwritten
  EXPECT_EQ(s.Count(), 2);
  int top = 0;
  EXPECT_TRUE(s.Last(top));
  EXPECT_EQ(top, 2);
  s.DropLast();
  s.DropLast();
  EXPECT_TRUE(s.IsEmpty());
  top = 42;
  // On failure the output keeps its old value, here 42.
  EXPECT_FALSE(s.Last(top));
  EXPECT_EQ(top, 42);
  s.DropLast();  // on empty: stays empty
  EXPECT_EQ(s.Count(), 0);
}

TEST(Array, GrowsByItsStepAndEditsInPlace) {
  // Room for 2 and a step of 3, so the third append raises the capacity to 5.
  HArray<int> a(2, 3);
  a.Append(1);
  a.Append(2);
  a.Append(3);
  EXPECT_EQ(a.Capacity(), 5);
  a.RemoveAt(a.Count());
  a.RemoveAt(-1);
  EXPECT_EQ(a.Count(), 3);
  // An index equal to the count appends, and one beyond it is ignored. The content goes from 1 2 3
  // to 1 2 3 9, then 7 1 2 3 9, and removing index 2 leaves 7 1 3 9.
  a.InsertAt(a.Count(), 9);
  a.InsertAt(0, 7);
  a.InsertAt(9, 5);
  a.RemoveAt(2);
  std::vector<int> got;
  for (int i = 0; i < a.Count(); ++i) got.push_back(a[i]);
  EXPECT_EQ(got, (std::vector<int>{7, 1, 3, 9}));
  HVectContainer<int>& base = a;
  base.AddItem(4);
  int last = 0;
  EXPECT_TRUE(base.GetItem(last));
  EXPECT_EQ(last, 4);
}

bool IsValue(HDListNode<int>* n, void* user) { return *n->value == *static_cast<int*>(user); }

TEST(DList, CursorFollowsInsertionsAndRemovals) {
  HDList<int> l;
  EXPECT_EQ(l.CursorIndex(), -1);
  l.PushHead(3);
  EXPECT_EQ(l.CursorIndex(), 0);
  l.PushTail(4);
  l.PushTail(5);
  int five = 5;
  // A successful search also moves the cursor to the node it found.
  ASSERT_NE(l.FindForward(IsValue, &five), nullptr);
  EXPECT_EQ(l.CursorIndex(), 2);
  auto* node = l.Cursor();
  // A new head shifts the index from 2 to 3, but the cursor stays on the same node.
  l.PushHead(2);
  EXPECT_EQ(l.CursorIndex(), 3);
  EXPECT_EQ(l.Cursor(), node);
  l.RemoveHead();
  EXPECT_EQ(l.CursorIndex(), 2);
  l.RemoveTail();  // the cursor's node: moves to the new tail
  EXPECT_EQ(*l.Cursor()->value, 4);
  EXPECT_EQ(l.CursorIndex(), 1);
  // The list is now 3, 4, so index 2 is refused, and the second Next fails at the tail.
  EXPECT_TRUE(l.MoveCursor(0));
  EXPECT_FALSE(l.MoveCursor(2));
  EXPECT_TRUE(l.Next());
  EXPECT_FALSE(l.Next());
  int three = 3;
  EXPECT_EQ(l.FindBackward(IsValue, &three), l.Head());
  l.RemoveCursor();
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(*l.Head()->value, 4);

  HDList<int> one;
  one.PushTail(1);
  one.RemoveTail();
  EXPECT_EQ(one.Head(), nullptr);
  EXPECT_EQ(one.Tail(), nullptr);
  EXPECT_EQ(one.Cursor(), nullptr);
  EXPECT_EQ(one.CursorIndex(), -1);
  one.RemoveHead();  // empty: nothing happens
}

TEST(DList, IteratorAndForEach) {
  HDList<int> l;
  HDList<int>::Iterator empty(l);
  EXPECT_FALSE(empty.First());
  EXPECT_EQ(empty.Index(), -1);
  for (int v : {1, 2, 3}) l.PushTail(v);
  int sum = 0;
  l.ForEach([](HDListNode<int>* n, void* u) { *static_cast<int*>(u) += *n->value; }, &sum);
  EXPECT_EQ(sum, 6);
  HDList<int>::Iterator it(l);
  ASSERT_TRUE(it.Last());
  EXPECT_EQ(it.Index(), 2);
  EXPECT_TRUE(it.Prev());
  EXPECT_EQ(*it.Current()->value, 2);
}

TEST(IntSet, AddMergeAndCopyOut) {
  // The set works in the caller's array, which fixes its capacity at 4.
  int32_t items[4];
  HIntSet s(items, 4);
  EXPECT_TRUE(s.Add(5));
  EXPECT_TRUE(s.Add(7));
  EXPECT_FALSE(s.Add(5));
  const int32_t more[3] = {3, 5, 9};
  // Adding stops at the first value already present: 3 goes in, 5 is a duplicate, and 9 is never
  // reached.
  EXPECT_FALSE(s.AddAll(more, 3));
  EXPECT_EQ(s.Count(), 3);
  int32_t oItems[2];
  HIntSet other(oItems, 2);
  other.Add(7);
  other.Add(8);
  // The 7 found in both sets ends up behind the 3, next to the other set's 8, instead of keeping
  // its old place.
  s.Merge(other);
  int32_t out[6] = {};
  s.CopyOut(out, 5);
  EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{4, 5, 3, 7, 8}));
  EXPECT_FALSE(s.Add(1));  // full
  int32_t small[2];
  // The limit bounds the items copied, not the count, so small[0] still reports all 4 elements.
  s.CopyOut(small, 1);
  EXPECT_EQ(small[0], 4);
  EXPECT_EQ(small[1], 5);
  EXPECT_TRUE(s.Remove(3));
  EXPECT_FALSE(s.Contains(3));
}

TEST(ByteCursor, WritesAndReadsUnaligned) {
  uint8_t block[16] = {};
  HByteCursor c;
  c.Init(block, sizeof block);
  c.WriteChar('x');
  c.WriteShort(-1234);
  c.WriteInt(0x12345678);
  // The fields are packed without padding: 1 + 2 + 4 bytes.
  EXPECT_EQ(c.Position(), 7u);
  c.WriteFloat(2.5f);
  c.Seek(1);
  EXPECT_EQ(c.ReadShort(), -1234);
  EXPECT_EQ(c.ReadInt(), 0x12345678);
  EXPECT_FLOAT_EQ(c.ReadFloat(), 2.5f);
  c.Seek(0);
  EXPECT_EQ(c.ReadChar(), 'x');
}

TEST(StringList, CopiesOrderAndSorting) {
  HStringList l;
  l.Add("b");
  l.Add("B");
  l.Add("a");
  // The length is an upper bound: 0 stores an empty string, and 4 for "ab" stops at its end.
  l.AddN("xyz", 0);
  l.AddN("ab", 4);
  EXPECT_STREQ(l.GetAt(3), "");
  EXPECT_STREQ(l.GetAt(4), "ab");
  EXPECT_EQ(l.GetAt(-1), nullptr);
  EXPECT_EQ(l.GetAt(5), nullptr);
  EXPECT_FALSE(l.RemoveAt(5));
  EXPECT_TRUE(l.RemoveAt(4));
  EXPECT_TRUE(l.RemoveAt(3));
  EXPECT_TRUE(l.Contains("B"));
  EXPECT_FALSE(l.Contains("A"));
  HStringList copy(l);
  // Sorting compares character codes, so "B" comes before "a". Mode 1 sorts upward and mode 0
  // downward.
  l.Sort(1);
  EXPECT_STREQ(l.GetAt(0), "B");
  EXPECT_STREQ(l.GetAt(1), "a");
  EXPECT_STREQ(l.GetAt(2), "b");
  l.Sort(0);
  EXPECT_STREQ(l.GetAt(0), "b");
  EXPECT_STREQ(l.GetAt(2), "B");
  EXPECT_STREQ(copy.GetAt(0), "b");  // the copy keeps its own order and texts
  copy.Add(nullptr);
  EXPECT_TRUE(copy.Contains(nullptr));
  // A null entry is allowed and sorts before any text.
  copy.Sort(1);
  EXPECT_EQ(copy.GetAt(0), nullptr);
}

std::vector<int32_t> Order(HDepGraph& g, int32_t id) {
  int32_t out[16];
  // The first slot receives the number of ids, hence a limit of 15 for 16 slots.
  g.TopoOrder(id, out, 15);
  return std::vector<int32_t>(out + 1, out + 1 + out[0]);
}

TEST(DepGraph, RecomputeOrder) {
  HDepGraph g;
  g.Init(1000);
  const int a = 1, b = 2, c = 3, d = 4;
  // The first argument depends on the second. Dependents come newest first, so d precedes b, while
  // c has to wait for b.
  g.AddEdge(b, a);
  g.AddEdge(c, b);
  g.AddEdge(d, a);
  EXPECT_EQ(g.Dependents(a), (std::vector<int32_t>{d, b}));
  EXPECT_EQ(Order(g, a), (std::vector<int32_t>{d, b, c}));
  EXPECT_TRUE(Order(g, c).empty());
}

TEST(DepGraph, CyclesReleaseTheClosestPending) {
  HDepGraph g;
  g.Init(10);
  // Nodes 2 and 3 wait for each other, so after 1 neither is ready. The one closest to the start,
  // 2, is released first, and that frees 3.
  g.AddEdge(2, 1);
  g.AddEdge(3, 2);
  g.AddEdge(2, 3);
  EXPECT_EQ(Order(g, 1), (std::vector<int32_t>{2, 3}));
}

TEST(DepGraph, NodesSlotsAndDuplicates) {
  HDepGraph g;
  g.Init(10);
  // AddNode keeps repeated prerequisites, whereas AddEdge below enters the same pair only once.
  const int32_t pre[2] = {7, 7};
  g.AddNode(5, pre, 2);
  EXPECT_EQ(g.PrerequisiteCount(5), 2);
  EXPECT_EQ(g.Dependents(7), (std::vector<int32_t>{5}));
  g.AddEdge(8, 9);
  g.AddEdge(8, 9);
  EXPECT_EQ(g.PrerequisiteCount(8), 1);
  EXPECT_EQ(g.Used(), 4);
  int32_t slot = -2;
  EXPECT_FALSE(g.FindNode(42, slot));
  // A failed lookup returns the next free slot, here 4 after the nodes 5, 7, 8 and 9.
  EXPECT_EQ(slot, 4);
  g.RemoveNode(9);  // the highest slot
  EXPECT_EQ(g.Used(), 3);
  EXPECT_EQ(g.PrerequisiteCount(8), 0);
  g.RemoveNode(7);  // a lower slot stays vacant and is reused
  EXPECT_EQ(g.Used(), 3);
  EXPECT_EQ(g.PrerequisiteCount(5), 1);  // one of the two duplicate entries goes
  g.AddEdge(11, 5);
  EXPECT_TRUE(g.FindNode(11, slot));
  EXPECT_EQ(slot, 1);
  g.RemoveEdge(11, 5);
  EXPECT_TRUE(g.HasNoPrerequisites(11));
  EXPECT_TRUE(g.HasNoPrerequisites(1234));
}

TEST(DepGraph, ExportLevels) {
  HDepGraph g;
  g.Init(10);
  g.AddEdge(20, 10);
  g.AddEdge(30, 20);
  std::vector<HGraphViewNode> recs;
  g.ExportGraphView(recs);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].values[0], 10);
  EXPECT_EQ(recs[0].values[2], 0);
  EXPECT_EQ(recs[1].values[0], 20);
  // A level is the distance from a node without prerequisites: 10 is at 0, 20 at 1 and 30 at 2.
  // Values 1 and 3 hold the number of prerequisites and the first of them, values 109 and 110 the
  // same for dependents.
  EXPECT_EQ(recs[1].values[2], 1);
  EXPECT_EQ(recs[1].values[1], 1);
  EXPECT_EQ(recs[1].values[3], 10);
  EXPECT_EQ(recs[1].values[109], 1);
  EXPECT_EQ(recs[1].values[110], 30);
  EXPECT_EQ(recs[2].values[2], 2);
}

TEST(DepGraph, FullGraphAndSelfEdges) {
  HDepGraph g;
  g.Init(3);
  g.AddEdge(1, 2);
  g.AddEdge(3, 4);  // no room for 4 at most: nothing is written out of bounds
  // Self edges are not merged like other repeated pairs, so both raise the count beyond the edge
  // to 2.
  g.AddEdge(1, 1);
  g.AddEdge(1, 1);
  EXPECT_GE(g.PrerequisiteCount(1), 3);
  (void)Order(g, 1);
  (void)Order(g, 2);
}

}  // namespace

// The controllers' lists hold pointers they do not own, under the names
// AddHead/AddTail/FindFirst/FindLast.
TEST(DList, AControllerListKeepsItsCurrentNodeAsHeadAndTailChange) {
  int a = 1, b = 2, c = 3;
  HDList<int*> list;
  for (int* p : {&a, &b, &c}) list.AddTail(HDList<int*>::MakeNode(p));
  EXPECT_EQ(list.CursorIndex(), 0);  // the first insertion is current
  // This removes the current node, so the cursor passes to the new head.
  list.RemoveHead();
  EXPECT_EQ(*list.Head()->value, &b);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Cursor(), list.Head());
  EXPECT_EQ(list.CursorIndex(), 0);
  list.AddHead(HDList<int*>::MakeNode(&a));
  EXPECT_EQ(list.CursorIndex(), 1);  // the current node moved one place down
  // Compares addresses, not the integers behind them.
  auto isFirst = [](HDListNode<int*>* n, void* user) { return *n->value == static_cast<int*>(user); };
  EXPECT_EQ(list.FindLast(isFirst, &a), list.Head());
  EXPECT_EQ(list.CursorIndex(), 0);
  EXPECT_EQ(list.FindFirst(isFirst, &c), list.Tail());
  EXPECT_EQ(list.CursorIndex(), 2);
  int missing = 9;
  // A failed search leaves the cursor where it was.
  EXPECT_EQ(list.FindLast(isFirst, &missing), nullptr);
  EXPECT_EQ(list.CursorIndex(), 2);
  EXPECT_EQ(a + b + c, 6);  // the list never owned what it pointed to
}
