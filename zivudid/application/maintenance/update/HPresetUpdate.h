#pragma once
// The factory preset package ("PST"), a packed update file: its law files
// (names holding "_CE.PSD", "_FDA.PSD" or "_SFDA.PSD") take their plain law
// names, the folder takes the place of the target folder whole (the old one
// kept until the version file is written, put back on any failure), and
// "factory.PSD" of the hard-disk preset folder becomes a copy of the file of
// the scanner's law, written beside it and put in place in one step. The
// preset manager then rebuilds its factory data and the user decides
// whether the current presets make way for the new ones.
#include "zivudid/component/UpdateFrame/HUpdaters.h"

class HPresetUpdate : public HDirUpdate {
 public:
  bool DoUpdate() override;
  // The law file of a law type ("FDA.PSD", "SFDA.PSD", "CE.PSD"), or null.
  static const char* LawFileName(int32_t law);
  // The law a package's file is for, by its name, or -1.
  static int32_t LawOfPackageFile(const std::string& path);
};
HUpdate* CreatePresetUpdate();
