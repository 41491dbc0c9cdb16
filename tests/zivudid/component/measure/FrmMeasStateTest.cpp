// The measurement state read back from an image file gives back everything
// it owns, in the order it was built, and an entry's release keeps its
// trailing value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/component/measure/HFrmMeasState.h"

namespace {

// Notes its name in a shared log when it is deleted; it stands for a
// ruler's shape as well as for a loose object.
class Noted : public HFrmSavedObject, public HShapePersistObject {
 public:
  Noted(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~Noted() override { m_log.push_back(m_name); }
  bool WriteTo(HElement*, int32_t) const override { return true; }
  bool ReadFrom(HElement*, int32_t) override { return true; }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

HFrmControllerEntry Entry(std::vector<std::string>& log, const std::string& name, int32_t objects) {
  HFrmControllerEntry e;
  e.values = {1, 2, 3, 4, 5};
  e.last = 9;
  for (int32_t i = 0; i < objects; ++i) e.objects[i] = std::make_unique<Noted>(log, name + std::to_string(i));
  return e;
}

TEST(FrmMeasState, AnEntryGivesBackItsObjectsAndOnlyClearOrResetLastDropsTheTrailingValue) {
  std::vector<std::string> log;
  HFrmControllerEntry e = Entry(log, "e", 8);
  e.Release();
  EXPECT_EQ(log.size(), 8u);
  for (const auto& o : e.objects) EXPECT_EQ(o, nullptr);
  EXPECT_EQ(e.values, (std::array<int32_t, 5>{}));
  EXPECT_EQ(e.last, 9);
  e.ResetLast();
  EXPECT_EQ(e.last, 0);

  HFrmControllerEntry f = Entry(log, "f", 2);
  f.Clear();
  EXPECT_EQ(log.size(), 10u);
  EXPECT_EQ(f.last, 0);
  EXPECT_EQ(f.values, (std::array<int32_t, 5>{}));
}

TEST(FrmMeasState, ReleaseEmptiesEveryListControllersEntriesFirstThenTheLooseObjects) {
  std::vector<std::string> log;
  HFrmMeasState s;
  for (const char* name : {"a", "b"}) {
    HFrmControllerData c;
    c.entries.push_back(Entry(log, name, 2));
    s.controllers.push_back(std::move(c));
  }
  s.objects.push_back(std::make_unique<Noted>(log, "loose"));
  s.resultLists.resize(2);
  s.resultLists[0].items.resize(3);
  s.current.items.resize(1);
  s.Release();
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "b0", "b1", "loose"}));
  EXPECT_TRUE(s.controllers.empty());
  EXPECT_TRUE(s.resultLists.empty());
  EXPECT_TRUE(s.objects.empty());
  EXPECT_TRUE(s.current.items.empty());
  s.Release();  // a second release finds nothing
  EXPECT_EQ(log.size(), 5u);
}

}  // namespace
