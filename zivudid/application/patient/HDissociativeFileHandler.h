#pragma once
// Shows a stored file that is not the running exam's on the imaging screen,
// with the header texts of the exam it came from, and later gives the
// screen back to the running exam (object 271). The DICOM side that browses
// other archives is its caller; nothing in the program itself asks yet.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"

class HDissociativeFileHandler : public HObject {
 public:
  static constexpr int32_t kObjectId = 271;
  // Data: an HDissociativeFileHandler::Texts with the animal, operator,
  // accession and fourth header texts and the file's path; answers 1 when
  // the file is shown.
  static constexpr int32_t kShowFileMail = 23054;
  // The running exam's view back: live again, its record and texts.
  static constexpr int32_t kRestoreMail = 30488;
  using Texts = std::vector<std::string>;

  explicit HDissociativeFileHandler(HObject* parent);
  const char* GetClassName() const override { return "HDissociativeFileHandler"; }
  void OnMail(HMessage& record) override;

 private:
  bool ShowFile(const Texts& texts);
  void RestoreRunningExam();
};
