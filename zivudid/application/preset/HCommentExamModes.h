#pragma once
// What the comment libraries need of the exam modes (the standard library of
// an exam mode's category, the libraries of the connected probe's other exam
// modes), asked of the exam-mode library store at the moment of the call.
#include <cstdint>
#include <vector>

#include "zivudid/component/patient/annotation/HCommentLib.h"

class HCommentExamModes : public HCommentLibDefPool::ExamModeSource {
 public:
  // The category (0..9) the exam-mode library gives the exam mode; -1 for an
  // exam mode it does not hold.
  int32_t GetExamCategory(int32_t examMode) const override;
  // The exam modes configured for the current probe, in the library's order;
  // none while the application is not ready.
  std::vector<int32_t> GetProbeExamModes() const override;
};

// The one source, set for the comment libraries while the exam-mode stores
// live.
void InstallCommentExamModes();
void RemoveCommentExamModes();
