#pragma once
// What the save tests stand on: the help bar, progress bar and completion
// watch the save controller talks to, a drive that fills after a budget of
// bytes, and a controller over the engine's B cine with an empty exam
// folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CineFixture.h"
#include "support/AppMailQueue.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HLayerFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "src/kernel/HInputQueues.h"
#include "support/TempRoot.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HWinFile.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace cinesave {

namespace fs = std::filesystem;

// Texts the help bar was given.
class HelpBar : public HObject {
 public:
  HelpBar() : HObject(nullptr, 17) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 16406 && r.data) texts.emplace_back(reinterpret_cast<const char*>(r.data));
    if (r.mailId == 16407) ++clears;
    r.result = 1;
  }
  std::vector<std::string> texts;
  int32_t clears = 0;
};

// Steps the progress bar was told to take.
class ProgressBar : public HObject {
 public:
  ProgressBar() : HObject(nullptr, 21) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 53) steps.push_back(r.param);
  }
  std::vector<int32_t> steps;
};

// What the save controller published when a save ended.
class DoneWatch : public HObject {
 public:
  DoneWatch() : HObject(nullptr, AutoId{}) { SubscribeMail(HAsyncCineSaveCtrl::kSaveDone, ANY_SENDER); }
  void OnMail(HMessage& r) override { outcomes.push_back(static_cast<int32_t>(r.data)); }
  std::vector<int32_t> outcomes;
};

// A drive whose writes stop after a budget of bytes, as a full disk does.
struct FullDisk {
  static inline int64_t budget = -1;  // -1: no limit
  static inline int64_t written = 0;
  class Medium : public HWinFile {
   public:
    int32_t Write(const void* buffer, int32_t count) override {
      if (budget >= 0 && written + count > budget) {
        const auto n = static_cast<int32_t>(budget - written);
        if (n > 0) HWinFile::Write(buffer, n);
        written = budget;
        m_error = FILE_ERR_NO_SPACE;
        return n;
      }
      written += count;
      return HWinFile::Write(buffer, count);
    }
  };
  static HMediumFile* Create() { return new Medium; }
  explicit FullDisk(int64_t bytes) {
    budget = bytes;
    written = 0;
    HDrvSymbol::Instance().RegisterCreator(Create, 20);
    HDrvSymbol::Instance().SetFsType('D', 20);
  }
  ~FullDisk() { HDrvSymbol::Instance().ResetToHostDefaults(); }
};

// The engine's save thread, alone: it takes the save requests and its
// reports reach the application's queue as the program's device sends them.
class SaveThread {
 public:
  SaveThread() {
    HImgFactory::Install(&m_files);
    HRealDevice::Install(new Reports);
    EXPECT_TRUE(m_thread.Begin());
  }
  ~SaveThread() {
    EXPECT_TRUE(m_thread.End(500));
    HRealDevice::Install(nullptr);
    HImgFactory::Install(nullptr);
  }

 private:
  // The save thread's files go through the program's file layer.
  class Files : public HImgFactory {
    HFileInterface* CreateFileInterface(int32_t a, int32_t b) override { return new HFileInterfaceImp(a, b); }
  };
  class Reports : public HRealDevice {
    void ReportSaveStatus(int32_t status, int32_t value) override {
      PostToAppThread(MAIL_SAVE_STATUS, static_cast<uint16_t>(status),
                      SaveStatusData(value, HRealImgCmd::GetInstance().ReportingTicket()));
    }
  };
  Files m_files;
  HImgSaveApp m_thread;
};

class CineSave : public EngineCine {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    HBaseImgParam::ResetForTests();
    Channel(0, 16, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    Restart();
  }
  // A fresh controller over live partitions and an empty exam folder.
  void Restart() {
    Deliver();
    ctrl.reset();
    memory.SetActiveCount(1);
    ctrl = std::make_unique<HAsyncCineSaveCtrl>(nullptr, nullptr, memory);
    ctrl->SetExamFolder("D:\\Exam");
    ctrl->SetDateSource([] { return HOwnFileDate{2026, 12, 17, 20, 1, 2}; });
    fs::remove_all(root.Host("D:\\Exam"));
    done.outcomes.clear();
    help.texts.clear();
  }
  void TearDown() override {
    Deliver();
    HBaseImgParam::ResetForTests();
  }
  void Freeze(int32_t first = 3, int32_t last = 7) {
    ctrl->Review()->Freeze();
    ctrl->Review()->SyncTable().SetStoredRange(0, first, last);
    ShowCurrentFrame();
  }
  // As the 2-D thread does when review shows a frame: the screen image of
  // B image 0 keeps it, for a still save.
  void ShowCurrentFrame() {
    if (HBaseImgParam::GetBcCount() == 0) HBaseImgParam::AddBcParam();
    std::vector<uint8_t> frame;
    ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(0, memory.GetPartition(0)->GetPosition(), frame));
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    HScreenImg* screen = HBaseImgParam::GetBcScreenImg(0);
    screen->Lock();
    screen->StoreImage(cine.Get(), frame.data(), static_cast<int32_t>(frame.size()), 1);
    screen->Unlock();
  }
  intptr_t Request(int32_t mail, const char* path = nullptr) {
    return sender.SendMail(HAsyncCineSaveCtrl::kObjectId, mail, 0, reinterpret_cast<intptr_t>(path));
  }
  // The posted mails and the save thread's reports, handed over as the
  // loop would, until the controller is idle again.
  void Deliver() {
    auto dispatch = [this](const HMessage& m) {
      if (m.receiver == MAIL_PUBLISH)
        sender.PublishMail(m.mailId, m.param, m.data);
      else
        sender.SendMail(static_cast<int32_t>(m.receiver), m.mailId, m.param, m.data);
    };
    for (;;) {
      HMessage m;
      while (PopMail(m)) dispatch(m);
      for (const HMessage& r : app.Drain()) dispatch(r);
      if (!ctrl || std::string(ctrl->StateName()) == "HCineSaveIdling") return;
      if (!app.Next(MAIL_SAVE_STATUS, m, 3000)) {
        ADD_FAILURE() << "the save thread did not report";
        return;
      }
      dispatch(m);
    }
  }
  std::string Reader(const std::string& systemPath) { return IndependentReading(root, systemPath); }
  // The stamps of positions first..last of the frozen B cine.
  static std::string Stamps(int32_t first, int32_t last) {
    std::string s;
    std::vector<uint8_t> frame;
    for (int32_t p = first; p <= last; ++p) {
      EXPECT_TRUE(HCineInterface::GetInstance().CopyFrame(0, p, frame));
      s += (s.empty() ? "" : ",") + std::to_string(frame.size() >= 4 ? GetLE32(frame.data()) : 0);
    }
    return s;
  }
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    if (fs::exists(root.Host("D:\\Exam")))
      for (const auto& e : fs::directory_iterator(root.Host("D:\\Exam"))) names.push_back(e.path().filename());
    return names;
  }
  TempRoot root;
  AppMailQueue app;
  SaveThread saveThread;
  HBCCineMemory memory;
  HelpBar help;
  ProgressBar progress;
  DoneWatch done;
  HObject sender{nullptr, HObject::AutoId{}};
  std::unique_ptr<HAsyncCineSaveCtrl> ctrl;
};

// Display 0 as a small screen of known pixels, for cover pictures.
struct SmallScreen {
  static constexpr int32_t kWidth = 24, kHeight = 10;
  SmallScreen(int32_t w = kWidth, int32_t h = kHeight) : width(w), height(h) {
    HDisplayDeviceManager::EnumDisplayDevices(1);
    HDisplayDevice* screen = GetDisplayDevice(0);
    EXPECT_TRUE(screen->InitDisplayDevice(&presenter, true, width, height));
    const int32_t layer = screen->CreateBufferedSurface(false, 0);
    EXPECT_TRUE(screen->AddLayer(layer, -1));
    for (int32_t i = 0; i < width * height; ++i)
      pixels.push_back(0x00100000u * static_cast<uint32_t>(i % 7) + static_cast<uint32_t>(i));
    EXPECT_TRUE(screen->GetSurface(layer)->Write(pixels.data(), width, nullptr, false));
    screen->SetChanged();
    screen->PresentFrame();
  }
  ~SmallScreen() { HDisplayDeviceManager::CloseAllDisplayDevices(); }
  // The pixels of one area of the screen, row by row.
  std::vector<uint32_t> Crop(const HRect& area) const {
    std::vector<uint32_t> out;
    for (int32_t y = area.top; y < area.bottom; ++y)
      out.insert(out.end(), pixels.begin() + y * width + area.left, pixels.begin() + y * width + area.right);
    return out;
  }
  HOwnFileCover Cover(const HRect& area) const {
    return HOwnFileCover::FromScreen(Crop(area).data(), area.right - area.left, area.bottom - area.top);
  }
  // The cover picture (of the whole screen unless an area is given) as the
  // independent reader sums it up.
  std::string CoverLine() const { return CoverLine(HRect(0, 0, width, height)); }
  std::string CoverLine(const HRect& area) const {
    const HOwnFileCover c = Cover(area);
    char head[32] = {};
    for (int i = 0; i < 12; ++i) std::snprintf(head + 2 * i, 3, "%02x", c.pixels[static_cast<size_t>(i)]);
    int64_t sum = 0;
    for (uint8_t b : c.pixels) sum += b;
    return "cover " + std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top) +
           " sum=" + std::to_string(sum) + " head=" + head + "\n";
  }
  int32_t width, height;
  HHeadlessPresenter presenter;
  std::vector<uint32_t> pixels;
};

}  // namespace cinesave
