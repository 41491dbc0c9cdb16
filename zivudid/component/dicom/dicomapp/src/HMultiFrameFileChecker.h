#pragma once
// Which files of a list hold more than one frame, for the thumbnails' clip
// marker: own cines and AVI clips always, a DICOM file when its data set
// carries Number of Frames, one frame or more (it is opened to find out). The application
// installs the one instance at start-up. Thread of its caller.
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"

class HMultiFrameFileCheckerImp : public HMultiFrameFileCheckerBase {
 public:
  // Folder and name joined by one backslash: a joined path of 256 bytes or
  // more is refused (false), as is a DICOM file that does not read.
  bool IsMultiFrame(const char* folder, const char* fileName) override;
  static HMultiFrameFileCheckerImp& Instance();
};
