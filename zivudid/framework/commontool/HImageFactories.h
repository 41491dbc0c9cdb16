#pragma once
// The image factories beside the photo factory, and their registration at
// start-up. Clip, system-file and DICOM loading belong to subsystems that plug
// in later; until then these factories refuse every file, so callers fall
// back to their error picture.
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

class HDicomImageFactory : public HAbstractImageFactory {
 public:
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override { return false; }
  const char* GetName() override { return "UDicomImage"; }
};

// Files of no registered type are tried as DICOM.
class HUnknownImageFactory : public HAbstractImageFactory {
 public:
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override {
    return HDicomImageFactory().Load(path, picture, pixels);
  }
  const char* GetName() override { return "UUnknownImage"; }
};

// Fills the process-wide registry: 0 and 14 photo, 23 clip, 1 and 2 system
// files, 16 DICOM, 28 unknown. Called once by the shell at start-up; calling
// it again changes nothing.
void RegisterImageFactories();
