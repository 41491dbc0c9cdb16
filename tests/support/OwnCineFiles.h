#pragma once
// Pieces of own cine files for tests of the readers and the loader: the
// container of a cine with a B part (and an M part), and the frame region
// as the engine's save thread records it: the section table at 1024, each
// section's frames (EngineCineChannels::kFrameBytes each, starting with
// their stamp) behind the reserve at 8192, each with its page table.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/EngineCineChannels.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCineFileLoader.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

// B/colour area 0, M line 0 and (when given) PW, M line 1, CW and the ECG
// records with frames of these stamps.
inline std::string RecordedCineRegion(const std::vector<uint32_t>& bStamps, const std::vector<uint32_t>& mStamps,
                                      const std::vector<uint32_t>& pwStamps = {},
                                      const std::vector<uint32_t>& secondMStamps = {},
                                      const std::vector<uint32_t>& cwStamps = {},
                                      const std::vector<uint32_t>& ecgStamps = {}) {
  std::string region(8192 - 1024, '\0');
  const auto section = [&](int32_t group, const std::vector<uint32_t>& stamps, int32_t area = 0) {
    HRealCineFileHeader h;
    h.frameCount = static_cast<int32_t>(stamps.size());
    h.frameSize = EngineCineChannels::kFrameBytes;
    h.totalBytes = static_cast<int64_t>(h.frameCount) * h.frameSize;
    h.dataOffset = 1024 + static_cast<int64_t>(region.size());
    for (uint32_t s : stamps) {
      std::string frame(EngineCineChannels::kFrameBytes, static_cast<char>(s));
      PutLE32(reinterpret_cast<uint8_t*>(frame.data()), s);
      region += frame;
    }
    h.pageTableOffset = 1024 + static_cast<int64_t>(region.size());
    h.pageBytes = h.frameCount * 32;
    for (size_t i = 0; i < stamps.size(); ++i) {
      HImgDef::PageInfo page;
      page.frameNo = static_cast<int32_t>(i);
      page.size = h.frameSize;
      page.offset = static_cast<int64_t>(i) * h.frameSize;
      uint8_t bytes[32];
      page.Encode(bytes);
      region.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    h.Encode(reinterpret_cast<uint8_t*>(region.data()) + (group * 4 + area) * CINE_HEADER_BYTES);
  };
  section(HOwnFile::kSavedBc, bStamps);
  section(HOwnFile::kSavedM, mStamps);
  if (!pwStamps.empty()) section(HOwnFile::kSavedPw, pwStamps);
  if (!secondMStamps.empty()) section(HOwnFile::kSavedM, secondMStamps, 1);
  if (!cwStamps.empty()) section(HOwnFile::kSavedCw, cwStamps);
  if (!ecgStamps.empty()) section(HOwnFile::kSavedEcg, ecgStamps);
  return region;
}

// A frozen cine's container: display code, a B part of bFrames saved at
// bPosition and, when mFrames (pwFrames, cwFrames) > 0,
// an M (PW, CW) part, the images at a depth level; null when it does not
// write.
struct CineParts {
  int32_t displayCode = 0x1101;
  int32_t bFrames = 1, bPosition = 1;
  int32_t mFrames = 0, mPosition = 1;
  HCineMarkState marks{};
  int32_t pwFrames = 0, pwPosition = 1;
  // The B and M images' depth level as saved.
  int32_t depthLevel = 0;
  // A second M part (the second pair's trace of dual M/B).
  int32_t secondMFrames = 0, secondMPosition = 1;
  int32_t cwFrames = 0, cwPosition = 1;
  // The CW image's and part's PRF as saved.
  int32_t cwPrf = 0;
  // Anything else the file should hold, written into the content last.
  std::function<void(HCineFileContent&)> more{};
};
inline std::unique_ptr<HGroupElement> CineContainer(const CineParts& parts) {
  HCineFileContent content;
  content.info.fileKind = 2;
  content.display.values[0] = parts.displayCode;
  content.parts.bcCount = content.images.bcCount = 1;
  content.parts.bc[0].frameCount = parts.bFrames;
  content.parts.bc[0].position = parts.bPosition;
  content.images.bc[0].record.depthLevel = parts.depthLevel;
  if (parts.mFrames > 0) {
    content.parts.mCount = content.images.mCount = 1;
    content.parts.m[0].frameCount = parts.mFrames;
    content.parts.m[0].position = parts.mPosition;
    content.images.m[0].record.depthLevel = parts.depthLevel;
  }
  // Without a first trace (a still of the second pair) the first part stays
  // cleared.
  if (parts.secondMFrames > 0) {
    content.parts.mCount = content.images.mCount = 2;
    content.parts.m[1].frameCount = parts.secondMFrames;
    content.parts.m[1].position = parts.secondMPosition;
  }
  if (parts.pwFrames > 0) {
    content.parts.pwPresent = content.images.pwPresent = 1;
    content.parts.pw.frameCount = parts.pwFrames;
    content.parts.pw.position = parts.pwPosition;
  }
  if (parts.cwFrames > 0) {
    content.parts.cwPresent = content.images.cwPresent = 1;
    content.parts.cw.frameCount = parts.cwFrames;
    content.parts.cw.position = parts.cwPosition;
    content.parts.cw.record.prf = content.images.cw.record.prf = parts.cwPrf;
  }
  content.marks = parts.marks;
  if (parts.more) parts.more(content);
  HIntIDTag one(1);
  auto container = std::make_unique<HGroupElement>(TAG_KIND_INT, &one);
  return content.Write(*container, nullptr) ? std::move(container) : nullptr;
}

// The loader's read of a file, as the imaging root gets it from the file
// handler.
inline bool ReadForReview(const std::string& path, HCineFileLoader& loader) {
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ) || !HSysFileHandler::SeekToDataSet(file)) return false;
  HDataSet set(TAG_KIND_INT);
  HGroupElement* group1 = set.Read(file) ? FindIntTagGroup(&set, 1) : nullptr;
  const bool ok = group1 && loader.Read(*group1, file, path);
  file.Close();
  return ok;
}
