#pragma once
// Opening an own image or cine file for review, in steps so that a file
// that is not whole changes nothing: Read takes the container and every
// frame its parts name into memory and checks them against each other;
// PutFrames hands the frames to the engine's channels, whose frozen ranges
// become the file's; ApplyPart then freezes a shown partition at its saved
// position with its saved body marks and rates; ApplyImageRecords gives the
// shown images the records and the scan conversion they were saved with.
// Application thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"

class HAMImg;
class HBCImg;
class HCinePartition;
class HMImg;
class HPwImg;
class HCwImg;
class HWVImg;
class HImg;
class HFile;
class HGroupElement;

// What review changes of the shown images, as live imaging had it, so that
// going live gives it back: each image's records and, for a B image, the
// scan conversion of its area. Holds the images, not owning them: restored
// or dropped before they go.
class HLiveImageRecords {
 public:
  // Every image taken back to what it had, the last changed first.
  void Restore();

 private:
  friend class HCineFileLoader;
  std::vector<std::function<void()>> m_restores;
};

class HCineFileLoader {
 public:
  // The display code of a single frame saved in wide-view reconstruction:
  // its picture is in the records, there are no frames to load.
  static constexpr int32_t kWideViewCode = 0x8001;
  // The browse of the sweep's B frames behind a panorama.
  static constexpr int32_t kWideViewBrowseCode = 0x8002;
  // Whether the file is such a panorama.
  bool IsPanorama() const;
  // Whether the file keeps a panorama to show: such a single frame, or a
  // cine of the sweep saved with the panorama stitched from it.
  bool HoldsPanorama() const;
  // The panorama shown on the wide-view image, with its record and blocks;
  // false when the file holds none.
  bool ShowPanorama(HWVImg* image) const;
  // The display code of the render display: a single frame saved there
  // holds the rendered volume and no frames.
  static constexpr int32_t kVolumeRenderCode = 0x7000;
  bool IsVolume() const;
  // A file of the render display holding a volume: a still's, or a hand's
  // cine, whose B frames the volume was gathered from come with it.
  bool HoldsVolume() const;
  // A frozen cine of the render display holding its 4D cine: the volumes'
  // slices and table beside the volume shown, as its volume part counts
  // them.
  bool HoldsFourDCine() const;
  // The render image takes the file's records and the engine its
  // configuration and voxels, which it renders; false when the file holds
  // no volume or the image is no rendered volume's.
  bool ShowVolume(HImg* image) const;

  // group1: the container of the file at path, read from file. False when
  // its checksum, any group, the frame region or a part's frames are not
  // as the container says.
  bool Read(HGroupElement& group1, HFile& file, const std::string& path);
  // False when an engine channel did not take its frames; the channels
  // before it hold the file's frames then. An anatomical M part's lines
  // are laid over its B frames as the trace's time base spaced them, to be
  // sampled along the image's lines (the file keeps no samples). A 4D
  // cine's slices and volumes go back to the volume cine, from which the
  // 4D cine's frames show them.
  bool PutFrames() const;
  // False when the file has no part for the partition's kind or the engine
  // holds no frames for it; the partition is left as it was then (the 4D
  // cine is cleared: a file without one reviews no volumes of the scan's).
  bool ApplyPart(HCinePartition& partition) const;
  // An image whose partition takes its part: its player takes the loaded
  // range and shows the saved frame, from where the trackball steps it.
  // False when the file has nothing for the image.
  bool ShowOn(HImg& image) const;
  // The images shown now, by kind and index (null where none).
  struct ShownImages {
    std::array<HBCImg*, HCineFileContent::kImages> b{};
    std::array<HMImg*, 2> m{};
    HPwImg* pw = nullptr;
    HCwImg* cw = nullptr;
    std::array<HAMImg*, HCineFileContent::kImages> am{};
  };
  // The shown images the file has records for take them, and the B images'
  // areas the scan conversion the file's frames were drawn with (a file
  // without one keeps today's). live, when given, keeps what they had
  // before. Read has checked every record, so nothing here is refused.
  void ApplyImageRecords(const ShownImages& shown, HLiveImageRecords* live) const;

  const HCineFileContent& Content() const { return m_content; }
  // 1 single frame, 2 cine.
  int16_t FileKind() const { return static_cast<int16_t>(m_content.info.fileKind); }
  int32_t DisplayCode() const { return m_content.display.values[0]; }
  // Frames read for a channel (0 when the file has none for it).
  int32_t FrameCount(HCineFamily family, int32_t index) const;

 private:
  struct Channel {
    HCineFamily family;
    int32_t index;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<HImgDef::VolumeInfo> volumes;
  };
  HCineFileContent m_content;
  HOwnFileInfo m_info;
  std::vector<Channel> m_channels;
};
