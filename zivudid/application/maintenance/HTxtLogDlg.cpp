/*
 * Shows the beginning of a text file in an edit box and copies the whole file on request.
 * ViewTextLog gets its path from a file dialog and HTxtReader from a mail; both then run an
 * HTxtLogDlg modally, which reads its text once, while it is constructed. Export opens the file at
 * m_path again, so the copy is not cut at the size limit of the view. The dialog owns the codec
 * and the font that the box draws with, which ties their lifetimes together.
 */
#include "zivudid/application/maintenance/HTxtLogDlg.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {
constexpr int32_t kReadPiece = 255;
constexpr int32_t kCopyBlock = 256;

// At most the file's first kMaxBytes, read piece by piece.
std::string ReadHead(const std::string& path) {
  std::string text;
  HFile file;
  // A file that cannot be opened gives an empty text, and the dialog still appears.
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return text;
  char piece[kReadPiece];
  while (text.size() < static_cast<size_t>(HTxtLogDlg::kMaxBytes)) {
    // The last piece is shortened to respect the limit: after 1176 full pieces, 299,880 bytes,
    // only 120 more are asked for.
    const int32_t want = std::min<int32_t>(kReadPiece, HTxtLogDlg::kMaxBytes - static_cast<int32_t>(text.size()));
    const int32_t n = file.Read(piece, want);
    // The end of the file and a read error both stop here; what was read so far is kept.
    if (n <= 0) break;
    text.append(piece, static_cast<size_t>(n));
  }
  return text;
}
}  // namespace

HTxtLogDlg::HTxtLogDlg(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& path)
    : HBaseDialog(nullptr, kId, x, y, width, height, GetDialogFactory(0)), m_path(path), m_text(ReadHead(path)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const size_t slash = path.rfind('\\');
  SetTitle(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);

  HButton* exportButton = f->CreateButton(this, kExportId, 30, height - 40, 75, 20);
  exportButton->SetText(Translate("Export"));
  exportButton->SetToolTipText(Translate("Press [Set] to export the Log File"));
  exportButton->Show();
  HButton* close = f->CreateButton(this, kCloseId, width - 95, height - 40, 75, 20);
  close->SetText(Translate("Close"));
  close->SetToolTipText(Translate("Press [Set] to close the dialog"));
  close->Show();

  // The bytes are the file's; the box reads them in the code page of the
  // interface language, whatever the program's own texts use.
  m_codec = MakeCodecForLanguage(static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0)));
  m_box = f->CreateEditBox(this, 0x8000, 10, 30, width - 20, height - 80);
  // Faces that draw any character of the code page; the grid font of the
  // system group has no Chinese.
  m_box->SetFontGroup("TextLog");
  if (m_box->GetFont()) m_font = *m_box->GetFont();
  // The codec is set on the dialog's own copy of the font, which gets only a raw pointer. m_codec
  // is declared before m_font and is therefore destroyed after it.
  m_font.SetCodec(m_codec.get());
  m_box->SetFontDescriptor(&m_font);
  m_box->SetText(m_text.c_str());
  // Not read-only, which would draw it greyed out: what is typed there
  // stays in the box, Export copies the file itself.
  m_box->Show();
}

HTxtLogDlg::~HTxtLogDlg() {
  // The box goes with the dialog's children, after this dialog's own font.
  if (m_box) m_box->SetFontDescriptor(HWidget::GetDefaultFont());
}

void HTxtLogDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kExportId) {
    Export();
    return;
  }
  HBaseDialog::OnChildMail(r);
}

// Splits at '\n' and drops one '\r' before it: "a\r\n\r\nb" gives "a", "" and "b". A line end at
// the very end of the text adds no empty last line.
std::vector<std::string> HTxtLogDlg::Lines() const {
  std::vector<std::string> lines;
  for (size_t at = 0; at < m_text.size();) {
    size_t end = m_text.find('\n', at);
    if (end == std::string::npos) end = m_text.size();
    std::string line = m_text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

void HTxtLogDlg::Export() {
  std::string target;
  {
    // The inner block destroys the file dialog before the copying starts and before an error box
    // can appear.
    HFileDialog dialog(kExportDialogId, 0, 0, false, "TXT", nullptr, nullptr);
    if (dialog.DoModal() != DIALOG_OK) return;
    target = dialog.GetFilePathName().substr(0, HFileDialog::kMaxPath);
  }
  if (!target.empty()) ExportTo(target);
}

bool HTxtLogDlg::ExportTo(const std::string& target) {
  HFile source;
  HSafeFile copy;
  // Shows the error text for a code and returns false, so that each failing step below is a single
  // return.
  auto failed = [](int32_t code) {
    ShowErrorBoxUi(HFileErrInfo::GetErrorText(code));
    return false;
  };
  if (!source.Open(m_path.c_str(), HFile::MODE_READ)) return failed(source.GetError());
  if (!copy.Open(target.c_str())) return failed(copy.GetError());
  char block[kCopyBlock];
  // Read gives 0 at the end of the file and a negative number on an error; only the first leads on
  // to Commit.
  for (int32_t n; (n = source.Read(block, kCopyBlock)) != 0;) {
    if (n < 0) return failed(source.GetError());
    if (!copy.WriteAll(block, n)) return failed(copy.GetError());
  }
  return copy.Commit() ? true : failed(copy.GetError());
}

// "D:\Log\Operation\a.txt" gives "Operation   a.txt"; "D:\a.txt" has no folder before its name and
// gives "a.txt".
std::string HTxtLogDlg::TitleOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return path;
  const std::string name = path.substr(slash + 1);
  // With the only backslash at position 0, slash - 1 would wrap around and the search would find
  // that same backslash, hence the separate case.
  const size_t before = slash == 0 ? std::string::npos : path.rfind('\\', slash - 1);
  if (before == std::string::npos) return name;
  return path.substr(before + 1, slash - before - 1) + "   " + name;
}

void HTxtReader::OnMail(HMessage& record) {
  // Other mails, and ones without data, return with the result untouched. The data is read as a
  // zero-terminated path.
  if (record.mailId != FILE_MAIL_HAND_OVER || record.param != 1 || !record.data) return;
  const std::string path(reinterpret_cast<const char*>(record.data));
  HTxtLogDlg dialog(50, 50, 540, 380, path);
  record.result = dialog.DoModal() == DIALOG_OK ? 1 : 0;
}

void ViewTextLog() {
  const char* folder = HEnvironmentConfig::Instance().GetValue("SystemLogDir");
  std::string chosen;
  {
    // This dialog uses the same id as the viewer, so the block ends its life before the viewer is
    // created.
    HFileDialog dialog(MODAL_CHOICE_DIALOG_ID, 0, 0, true, "TXT", folder && *folder ? folder : nullptr, nullptr);
    if (dialog.DoModal() != DIALOG_OK) return;
    chosen = dialog.GetFilePathName().substr(0, HFileDialog::kMaxPath);
  }
  if (chosen.empty()) return;
  if (!HFsObj().IsFileExist(chosen.c_str())) {
    ShowErrorBoxUi((chosen + " " + Translate("File Not Existed")).c_str());
    return;
  }
  HTxtLogDlg dialog(342, 192, 684, 384, chosen);
  // Replaces the bare file name set by the constructor with one that includes the folder.
  dialog.SetTitle(HTxtLogDlg::TitleOf(chosen).c_str());
  dialog.DoModal();
}
