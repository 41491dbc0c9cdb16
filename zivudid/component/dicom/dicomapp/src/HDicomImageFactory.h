#pragma once
// DICOM files as pictures, for the thumbnail lists and the picture views:
// the first frame of a Part 10 file read through the DICOM library (its
// coders decode compressed frames), as an 8-bit grey or a 24-bit colour
// picture. Files of no registered type are tried as DICOM.
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

class HDicomImageFactory : public HAbstractImageFactory {
 public:
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override;
  const char* GetName() override { return "HDcmFile"; }
};

class HUnknownImageFactory : public HAbstractImageFactory {
 public:
  bool Load(const char* path, HDIB& picture, HLargeBuffer& pixels) override {
    return HDicomImageFactory().Load(path, picture, pixels);
  }
  const char* GetName() override { return "UnknownFile"; }
};

// Registers type 16 (DCM) and type 28 (any other file) in the process-wide
// registry; the shell calls it at start-up after the common tools' factories.
void RegisterDicomImageFactories();
