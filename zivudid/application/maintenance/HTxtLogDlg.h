#pragma once
// A text log file in a dialog: its first 300,000 bytes in a read-only text
// box, decoded with the code page of the user-interface language, with
// Export (a copy of the file where the user chooses) and Close. The title is
// the file's name; a caller may set another.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/Hfontdesc.h"
#include "src/kernel/HFixedIdObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HEditBox;

class HTxtLogDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = MODAL_CHOICE_DIALOG_ID;
  static constexpr int32_t kExportId = 4334;
  static constexpr int32_t kCloseId = DIALOG_CANCEL_ID;
  // The file dialog of Export, open over the viewer.
  static constexpr int32_t kExportDialogId = 4335;
  static constexpr int32_t kMaxBytes = 300000;

  HTxtLogDlg(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& path);
  ~HTxtLogDlg() override;
  const char* GetClassName() const override { return "HTxtLogDlg"; }
  void OnChildMail(HChildMessage& record) override;

  // "Operation   2020-01-01.txt" for a file in a folder "Operation".
  static std::string TitleOf(const std::string& path);
  // The bytes shown, as read from the file.
  const std::string& Text() const { return m_text; }
  // The shown text's lines, without their line ends.
  std::vector<std::string> Lines() const;
  // The code page the text box reads the bytes in.
  const HCharsetCodec* Codec() const { return m_codec.get(); }
  HEditBox* TextBox() const { return m_box; }
  // Copies the file to a system path; false (the file layer's error shown)
  // when it could not be read or written.
  bool ExportTo(const std::string& target);

 private:
  void Export();
  std::string m_path;
  std::string m_text;
  std::unique_ptr<HCharsetCodec> m_codec;
  HFontDescriptor m_font;
  HEditBox* m_box = nullptr;
};

// The text reader (object 262): mail 31057 with parameter 1 and a file path
// as data shows that file in the viewer and answers whether it ended with OK.
class HTxtReader : public HFixedIdObject<262> {
 public:
  using HFixedIdObject::HFixedIdObject;
  const char* GetClassName() const override { return "HTxtReader"; }
  void OnMail(HMessage& record) override;
};

// The LOG row: a text file of the log folder, chosen and shown.
void ViewTextLog();
