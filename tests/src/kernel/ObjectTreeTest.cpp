/*
 * Checks the object tree and the id tables behind it: sibling order, child walks, tree iterators
 * and the lookup of objects by id. Children form a ring in order of creation, and the tests read
 * that order back as names or pointers. Several tests delete or add children from inside a walk or
 * a destructor, where a stale pointer would be used. The id tests cover fixed ids, which belong to
 * their first holder, and dynamic ids, which are handed out again after their object has gone.
 */
#include "KernelFixture.h"

namespace {

// Lists the children's names in walk order. The callback captures nothing and receives the
// vector's address in its user word. The cast requires that each child of the parent is a
// Recorder.
std::vector<std::string> Names(HObject* parent, bool forward) {
  std::vector<std::string> out;
  auto fn = [](HObject* c, intptr_t user) {
    reinterpret_cast<std::vector<std::string>*>(user)->push_back(static_cast<Recorder*>(c)->Name());
  };
  // ForEachChild2 runs from the first child to the last, ForEachChild from the last to the first.
  if (forward) parent->ForEachChild2(fn, reinterpret_cast<intptr_t>(&out));
  else parent->ForEachChild(fn, reinterpret_cast<intptr_t>(&out));
  return out;
}

using ObjectTree = KernelTest;

TEST_F(ObjectTree, RingOrderSiblingsAndBothWalkDirections) {
  HObject root(nullptr, 1);
  auto* a = new Recorder(&root, 0, "A", &log);
  auto* b = new Recorder(&root, 0, "B", &log);
  auto* c = new Recorder(&root, 0, "C", &log);
  // The ring closes on itself: the first child's previous sibling is the last child, and the last
  // child's next one is the first.
  EXPECT_EQ(a->PrevSibling(), c);
  EXPECT_EQ(c->NextSibling(), a);
  EXPECT_EQ(root.GetLastChild(), c);
  EXPECT_TRUE(a->IsFirstChild());
  EXPECT_TRUE(c->IsLastChild());
  EXPECT_FALSE(b->IsOnlyChild());
  EXPECT_EQ(Names(&root, false), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(Names(&root, true), (std::vector<std::string>{"A", "B", "C"}));

  c->MoveToFront();
  EXPECT_EQ(Names(&root, true), (std::vector<std::string>{"C", "A", "B"}));
  c->MoveToBack();
  EXPECT_EQ(Names(&root, true), (std::vector<std::string>{"A", "B", "C"}));
  a->MoveToBack();
  EXPECT_EQ(root.GetFirstChild(), b);
}

TEST_F(ObjectTree, WalksSurviveChildrenLeavingAndJoining) {
  HObject root(nullptr, 1);
  auto* a = new Recorder(&root, 0, "A", &log);
  auto* b = new Recorder(&root, 0, "B", &log);
  auto* c = new Recorder(&root, 0, "C", &log);
  // The callback gets one user word, so all it needs travels in this struct by address.
  struct Ctx {
    HObject* root;
    Recorder* b;
    std::vector<std::string> seen;
    MailLog* log;
  } ctx{&root, b, {}, &log};
  // Deleting B while the walk stands on C: the walk goes on with A.
  root.ForEachChild(
      [](HObject* child, intptr_t user) {
        auto* x = reinterpret_cast<Ctx*>(user);
        x->seen.push_back(static_cast<Recorder*>(child)->Name());
        // True on the first visit only, when the walk stands on C and B would come next. The walk
        // must not hold on to B across the callback.
        if (x->seen.size() == 1) {
          delete x->b;
          new Recorder(x->root, 0, "D", x->log);  // appended: visited last
        }
      },
      reinterpret_cast<intptr_t>(&ctx));
  EXPECT_EQ(ctx.seen, (std::vector<std::string>{"C", "A", "D"}));
  EXPECT_EQ(Names(&root, true), (std::vector<std::string>{"A", "C", "D"}));

  // A child deleting itself during the forward walk.
  ctx.seen.clear();
  // The name is read before the delete. The walk, for its part, must not touch the child after the
  // callback returns, so it needs its next step beforehand.
  root.ForEachChild2(
      [](HObject* child, intptr_t user) {
        auto* x = reinterpret_cast<Ctx*>(user);
        x->seen.push_back(static_cast<Recorder*>(child)->Name());
        delete child;
      },
      reinterpret_cast<intptr_t>(&ctx));
  EXPECT_EQ(ctx.seen, (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(root.GetFirstChild(), nullptr);
  (void)a;
  (void)c;
}

// A child whose destructor takes its sibling with it.
class Taker : public HObject {
 public:
  // The victim is passed as the address of a pointer, so whoever deletes it can clear that pointer
  // for all who share it.
  Taker(HObject* parent, HObject** victim, int* deaths) : HObject(parent, 0), m_victim(victim), m_deaths(deaths) {}
  ~Taker() override {
    ++*m_deaths;
    if (*m_victim) {
      // The pointer is copied and cleared before the delete, so no destructor that runs as a
      // result finds the same victim again.
      HObject* v = *m_victim;
      *m_victim = nullptr;
      delete v;
    }
  }

 private:
  HObject** m_victim;
  int* m_deaths;
};

TEST_F(ObjectTree, DeleteChildrenCopesWithDestructorsThatDeleteSiblings) {
  int deaths = 0;
  // Both pointers and the counter live outside the block because the children's destructors still
  // use them while the root is being destroyed.
  HObject* none = nullptr;
  HObject* victim = nullptr;
  {
    HObject root(nullptr, 1);
    auto* first = new Taker(&root, &none, &deaths);
    victim = first;
    new Taker(&root, &none, &deaths);
    new Taker(&root, &victim, &deaths);  // last: deleted first, deletes the first child
    root.DeleteChildren();
    EXPECT_EQ(root.GetFirstChild(), nullptr);
  }
  // Three objects, three deaths: the first child is deleted by its sibling and must not be deleted
  // a second time by DeleteChildren.
  EXPECT_EQ(deaths, 3);
}

TEST_F(ObjectTree, PreOrderAndReverseWalks) {
  // The tree is root with A (A1, A2) and B; B holds B1, B1 holds B11, and B11 holds B111 and B112.
  HObject root(nullptr, 1);
  auto* a = new Recorder(&root, 0, "A", &log);
  auto* a1 = new Recorder(a, 0, "A1", &log);
  new Recorder(a, 0, "A2", &log);
  auto* b = new Recorder(&root, 0, "B", &log);
  auto* b1 = new Recorder(b, 0, "B1", &log);
  auto* b11 = new Recorder(b1, 0, "B11", &log);
  new Recorder(b11, 0, "B111", &log);
  new Recorder(b11, 0, "B112", &log);

  std::vector<std::string> pre;
  for (auto it = TreeBegin(a); it != TreeEnd(a); ++it) pre.push_back(static_cast<Recorder*>(*it)->Name());
  EXPECT_EQ(pre, (std::vector<std::string>{"A", "A1", "A2"}));

  // The subtree at the very end of the tree stops at its own end.
  pre.clear();
  for (auto it = TreeBegin(b11); it != TreeEnd(b11); ++it) pre.push_back(static_cast<Recorder*>(*it)->Name());
  EXPECT_EQ(pre, (std::vector<std::string>{"B11", "B111", "B112"}));

  EXPECT_EQ(TreeBegin(&root), TreeEnd(&root));  // the root's own walk is empty

  std::vector<std::string> rev;
  // Starts at the deepest last descendant and ends with B itself, the exact reverse of the
  // pre-order B, B1, B11, B111, B112.
  for (auto it = ReverseTreeBegin(b); it != ReverseTreeEnd(b); ++it)
    rev.push_back(static_cast<Recorder*>(*it)->Name());
  EXPECT_EQ(rev, (std::vector<std::string>{"B112", "B111", "B11", "B1", "B"}));

  std::vector<HObject*> kids;
  // The child iterators stay on one level: the grandchildren under B do not appear in the root's
  // list.
  for (auto it = ChildrenBegin(a); it != ChildrenEnd(a); ++it) kids.push_back(*it);
  EXPECT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[0], a1);
  kids.clear();
  for (auto it = ReverseChildrenBegin(&root); it != ReverseChildrenEnd(&root); ++it) kids.push_back(*it);
  EXPECT_EQ(kids, (std::vector<HObject*>{b, a}));

  // Follows pre-order: an earlier sibling's subtree precedes a later one's, an ancestor precedes
  // its descendants, and an object does not precede itself.
  EXPECT_TRUE(PrecedesInTree(a, b, &root));
  EXPECT_FALSE(PrecedesInTree(b, a, &root));
  EXPECT_TRUE(PrecedesInTree(b, b11, &root));
  EXPECT_FALSE(PrecedesInTree(b11, b, &root));
  EXPECT_TRUE(PrecedesInTree(a1, b11, &root));
  EXPECT_FALSE(PrecedesInTree(a, a, &root));
}

TEST_F(ObjectTree, AskChildrenStopsAtTheFirstRefusal) {
  struct Asker : HObject {
    Asker(HObject* p, bool answer, int* asked) : HObject(p, 0), answer(answer), asked(asked) {}
    // Overriding the method makes each child a leaf that counts the question and gives a fixed
    // answer.
    bool AskChildren() override {
      ++*asked;
      return answer;
    }
    bool answer;
    int* asked;
  };
  int asked = 0;
  HObject root(nullptr, 1);
  // Without children there is nobody to refuse, so the answer is true.
  EXPECT_TRUE(root.AskChildren());
  new Asker(&root, true, &asked);
  new Asker(&root, false, &asked);
  new Asker(&root, true, &asked);
  EXPECT_FALSE(root.AskChildren());
  EXPECT_EQ(asked, 2);  // last, then the refusing middle one; the first is not asked
}

using ObjectIds = KernelTest;

TEST_F(ObjectIds, FixedIdsFirstHolderWinsAndKeepsItsEntry) {
  auto* first = new HObject(nullptr, 20);
  // The second object is still created, but the lookup goes on returning the first holder.
  auto* second = new HObject(nullptr, 20);
  EXPECT_EQ(FindObjectById(20), first);
  // The refused object's end must not clear the holder's entry.
  delete second;
  EXPECT_EQ(FindObjectById(20), first);
  delete first;
  EXPECT_EQ(FindObjectById(20), nullptr);
  EXPECT_EQ(FindObjectById(0), nullptr);
  EXPECT_EQ(FindObjectById(-5), nullptr);

  HObject movable(nullptr, 30);
  // Changing the id must clear the old entry as well as fill the new one, or 30 would still lead
  // to this object.
  EXPECT_TRUE(movable.SetObjectId(31));
  EXPECT_EQ(FindObjectById(30), nullptr);
  EXPECT_EQ(FindObjectById(31), &movable);
  EXPECT_TRUE(HObjectIdTable::Register(9000, &movable));  // outside the table: accepted, not stored
  EXPECT_EQ(HObjectIdTable::Find(9000), nullptr);
}

TEST_F(ObjectIds, DynamicIdsAreReusedLastInFirstOut) {
  auto make = [] {
    // AutoId only allocates the number. The separate registration makes the object findable and
    // lets its id return when it is deleted.
    auto* o = new HObject(nullptr, HObject::AutoId{});
    RegisterDynamicObject(o->GetObjectId(), o);
    return o;
  };
  HObject* a = make();
  HObject* b = make();
  HObject* c = make();
  // These exact values need an allocator that has handed out nothing before this test begins.
  EXPECT_EQ(a->GetObjectId(), 0x9001);
  EXPECT_EQ(b->GetObjectId(), 0x9002);
  EXPECT_EQ(c->GetObjectId(), 0x9003);
  EXPECT_EQ(FindObjectById(0x9002), b);
  delete b;
  delete c;
  // B was deleted before C, so 0x9003 lies on top of the returned ids and comes out first, then
  // 0x9002. With none left, numbering goes on at 0x9004.
  EXPECT_EQ(AllocateDynamicObjectId(), 0x9003);
  EXPECT_EQ(AllocateDynamicObjectId(), 0x9002);
  EXPECT_EQ(AllocateDynamicObjectId(), 0x9004);

  // Never entered in the map: not findable, and its id is not given back.
  auto* unmapped = new HObject(nullptr, HObject::AutoId{});
  EXPECT_EQ(unmapped->GetObjectId(), 0x9005);
  EXPECT_EQ(FindObjectById(0x9005), nullptr);
  delete unmapped;
  // 0x9005 was not returned by the object deleted above, so the next number is a new one.
  EXPECT_EQ(AllocateDynamicObjectId(), 0x9006);
  delete a;
}

}  // namespace
