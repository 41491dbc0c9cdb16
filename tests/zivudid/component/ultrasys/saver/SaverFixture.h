#pragma once
// The saver's surroundings on the test's thread: a temporary drive tree with
// an exam folder, file objects over the program's file layer that can run
// out of space, the image tool's frame counts, a device that keeps the
// save-status reports, and cine partitions filled with known frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/MemoryCine.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileMerge.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HLayerFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"

// A file of the file layer on a disk with `budget` bytes left (-1: no
// limit): a write that does not fit writes what fits and reports "no space".
// With a `cutError`, the file cannot be shortened and reports that error.
class LimitedFile : public HFileInterfaceImp {
 public:
  static constexpr int32_t kNoSpace = 22;
  using HFileInterfaceImp::HFileInterfaceImp;
  bool SetLength(int64_t length) override {
    m_cutFailed = cutError != 0;
    return !m_cutFailed && HFileInterfaceImp::SetLength(length);
  }
  int32_t Write(const void* buffer, int32_t length) override {
    m_cutFailed = false;
    int32_t n = length;
    if (budget >= 0 && n > budget) n = static_cast<int32_t>(budget);
    m_full = n < length;
    const int32_t done = n > 0 ? HFileInterfaceImp::Write(buffer, n) : 0;
    if (done > 0) {
      written += done;
      if (budget >= 0) budget -= done;
    }
    return m_full ? (done > 0 ? done : -1) : done;
  }
  int32_t GetError() override {
    if (m_cutFailed) return cutError;
    return m_full ? kNoSpace : HFileInterfaceImp::GetError();
  }
  static inline int64_t budget = -1;
  static inline int64_t written = 0;
  static inline int32_t cutError = 0;

 private:
  bool m_full = false;
  bool m_cutFailed = false;
};

class SaverFactory : public HImgFactory {
 public:
  HFileInterface* CreateFileInterface(int32_t a, int32_t b) override { return new LimitedFile(a, b); }
};

// Ten frames of every kind per 100 ms; an ECG cycle is one second.
class SaverTool : public HRealImgTool {
 public:
  int32_t TimeLineFramesInTime(int32_t ms) override { return ms / 10; }
  int32_t BcFramesInTime(int32_t ms) override { return ms / 10; }
  int32_t VolumeFramesInTime(int32_t ms) override { return ms / 10; }
  int32_t EcgCyclesToTime(int32_t cycles) override { return cycles * 1000; }
  int32_t GetCineTag() override { return 1; }
};

using Status = std::pair<int32_t, int32_t>;

class StatusDevice : public HRealDevice {
 public:
  explicit StatusDevice(std::vector<Status>* out) : m_out(out) {}
  void ReportSaveStatus(int32_t status, int32_t value) override { m_out->push_back({status, value}); }

 private:
  std::vector<Status>* m_out;
};

class SaverFixture : public ::testing::Test {
 protected:
  static constexpr const char* kFolder = "D:\\EXAM\\";

  void SetUp() override {
    std::filesystem::create_directories(root.Host("D:\\EXAM"));
    HImgFactory::Install(&factory);
    HRealImgTool::Install(&tool);
    HRealDevice::Install(new StatusDevice(&statuses));
    HBaseImgParam::ResetForTests();
    ClearAllModes();
    ClearModeEcg();
    LimitedFile::budget = -1;
    LimitedFile::written = 0;
    LimitedFile::cutError = 0;
  }

  void TearDown() override {
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    HRealDevice::Install(nullptr);
    HRealImgTool::Install(nullptr);
    HImgFactory::Install(nullptr);
    HBaseImgParam::ResetForTests();
    ClearAllModes();
    ClearModeEcg();
    for (int32_t r = 0; r < HImgFilePara::kRows; ++r)
      for (int32_t c = 0; c < HImgFilePara::kColumns; ++c) HImgFilePara::GetInstance().SetBlock(nullptr, 0, c, r);
  }

  // The bytes of frame n of a kind: every frame and kind differs. Frame n
  // of a live period is stamped n + 1 (the stamps of one period go forward).
  static std::vector<uint8_t> Frame(int32_t kind, int32_t n, int32_t size) { return Frame(kind, n, size, n + 1); }
  static std::vector<uint8_t> Frame(int32_t kind, int32_t n, int32_t size, uint32_t stamp) {
    std::vector<uint8_t> f(static_cast<size_t>(size));
    for (int32_t j = 0; j < size; ++j) f[static_cast<size_t>(j)] = static_cast<uint8_t>(kind * 37 + n * 7 + j);
    if (size >= 4) PutLE32(f.data(), stamp);
    return f;
  }

  // A partition holding at most `capacity` frames, with frames 0..written-1
  // written into it (so it holds the newest `capacity` of them).
  HRealCinePartition* MakeCine(int32_t kind, int32_t index, int32_t size, int32_t capacity, int32_t written) {
    m_blocks.push_back(std::make_unique<std::vector<uint8_t>>());
    EXPECT_TRUE(CreateMemoryCine(*m_blocks.back(), kind, index, size, capacity));
    HRealCinePartition* p = HRealCineDevice::GetInstance().GetCineMemory(kind, index);
    p->Lock();
    for (int32_t i = 0; i < written; ++i) p->WriteFrame(Frame(kind, i, size).data(), size, -1);
    p->Unlock();
    return p;
  }

  // Names in the exam folder, sorted.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root.Host("D:\\EXAM")))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Header (group, area) of the merged file.
  std::vector<uint8_t> MergedHeader(int32_t group, int32_t area) const {
    const std::string bytes = root.ReadFile("D:\\EXAM\\TmpImage.bin");
    const size_t at = static_cast<size_t>(HImgFileMerge::kTableOffset) +
                      static_cast<size_t>((group * 4 + area) * CINE_HEADER_BYTES);
    if (bytes.size() < at + CINE_HEADER_BYTES) return {};
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + CINE_HEADER_BYTES));
  }

  // The frames of section (group, area) of the merged file, read back
  // through a cine partition over the file, as a saved cine is reviewed.
  std::vector<std::vector<uint8_t>> ReadSection(int32_t group, int32_t area) const {
    std::vector<uint8_t> header = MergedHeader(group, area);
    std::vector<std::vector<uint8_t>> frames;
    if (header.empty()) return frames;
    constexpr int32_t kReviewKind = 30;
    HRealCinePartitionDesc d;
    d.kind = kReviewKind;
    d.storage = CINE_STORAGE_FILE;
    d.path = "D:\\EXAM\\TmpImage.bin";
    d.header = header.data();
    d.frameSize = HRealCineFileHeader::Decode(header.data()).frameSize;
    if (!HRealCineDevice::GetInstance().CreatePartition(d)) return frames;
    {
      HCineMemoryAccess cine(kReviewKind, 0);
      for (int32_t i = 0; cine && cine->GetFrameCount() > 0 && i <= cine->GetLastIndex(); ++i) {
        std::vector<uint8_t> f(static_cast<size_t>(d.frameSize));
        if (!cine->ReadFrame(f.data(), d.frameSize, i)) break;
        frames.push_back(std::move(f));
      }
    }
    HRealCineDevice::GetInstance().RemovePartition(kReviewKind, 0);
    return frames;
  }

  TempRoot root;
  SaverFactory factory;
  SaverTool tool;
  std::vector<Status> statuses;

 private:
  std::vector<std::unique_ptr<std::vector<uint8_t>>> m_blocks;
};
