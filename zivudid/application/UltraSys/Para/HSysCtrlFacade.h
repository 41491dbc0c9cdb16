#pragma once
// The one door through which the volume screens and the volume engine's
// helpers reach the imaging engine: the volume store (the program's volume
// collector), the front-end and back-end image parameters, the cine
// memories of volumes (kind 8) and of B/colour (kind 1, index 0), the
// imaging tool and the volume render interface. It forwards and keeps
// nothing but the cine play-mode flag. Application thread, except where the
// cine memories' own locks are taken.
#include <cstdint>
#include <vector>

struct HVolumeLineWindow;
namespace HImgDef {
struct VolumeInfo;
}

class HSysCtrlFacade {
 public:
  static constexpr int32_t kFrameHeaderBytes = 32;
  static HSysCtrlFacade& GetInstance();

  // Frames of the volume cine and of the B/colour cine, each under its lock.
  bool WriteVolumeFrame(int32_t index, const void* data, int32_t size);
  bool WriteBcFrame(const void* data, int32_t size, int32_t position);
  // A slice as the volume records it: its samples, and a word a line and
  // eight more of header.
  int32_t GetVolumeSliceBytes();
  int32_t GetLineCount();
  int32_t GetSampleCount();
  void GetFrontEndRanges(int32_t& firstLine, int32_t& lastLine, int32_t& firstSample, int32_t& lastSample);
  // The volume store: what it may still take (0 while another source
  // captures), its limit, the source.
  int32_t GetVolumeCapacity();
  int32_t GetVolumeLimit();
  void SetVolumeLimit(int32_t limit);
  void SetVolumeSource(intptr_t source);
  int32_t GetFrameHeaderBytes() const { return kFrameHeaderBytes; }
  // Image 0's back-end values: its samples a line, the span of its sample
  // bounds, the length of its line range.
  uint16_t GetBackEndValue();
  int32_t GetBackEndSpan();
  int32_t GetBackEndRangeLength();
  uint32_t GetBcFrameValue();
  int32_t GetBcFrameCount();
  void LockBcCine();
  void UnlockBcCine();
  void LockVolumeCine();
  void UnlockVolumeCine();
  int32_t GetVolumeCount();
  bool IsVolumeIndexValid(int32_t index);
  // Volume index (1-based) to the render interface: played in cine play
  // mode, else shown by hand; false when no volume is stored.
  bool ShowVolume(int32_t index);
  // The window of the volume cine's slices: the sweep's while one is set
  // up, else the front end's box. The sweep and the cine are both sized by
  // it, so that the slices the cine holds are the ones the sweep takes.
  HVolumeLineWindow VolumeCineWindow();
  // The volume cine set up for that window, for the kind of sweep it
  // serves, and the render interface's volume record reset.
  void PrepareVolumeCine();
  // The volume cine emptied for the sweep it serves: its volumes and
  // their slices go together, so that the volumes closed next index the
  // slices the cine holds.
  void Reset4DCine();
  // The volume cine made of a file's slices and volumes (each volume's
  // first slice counted from the first given), as a frozen 4D sweep left
  // it; false, the cine emptied, when they do not fit it.
  bool LoadVolumeCine(const std::vector<std::vector<uint8_t>>& slices, const std::vector<HImgDef::VolumeInfo>& volumes);
  void SetCinePlayMode(bool on) { m_cinePlay = on; }
  bool CinePlayMode() const { return m_cinePlay; }
  int32_t GetImageToolValue();
  // The imaging display window is told through its own mail here; no
  // window answers it (0).
  int32_t NotifyDisplayWindow();
  void Unused(int32_t) {}

 private:
  HSysCtrlFacade() = default;
  bool m_cinePlay = false;
};
