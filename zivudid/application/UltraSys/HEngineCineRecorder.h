#pragma once
// The live-cine recorder of the running program: the engine's save thread
// records through the cine facade and leaves "TmpImage.bin" and
// "PageNum.txt" in the target's folder, which the save controller's live
// saver then finishes into the file. The folder travels by address with
// the request, so it is kept here until the next recording starts.
#include <cstdint>
#include <string>

#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"

class HEngineCineRecorder : public HLiveCineRecorder {
 public:
  void Start(bool prospective, int32_t ms, int32_t loops, int32_t ecgChannel, const std::string& folder) override;
  void End() override;
  void Cancel(bool prospective) override;
  // Never called: the controller finishes the file itself.
  HLiveCineSaveResult Save(const std::string&) override { return {}; }
  bool LeavesFrameFile() const override { return true; }
  const std::string& Folder() const { return m_folder; }

 private:
  std::string m_folder;
};
