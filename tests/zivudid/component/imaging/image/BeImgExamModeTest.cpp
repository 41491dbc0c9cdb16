// The exam mode the images are shown under: it takes the front end's exam
// mode and a stored image's, answers its number, its maps' key and its
// name, and announces each change once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"

namespace {

// Subscribes itself on construction and keeps the data of each mail without looking at its id, so
// a growing heard is the count of announcements.
class ChangeListener : public HObject {
 public:
  ChangeListener() : HObject(nullptr, AutoId{}) {
    SubscribeMail(HBeImgExamMode::kChangeId, HBeImgExamMode::kObjectId);
  }
  void OnMail(HMessage& record) override { heard.push_back(record.data); }
  std::vector<intptr_t> heard;
};

HExamModeRecord Record(int32_t mode, intptr_t key, const std::string& name) {
  HExamModeRecord r{mode, key, {}};
  r.SetName(name);
  return r;
}

TEST(BeImgExamMode, TakesTheFrontEndsAndStoredImagesExamModesAndAnnouncesEachChangeOnce) {
  HBeImgExamMode exam(nullptr);
  ChangeListener listener;
  HObject sender(nullptr, HObject::AutoId{});
  auto mode = [&] { return sender.SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kMailId, 9, 0); };
  auto key = [&] { return sender.SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kKeyMail, 0, 0); };
  // The answer goes straight into a std::string, so it has to be a real, terminated string even
  // before any exam mode is named.
  auto name = [&] {
    return std::string(
        reinterpret_cast<const char*>(sender.SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kNameMail, 9, 0)));
  };
  EXPECT_EQ(mode(), -1) << "none until one is named";
  EXPECT_EQ(name(), "");

  // With all 32 characters used, the terminator the reader needs has to come after the last of
  // them.
  const std::string full(32, 'N');
  enum Via { kFrontEnd, kStored, kNothing };
  // The steps share one exam object, so each expects what the step before left behind and their
  // order matters. Mode 50 is refused and leaves 7, 5 and "Vascular 2" standing, while 49 is still
  // taken.
  const struct {
    const char* what;
    Via via;
    HExamModeRecord record;
    intptr_t mode, key;
    std::string name;
    bool announced;
  } steps[] = {
      {"the front end names one", kFrontEnd, Record(3, 11, "Abdomen"), 3, 11, "Abdomen", true},
      {"the same again", kFrontEnd, Record(3, 11, "Abdomen"), 3, 11, "Abdomen", false},
      {"a stored image's", kStored, Record(7, 2, "Vascular"), 7, 2, "Vascular", true},
      {"another probe's pattern, same exam mode", kFrontEnd, Record(7, 5, "Vascular"), 7, 5, "Vascular", true},
      {"only the name", kStored, Record(7, 5, "Vascular 2"), 7, 5, "Vascular 2", true},
      {"an exam mode past the limit", kStored, Record(50, 9, "Bad"), 7, 5, "Vascular 2", false},
      {"a negative exam mode", kFrontEnd, Record(-1, 9, "Bad"), 7, 5, "Vascular 2", false},
      {"no record", kNothing, {}, 7, 5, "Vascular 2", false},
      {"a name of all 32 bytes", kStored, Record(49, 1, full), 49, 1, full, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const size_t before = listener.heard.size();
    const auto data = reinterpret_cast<intptr_t>(&s.record);
    // The front end's record is published and a stored image's is sent to the object itself;
    // kNothing takes the second way with 0 for the pointer, which must change nothing.
    if (s.via == kFrontEnd)
      sender.PublishMail(HBeImgExamMode::kFrontEndChanged, 65, data);
    else
      sender.SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kSetRecordMail, 4, s.via == kStored ? data : 0);
    EXPECT_EQ(mode(), s.mode);
    EXPECT_EQ(key(), s.key);
    EXPECT_EQ(name(), s.name);
    // An assertion that ends the test, because back() below must not read an empty vector when the
    // announcement is missing.
    ASSERT_EQ(listener.heard.size(), before + (s.announced ? 1 : 0));
    if (s.announced) {
      EXPECT_EQ(listener.heard.back(), s.mode) << "the change carries the exam mode";
    }
  }
}

}  // namespace
