#pragma once
// A display-mode context under a stand-in imaging root, with recorders for
// every object it mails and a subscriber of what it publishes: all of it,
// and the calls on images and cine, lands in one ordered trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

using Trace = std::vector<std::string>;

inline bool Contains(const Trace& trace, const std::string& line) {
  return std::find(trace.begin(), trace.end(), line) != trace.end();
}
// The line's place in the trace; the trace's size when it is not there.
inline size_t Position(const Trace& trace, const std::string& line) {
  return static_cast<size_t>(std::find(trace.begin(), trace.end(), line) - trace.begin());
}

// Answers the frozen and unfreezing queries of the context as told.
class FakeImagingRoot : public HObject {
 public:
  explicit FakeImagingRoot(Trace& trace) : HObject(nullptr, 3761), m_trace(trace) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 24973) r.result = frozen;
    else if (r.mailId == 25087) r.result = unfreezing;
    else m_trace.push_back("mail 3761 " + std::to_string(r.mailId) + " d" + std::to_string(r.data));
  }
  // The lists of items a volume mode locks: each list holds one item, the
  // list's own code.
  void OnChildNotify(HChildMessage& r) override {
    // The image list's lock and release.
    if (r.mailId == 4042) {
      m_trace.push_back("notify 4042 d" + std::to_string(r.data));
      return;
    }
    // An image's new values, by the image.
    if (r.mailId == 4120) {
      const auto* image = reinterpret_cast<const HModeImage*>(r.data);
      m_trace.push_back("notify 4120 " + (image ? image->GetName() : std::string("none")));
      return;
    }
    static constexpr int32_t kLists[] = {4106, 4107, 4108, 4109, 4110, 4111, 4050, 4052};
    const auto* at = std::find(std::begin(kLists), std::end(kLists), r.mailId);
    if (at == std::end(kLists)) return HObject::OnChildNotify(r);
    *reinterpret_cast<HFuncItemList*>(r.data) = {at, 1};
    r.result = 1;
  }
  int32_t frozen = 0;
  int32_t unfreezing = 0;

 private:
  Trace& m_trace;
};

// Stands in for a receiver of the context; the colour mode answers its
// record query with the values given.
class MailSink : public HObject {
 public:
  MailSink(int32_t id, Trace& trace) : HObject(nullptr, id), m_trace(trace) {}
  void OnMail(HMessage& r) override {
    m_trace.push_back("mail " + std::to_string(GetObjectId()) + " " + std::to_string(r.mailId) + " p" +
                      std::to_string(r.param) + " d" + (r.mailId == 24440 ? "rec" : Data(r)));
    if (r.mailId == 24440 && r.data) {
      auto* v = reinterpret_cast<int32_t*>(r.data);
      if (r.param == 9)
        for (int i = 0; i < 4; ++i) v[i] = colour[i];
      else
        for (int i = 0; i < 4; ++i) colour[i] = v[i];
    }
  }
  int32_t colour[4] = {};

 private:
  // A function-item mask is shown by its items and an owner by its kind,
  // not by their addresses.
  static std::string Data(const HMessage& r) {
    if (r.mailId == UI_MAIL_POP_MASK) return "owner";
    if (r.mailId != UI_MAIL_PUSH_MASK || !r.data) return std::to_string(r.data);
    const auto* mask = reinterpret_cast<const HMaskFuncReqParam*>(r.data);
    std::string items = "mask";
    for (int32_t i = 0; i < mask->count; ++i) items += " " + std::to_string(mask->ids[i]);
    return items;
  }
  Trace& m_trace;
};

class PublishSink : public HObject {
 public:
  explicit PublishSink(Trace& trace) : HObject(nullptr, HObject::AutoId{}), m_trace(trace) {
    for (int32_t mail : {2314, 2313, 2265, 2243, 2003, 2444, 2317, 2318}) SubscribeMail(mail, 3803);
  }
  void OnMail(HMessage& r) override {
    std::string line = "publish " + std::to_string(r.mailId) + " p" + std::to_string(r.param);
    if (r.mailId == 2313 && r.data) {
      const auto* info = reinterpret_cast<const HDispModeInfo*>(r.data);
      line += " mode=" + std::to_string(info->modeId) + " frozen=" + std::to_string(info->frozen);
    } else if (r.mailId == 2265 && r.data) {
      const auto* w = reinterpret_cast<const int32_t*>(r.data);
      line += " layout";
      // The two-pair formats fill every slot; the contrast pairs name the
      // tissue picture's side after the ECG strip.
      const int count = w[0] == 16 ? HDispFormatInfo::kSlots : w[0] == 12 || w[0] == 19 ? 8 : 6;
      for (int i = 0; i < count; ++i) line += " " + std::to_string(w[i]);
    } else if (r.mailId == 2243) {
      line += " d" + std::to_string(r.data);
    }
    m_trace.push_back(line);
  }

 private:
  Trace& m_trace;
};

class ImagingRecorder : public HModeImagingControl {
 public:
  explicit ImagingRecorder(Trace& trace) : m_trace(trace) {}
  void Pause() override { m_trace.push_back("imaging pause"); }
  void Resume() override { m_trace.push_back("imaging resume"); }

 private:
  Trace& m_trace;
};

// Function items in the catalogue, of the kind a display's mask acts on.
inline void AddMaskableItems(std::initializer_list<int32_t> ids) {
  for (int32_t id : ids) {
    HFuncItem item;
    item.id = id;
    item.kind = 6;
    GetFuncItemCatalog().AddItem(item);
  }
}

// What the engine would have recorded into a partition by now: the cine
// behind it gets it as the frozen count of its family's channel.
inline void RecordFrames(HModeCinePartition* part, int32_t frames) {
  part->SetRecordedFrames(frames);
  HCinePartition* bound = part->GetBound();
  if (!bound) return;
  const int32_t kind = bound->GetKindCode();
  HCineFamily family = HCineFamily::Bc;
  if (kind >= HCineKind::kEcg0 && kind < HCineKind::kM0) family = HCineFamily::Ecg;
  else if (kind == HCineKind::kM0 || kind == HCineKind::kM1) family = HCineFamily::M;
  else if (kind == HCineKind::kPw) family = HCineFamily::Pw;
  else if (kind == HCineKind::kCw) family = HCineFamily::Cw;
  else if (kind >= HCineKind::kAm0 && kind < HCineKind::kVolume) family = HCineFamily::Am;
  else if (kind == HCineKind::kVolume) family = HCineFamily::Volume;
  HCineInterface::GetInstance().SetFrozenRange(family, bound->GetIndex(), HFrozenRange{frames, 1, frames, {}});
}

class DispModeTest : public ::testing::Test {
 protected:
  DispModeTest() : root(trace), imaging(trace) {
    HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    for (auto [key, value] : {std::pair<const char*, int32_t>{"SingleBWinStartX", 160}, {"SingleBWinStartY", 60},
                              {"SingleBWinWidth", 640}, {"SingleBWinHeight", 480}, {"SingleBEcgWinStartX", 160},
                              {"SingleBEcgWinStartY", 470}, {"SingleBEcgWinWidth", 640}, {"SingleBEcgWinHeight", 70}})
      layout.SetValue(key, value);
    for (int32_t id : {3783, 3734, 3668, 3630, 3696, 3851})
      sinks[id] = std::make_unique<MailSink>(id, trace);
    context = new HDispModeContext(&root);
    context->SetImagingControl(&imaging);
    res = context->GetRes();
    res->SetTrace([this](const std::string& line) { trace.push_back(line); });
    GetImgParaBackup().Clear();
  }
  ~DispModeTest() override {
    delete context;
    HCineInterface::GetInstance().Reset();
    HLayoutInfoFile::Instance().Clear();
    GetImgParaBackup().Clear();
  }

  // Start in live B1 as the imaging root does at start-up.
  void StartLive() {
    root.frozen = 0;
    context->EnterState();
  }
  void Freeze() {
    root.frozen = 1;
    context->SendMail(3803, 25252, 0, 1);
  }
  void Unfreeze() {
    root.frozen = 0;
    root.unfreezing = 1;
    context->SendMail(3803, 25252, 0, 0);
    root.unfreezing = 0;
  }
  intptr_t Mail(int32_t mail, uint16_t param = 0, intptr_t data = 0) {
    return context->SendMail(3803, mail, param, data);
  }
  // 3D/4D on and [Update]: the preview starts the capture, the render
  // display shows the volume.
  void EnterRenderDisplay() {
    Mail(2230, 0, 1);
    Mail(1314);
    ASSERT_EQ(Mode(), 0x7000);
  }
  int32_t Mode() const { return context->GetCurrentModeId(); }
  // From a state, frozen or live, a mail leads to a state.
  struct ModeStep {
    int32_t from;
    bool frozen;
    int32_t mail;
    int32_t to;
  };
  void ExpectSteps(const std::vector<ModeStep>& steps) {
    for (const ModeStep& s : steps) {
      root.frozen = s.frozen ? 1 : 0;
      context->ChangeMode(s.from);
      ASSERT_EQ(Mode(), s.from);
      std::ostringstream step;
      step << std::hex << s.from << (s.frozen ? " frozen" : " live") << " mail " << std::dec << s.mail;
      SCOPED_TRACE(step.str());
      trace.clear();
      Mail(s.mail);
      ExpectLanded(s.from, s.to);
    }
  }
  // The mode a key led to: to, or, where that display is not built yet,
  // from (the key was refused, which the trace since the key shows).
  void ExpectLanded(int32_t from, int32_t to) {
    if (context->IsModeBuilt(to)) {
      EXPECT_EQ(Mode(), to) << std::hex << to;
      return;
    }
    EXPECT_EQ(Mode(), from) << std::hex << to << " is not built";
    EXPECT_TRUE(Contains(trace, "refused " + std::to_string(to))) << std::hex << to;
  }
  // What the engine would have recorded into a partition by now.
  void Record(HModeCinePartition* part, int32_t frames) { RecordFrames(part, frames); }

  std::string Text() const {
    std::string out;
    for (const std::string& line : trace) out += line + "\n";
    return out;
  }
  // With HALCYRA_UPDATE_GOLDEN set the trace is written anew first.
  void ExpectGoldenTrace(const std::string& name) {
    const std::string path = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/dispmode/golden/" + name;
    if (std::getenv("HALCYRA_UPDATE_GOLDEN")) std::ofstream(path) << Text();
    std::ifstream in(path);
    ASSERT_TRUE(in) << "missing " << path;
    std::stringstream committed;
    committed << in.rdbuf();
    EXPECT_EQ(committed.str(), Text()) << "differs from " << path;
  }

  Trace trace;
  FakeImagingRoot root;
  ImagingRecorder imaging;
  std::map<int32_t, std::unique_ptr<MailSink>> sinks;
  PublishSink published{trace};
  // The contrast display's switches, which the back-end controllers keep.
  HContrastDualLive dualLive{nullptr};
  HContrastBImgOnLeft tissueLeft{nullptr};
  HDispModeContext* context = nullptr;
  HDispModeRes* res = nullptr;
};
