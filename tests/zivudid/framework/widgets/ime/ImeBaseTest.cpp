#include <gtest/gtest.h>

#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/ime/HImeManager.h"

namespace {
// An input method with a bar to close, to see mail 8 reach it.
class ClosingIme : public HDumbIme {
 public:
  using HDumbIme::HDumbIme;
  bool Close() override { return ++closed == 1; }
  int closed = 0;
};

// A later subscriber of mail 8 that sees what the input method left.
class Later : public HObject {
 public:
  Later() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(8, ANY_SENDER); }
  ~Later() override { UnsubscribeMail(8, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == 8) ++seen;
  }
  int seen = 0;
};
}  // namespace

TEST(ImeBase, PassThroughSwallowsOnlyLeftAltKeys) {
  HObject parent(nullptr, HObject::AutoId{});
  HDumbIme ime(&parent);
  const struct {
    uint16_t param;
    int32_t result;
  } cases[] = {{'a', 0}, {0x0100 | 'A', 0}, {0x0400 | 'c', 0}, {0x1000 | 'A', 1}, {0x1200 | 'F', 1}, {13, 0}};
  for (const auto& c : cases) {
    HMessage key{};
    key.param = c.param;
    EXPECT_EQ(ime.ProcessKey(key), c.result) << std::hex << c.param;
  }
  EXPECT_EQ(ime.GetType(), 0);
  EXPECT_EQ(ime.GetReplaceCount(), 0);
  EXPECT_EQ(ime.GetResult(), nullptr);
  EXPECT_FALSE(ime.Close());
}

TEST(ImeBase, MailEightClosesAndStopsLaterSubscribersOnlyWhenABarClosed) {
  HObject parent(nullptr, HObject::AutoId{});
  Later later;  // subscribed first, so served after the input method
  auto* ime = new ClosingIme(&parent);
  ime->Open();
  ime->Open();  // listens once
  parent.PublishMail(8, 0, 0);
  EXPECT_EQ(ime->closed, 1);
  EXPECT_EQ(later.seen, 0);
  parent.PublishMail(8, 0, 0);
  EXPECT_EQ(ime->closed, 2);
  EXPECT_EQ(later.seen, 1);
  delete ime;
  parent.PublishMail(8, 0, 0);  // no longer listening
  EXPECT_EQ(later.seen, 2);
}
