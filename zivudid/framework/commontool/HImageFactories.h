#pragma once
// The image factories beside the photo factory, and their registration at
// start-up. Clip and system-file loading belong to subsystems that plug in
// later; until then these factories refuse every file, so callers fall back
// to their error picture. DICOM files (and files of no registered type) are
// read by the DICOM application's factories, registered by the shell.
#include "zivudid/framework/commontool/HPhotoFile.h"

class HAviImageFactory : public HAbstractImageFactory {
 public:
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override { return false; }
  const char* GetName() override { return "UAviImage"; }
};

class HSysImageFactory : public HAbstractImageFactory {
 public:
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override { return false; }
  const char* GetName() override { return "USysImage"; }
};

// Fills the process-wide registry: 0 and 14 photo, 23 clip, 1 and 2 system
// files. Called once by the shell at start-up; calling it again changes
// nothing.
void RegisterImageFactories();
