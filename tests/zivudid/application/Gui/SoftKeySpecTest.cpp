/*
 * These tests pin down how soft-key specs are copied and who owns them. One clones a package
 * holding five kinds of spec and compares class and fields, one walks the package up to its size
 * limit, and one counts live specs while packages and requests are copied and destroyed. The specs
 * are handed over as raw pointers from new, and the package deletes them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/framework/arch/HParamToStr.h"

namespace {

// Counts the specs alive, so that ownership shows.
int g_alive = 0;
// The copy constructor has to count too: an implicit one would leave the total alone while the
// destructor still lowers it, so the balance would drop below zero.
class CountedSpec : public HMultiButtonSpec {
 public:
  explicit CountedSpec(int32_t id) : HMultiButtonSpec(id) { ++g_alive; }
  CountedSpec(const CountedSpec& o) : HMultiButtonSpec(o) { ++g_alive; }
  ~CountedSpec() override { --g_alive; }
  CountedSpec* Clone() const override { return new CountedSpec(*this); }
};

}  // namespace

TEST(SoftKeySpec, ClonesKeepTheirClassAndEveryField) {
  // Specs are checked for the converter's address, so two distinct objects reveal a clone that
  // mixes up the two converter fields.
  static const HIntToStr first;
  static const HPercentToStr second;
  HMultiButtonPackageSpec package;
  package.AddButton(new HMultiButtonSpec(SOFTKEY_NO_FUNCTION));
  package.AddButton(new HCmdMultiButtonSpec(7));
  package.AddButton(new HFuncMultiButtonSpec("zoom", 8));
  package.AddButton(new HParamMultiButtonSpec(9, &first, true, 700));
  auto* sw = new HSwitchParamMultiButtonSpec(10, &first, false, -20);
  sw->switchConverter = &second;  // the second copy is the one the key is made from
  package.AddButton(sw);

  std::unique_ptr<HMultiButtonPackageSpec> copy(package.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->id, SOFTKEY_NO_FUNCTION);
  ASSERT_EQ(copy->GetButtonCount(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_NE(copy->GetButton(i), package.GetButton(i)) << i;
    // Through references to a polymorphic class typeid yields the dynamic type, so a clone cut
    // down to its base class fails here.
    const HMultiButtonSpec& made = *copy->GetButton(i);
    const HMultiButtonSpec& source = *package.GetButton(i);
    EXPECT_EQ(typeid(made), typeid(source)) << i;
    EXPECT_EQ(copy->GetButton(i)->id, package.GetButton(i)->id) << i;
  }
  // The casts below rely on the order in which the specs were added.
  EXPECT_EQ(static_cast<HFuncMultiButtonSpec*>(copy->GetButton(2))->bitmapName, "zoom");
  auto* p = static_cast<HParamMultiButtonSpec*>(copy->GetButton(3));
  EXPECT_EQ(p->converter, &first);
  EXPECT_TRUE(p->hasRange);
  EXPECT_EQ(p->receiverId, 700);
  auto* s = static_cast<HSwitchParamMultiButtonSpec*>(copy->GetButton(4));
  EXPECT_EQ(s->converter, &first);
  EXPECT_EQ(s->switchConverter, &second);
  EXPECT_EQ(s->switchReceiverId, -20);
  // Neither a package nor the root makes a key or a copy of its own.
  EXPECT_EQ(package.CreateButton(), nullptr);
  EXPECT_EQ(HAbstractMultiButtonSpec().Clone(), nullptr);
  std::unique_ptr<HMultiButtonPackageSpec> empty(HMultiButtonPackageSpec().Clone());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetButtonCount(), 0);
  EXPECT_EQ(empty->id, SOFTKEY_NO_FUNCTION);
}

TEST(SoftKeySpec, GetButtonStopsAtTheCountAndAtTheLimit) {
  HMultiButtonPackageSpec package;
  // Each id equals its index, so the last valid index, 98, must return id 98.
  for (int32_t i = 0; i < 99; ++i) package.AddButton(new HCmdMultiButtonSpec(i));
  package.AddButton(nullptr);  // ignored
  EXPECT_EQ(package.GetButtonCount(), 99);
  EXPECT_EQ(package.GetButton(98)->id, 98);
  EXPECT_EQ(package.GetButton(99), nullptr);
  EXPECT_EQ(package.GetButton(-1), nullptr);
  std::unique_ptr<HMultiButtonPackageSpec> copy(package.Clone());
  EXPECT_NE(copy, nullptr);
  // From 100 specs on the package hands out none and cannot be copied.
  package.AddButton(new HCmdMultiButtonSpec(99));
  EXPECT_EQ(package.GetButton(0), nullptr);
  EXPECT_EQ(package.Clone(), nullptr);
}

TEST(SoftKeySpec, PackagesAndRequestsOwnTheirOwnCopies) {
  g_alive = 0;
  {
    auto package = std::make_unique<HMultiButtonPackageSpec>();
    package->AddButton(new CountedSpec(1));
    package->AddButton(new CountedSpec(2));
    MultiButtonResUserInfo request;
    request.package = package->Clone();
    // Two originals plus two copies held by the request.
    EXPECT_EQ(g_alive, 4);
    std::unique_ptr<ResUserInfo> claim(request.Clone());
    // Cloning the request copies its package in depth, adding two more; a shared pointer would
    // leave the count at 4.
    EXPECT_EQ(g_alive, 6);
    // The screen's package goes; the copies stay whole.
    package.reset();
    EXPECT_EQ(g_alive, 4);
    auto* held = static_cast<HMultiButtonPackageSpec*>(static_cast<MultiButtonResUserInfo*>(claim.get())->package);
    EXPECT_EQ(held->GetButton(1)->id, 2);
  }
  // Leaving the block destroys the claim and then the request, two specs each, taking the count
  // from 4 to 0.
  EXPECT_EQ(g_alive, 0);
}
