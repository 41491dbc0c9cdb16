#pragma once
// The rules for the names the user gives exam modes: which characters a
// name may hold, when a typed name is blank or a duplicate, and the file
// name an exam mode's presets are exported under.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

// The characters no exam-mode name holds: * + , . / : ; < = > ? [ \ ] |
bool IsExamModeNameChar(char c);

// The name edit's verifier: a text of allowed characters, not empty.
class HExamModeTextVerifier : public HEditCtrlVerifier {
 public:
  bool Verify(const char* text) override { return text && *text && AllValid(text); }
  bool IsCharValid(char c) override { return IsExamModeNameChar(c); }
  bool IsTextValid(const char* text) override { return Verify(text); }
  HEditCtrlVerifier* Clone() const override { return new HExamModeTextVerifier; }
};

// The rename dialog's edit: a text of 1 to 30 characters; what it holds is
// checked when the user confirms it.
class HExamModeNameVerifier : public HEditCtrlVerifier {
 public:
  bool Verify(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HExamModeNameVerifier; }
};

// The measurement applications of exam modes, by index (translated when shown).
extern const char* const kExamApplications[10];
// The index of a shown (translated) application name; -1 for none.
int32_t ExamApplicationIndex(const char* text);

// Leading and trailing spaces dropped (other white space stays).
std::string TrimSpaces(const std::string& text);

enum class HExamNameCheck { kBlank, kDuplicate, kValid };
// A typed name against the names of the other exam modes: blank when only
// spaces, a duplicate when it equals another ignoring letter case.
HExamNameCheck CheckExamModeName(const std::string& text, const std::vector<std::string>& others);

// An exam mode's name as one plain file-name component: the refused
// characters (the dot and both slashes among them), quotes and control bytes
// become "_", so no name reads as a folder, "." or ".."; none gives "_".
std::string MakePresetFileName(const std::string& name);
