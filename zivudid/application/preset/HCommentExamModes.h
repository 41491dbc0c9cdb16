#pragma once
// What the comment libraries need of the exam modes (the standard library of
// an exam mode's category, the libraries of the connected probe's other exam
// modes), asked of the exam-mode library store at the moment of the call.
#include <cstdint>
#include <vector>

#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"

class HCommentExamModes : public HCommentLibDefPool::ExamModeSource {
 public:
  // The category (0..9) the exam-mode library gives the exam mode; -1 for an
  // exam mode it does not hold.
  int32_t GetExamCategory(int32_t examMode) const override;
  // The exam modes configured for the current probe, in the library's order;
  // none while the application is not ready.
  std::vector<int32_t> GetProbeExamModes() const override;
};

// The comment tools' services, each call one mail: the "Comment" and
// "arrow" keys' on/off state at the UI centre, the English switch kept by the
// temporary application data, the stores that keep the comments, and the
// settings the general and locale stores keep. While the application object
// is not there, the settings answer their defaults.
class HCommentEventNotifyImp : public HCommentEventNotifyInterface {
 public:
  void OnTextModeEntered() override;
  void OnTextModeLeft() override;
  void OnArrowModeEntered() override;
  void OnArrowModeLeft() override;
  void OnTraceStarted() override;
  void OnTraceEnded() override;
  void NotifyEnglishChanged(bool on) override;
  void NotifyArrowKey() override;
};
class HKeyBoardControlForCommentImp : public HKeyBoardControlForCommentInterface {
 public:
  void SetCommentKeyState(bool on) override;
  void SetArrowKeyState(bool on) override;
};
class HCommentCommImp : public HCommentCommInterface {
 public:
  void SetFontSizeKeyState(bool masked) override;
  std::vector<HCommentExamModeEntry> GetExamModeList(size_t capacity) override;
  // "Arrow Size", "Font Size" and, in a language other than English,
  // "English", each asking and stepping the board as its soft key does.
  void AddSizeItems(HCascadingMenuSpec& spec) override;
  void SaveCommonComments() override;
  void ReloadCommonComments() override;
  void SaveComments(int32_t examMode) override;
  void ReloadComments(int32_t examMode) override;
  void ReloadCommentBlock(int32_t examMode) override;
};
class HCommentPresetParamCheckImp : public HCommentPresetParamCheckInterface {
 public:
  int32_t GetDefaultFontSize() override;
  int32_t GetSecondSizeSetting() override;
  bool IsClearOnChange() override;
  int32_t GetCurrentExamKey() override;
  int32_t GetLanguage() override;
  int32_t GetPackageOfExamMode(int32_t examMode) override;
  std::vector<int32_t> GetExamModesOfProbe() override;
};

// The one source and the services, set for the comment tools while the
// exam-mode stores live.
void InstallCommentExamModes();
void RemoveCommentExamModes();
