#pragma once
// A frozen 2-D cine of the save benchmarks: 200 frames (header and 256
// lines of 512 samples) in the engine's cine memory of the first 2-D image,
// and a drive tree under /tmp with an exam folder "D:\Exam".
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace bccine {

constexpr int32_t kFrames = 200;
constexpr int32_t kFrameBytes = 32 + 256 * 512;

struct Cine {
  std::string root;
  std::vector<uint8_t> block = std::vector<uint8_t>(static_cast<size_t>(kFrames) * kFrameBytes);
  Cine() {
    char tmpl[] = "/tmp/halcyra-bench-XXXXXX";
    root = mkdtemp(tmpl);
    std::filesystem::create_directories(root + "/D/Exam");
    HHostPath::SetRoot(root);
    HRealCinePartitionDesc d;
    d.kind = CINE_KIND_2D;
    d.index = 0;
    d.storage = CINE_STORAGE_MEMORY;
    d.totalBytes = static_cast<int64_t>(block.size());
    d.frameSize = kFrameBytes;
    d.block = block.data();
    HRealCineDevice::GetInstance().CreatePartition(d);
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    std::vector<uint8_t> frame(kFrameBytes);
    for (int32_t k = 0; k < kFrames; ++k) {
      for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(k));
      PutLE32(frame.data(), static_cast<uint32_t>(1000 + k));
      cine->WriteFrame(frame.data(), kFrameBytes, -1);
    }
  }
  ~Cine() {
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    std::filesystem::remove_all(root);
  }
  Cine(const Cine&) = delete;
  Cine& operator=(const Cine&) = delete;
};

}  // namespace bccine
