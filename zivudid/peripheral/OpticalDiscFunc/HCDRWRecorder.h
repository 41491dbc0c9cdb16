#pragma once
// Burns one ISO 9660 / Joliet session onto the disc of a drive letter: the
// drive is prepared by the disc's profile, an append lists the disc's
// earlier files again (their blocks are referenced, not copied), the image
// is built into the optical writer, then track and session are closed, or
// on overwritable DVDs the new descriptors are copied over blocks 16-18.
#include <cstdint>
#include <vector>

#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOImageBuilder.h"

class BurnProgressNotice;

class HCDRWRecorder {
 public:
  explicit HCDRWRecorder(char drive);
  virtual ~HCDRWRecorder() = default;

  bool QuerySpace(bool append, uint32_t& totalKilobytes, uint32_t& freeKilobytes);
  bool BurnImage(const std::vector<BurnSource>& sources, BurnProgressNotice* progress, const char* label, bool append);
  int32_t GetError() const { return m_error; }

 private:
  bool WaitUnitReady(int tries);
  bool QueryCapacity(uint32_t& free, uint32_t& start);
  bool CloseRecordedTrack();
  bool CloseRecordedSession();
  // Closes the open track when it holds blocks of a burn that was cut off;
  // free and start are then the next track's.
  bool CloseUnfinishedTrack(uint32_t& free, uint32_t& start);
  bool RewriteVolumeDescriptors(uint32_t start);
  bool ListMediumRoot(std::vector<BurnSource>& list);

  char m_drive;
  int32_t m_error = 37;
  int16_t m_profile = -1;
};
