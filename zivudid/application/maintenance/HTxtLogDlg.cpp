#include "zivudid/application/maintenance/HTxtLogDlg.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr int32_t kLogListId = 0x8000, kLogCloseId = 0x8001;
constexpr int32_t kLogFileBytes = 4 * 1024 * 1024;

// The file's lines, at most the last kMaxLines of its last 4 MiB.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return lines;
  const int64_t size = file.GetSize();
  const int32_t n = size > kLogFileBytes ? kLogFileBytes : static_cast<int32_t>(size > 0 ? size : 0);
  if (n == 0 || file.Seek(size - n, 0) < 0) return lines;
  std::string text(static_cast<size_t>(n), '\0');
  if (file.Read(text.data(), n) != n) return lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  if (lines.size() > HTxtLogDlg::kMaxLines) lines.erase(lines.begin(), lines.end() - HTxtLogDlg::kMaxLines);
  return lines;
}
}  // namespace

HTxtLogDlg::HTxtLogDlg(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& path)
    : HBaseDialog(nullptr, kId, x, y, width, height, GetDialogFactory(0)), m_lines(ReadLines(path)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(TitleOf(path).c_str());
  m_list = f->CreateListView(this, kLogListId, 10, 40, width - 20, height - 100);
  if (m_list->GetViewMode() != LV_MODE_DETAILS) m_list->SetViewMode(LV_MODE_DETAILS);
  const int16_t widths[] = {static_cast<int16_t>(width - 40)};
  const char* titles[] = {""};
  m_list->SetColumnWidths(1, widths);
  m_list->SetHeaderTitles(1, widths, titles);
  for (const std::string& line : m_lines) {
    const char* cells[] = {line.c_str()};
    m_list->InsertItem(new HListItem(1, cells), -1);
  }
  m_list->Show();
  HButton* close = f->CreateButton(this, kLogCloseId, width - 140, height - 52, 120, 38);
  close->SetText(Translate("Close"));
  close->Show();
}

void HTxtLogDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kLogCloseId) OnOK();
  HBaseDialog::OnChildMail(r);
}

std::string HTxtLogDlg::TitleOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return path;
  const std::string name = path.substr(slash + 1);
  const size_t before = slash == 0 ? std::string::npos : path.rfind('\\', slash - 1);
  if (before == std::string::npos) return name;
  return path.substr(before + 1, slash - before - 1) + "   " + name;
}

void ViewTextLog() {
  const char* folder = HEnvironmentConfig::Instance().GetValue("SystemLogDir");
  std::string chosen;
  {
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
  dialog.DoModal();
}
