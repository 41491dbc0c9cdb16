#pragma once
// The image factories beside the photo factory, and their registration at
// start-up. Clips are read by the media side, which installs its reader at
// start-up; until then that factory refuses every file, so callers fall back
// to their error picture. The own image and cine files show their cover picture, read by
// the cine side, which installs its reader at start-up. DICOM files (and files of no registered type) are
// read by the DICOM application's factories, registered by the shell.
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

class HAviImageFactory : public HAbstractImageFactory {
 public:
  // Describes a clip's first frame in picture, its pixels in the caller's
  // buffer; false when the file is no clip it can read.
  using ClipReader = bool (*)(const char* path, HDIB& picture, HLargeBuffer& pixels);
  // Installs the process-wide reader (none refuses every file).
  static void SetClipReader(ClipReader reader);
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override;
  const char* GetName() override { return "UAviImage"; }
};

class HSysImageFactory : public HAbstractImageFactory {
 public:
  // Describes the cover picture in picture and leaves its pixels in the
  // caller's buffer; false when the file has none.
  using CoverReader = bool (*)(const char* path, HDIB& picture, HLargeBuffer& pixels);
  // Installs the process-wide reader (none refuses every file).
  static void SetCoverReader(CoverReader reader);
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override;
  const char* GetName() override { return "USysImage"; }
};

// Fills the process-wide registry: 0 and 14 photo, 23 clip, 1 and 2 system
// files. Called once by the shell at start-up; calling it again changes
// nothing.
void RegisterImageFactories();
