#pragma once
// The system information panel of the Setup tree: what the scanner is and
// what it runs, as two lists of title and value ("About" and "About
// Detail"), and "Export", which saves the same lines as a text file. Every
// value is taken once, when the panel is made.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/maintenance/HSystemInfoEntry.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HListView;

// The kind of the pages' fixed lines.
constexpr int32_t kSysInfoFixedLine = 2;

struct _SYS_VER_INFO_DATA {
  const char* title;
  std::string value;
  int32_t kind;
};

// One of the panel's two pages: its lines, built at once, fill a new list
// each time the page is shown.
class HSysAboutPageBase : public HAbstractPage {
 public:
  HSysAboutPageBase(int32_t id, int32_t listId, int32_t listX, int32_t listWidth, int32_t focus);
  void CreateContent() override;
  void ReleaseContent() override { m_list = nullptr; }
  const std::vector<_SYS_VER_INFO_DATA>& Lines() const { return m_lines; }
  HListView* GetList() const { return m_list; }

 protected:
  virtual void BuildLines() = 0;
  void AddLine(const char* title, const std::string& value, int32_t kind) { m_lines.push_back({title, value, kind}); }
  // The version items the page shows, by their show mode.
  void AddVersionItems(bool detail);
  bool m_built = false;
  std::vector<_SYS_VER_INFO_DATA> m_lines;

 private:
  int32_t m_listId, m_listX, m_listWidth, m_focus;
  HListView* m_list = nullptr;
};

class HSysAboutPage : public HSysAboutPageBase {
 public:
  HSysAboutPage();
  const char* GetClassName() const override { return "HSysAboutPage"; }

 protected:
  void BuildLines() override;
};

class HSysAboutDetailPage : public HSysAboutPageBase {
 public:
  HSysAboutDetailPage();
  const char* GetClassName() const override { return "HSysAboutDetailPage"; }

 protected:
  void BuildLines() override;
};

class HMaintSysInfoDlg : public HPanelCtrl {
 public:
  static constexpr int32_t kId = SYSTEM_INFO_PAGE_ID;
  static constexpr int32_t kX = 201, kWidth = 824, kHeight = 738;
  static constexpr int32_t kExportButtonId = 0x8000, kPageCtrlId = 0x8001;
  HMaintSysInfoDlg(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HMaintSysInfoDlg"; }
  void OnChildMail(HChildMessage& record) override;

  HPageCtrl* GetPageCtrl() const { return m_pages; }
  HSysAboutPage* GetAboutPage() const { return m_about; }
  HSysAboutDetailPage* GetDetailPage() const { return m_detail; }
  HButton* GetExportButton() const { return m_export; }
  const std::string& ExportText() const { return m_exportText; }
  // Writes the export text to a file the user chose; false, with the
  // error box shown, when it could not be written whole.
  bool ExportTo(const std::string& path);

 private:
  void Export();
  HButton* m_export = nullptr;
  HPageCtrl* m_pages = nullptr;
  HSysAboutPage* m_about = nullptr;
  HSysAboutDetailPage* m_detail = nullptr;
  std::string m_exportText;
};

// The installation's address as "AA BB CC DD EE FF" ("NULL" without one).
std::string SysInfoMacAddressText();
// The regulation regime's name ("Unkown" for a value without one).
std::string SysInfoRegulationText();

// Opens the panel as the Setup tree dialog's current page; nothing without
// the dialog.
void OpenSystemInfoPanel();
