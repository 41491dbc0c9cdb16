#pragma once
// "Data Manager": what the external video recorder holds, the titles of its
// DVD with the disc itself (rename, erase, export, finalize) and the titles
// of its hard disk. The dialog never talks to the recorder: it hands command
// packets to the recorder screen (367), hears the recorder's answers from
// the recorder state as mails, and reads the title list from the title data
// file the state writes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/periapp/serial/HDvrLink.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

class HButton;
class HGraphObject;
class HDvrDataMngDlg;
class HEditText;
class HLabel;
class HListView;
class HProgressCtrl;
class HProgressDlg;

// The packet to the recorder screen (mail 20643): command, sub-command,
// title operation, title number (little-endian, from 1), then the length of
// a UTF-8 text with its terminating zero and the text.
constexpr size_t DVR_PACKET_BYTES = 128;
constexpr size_t DVR_PACKET_TEXT = DVR_PACKET_BYTES - 6;
using HDvrPacket = std::array<uint8_t, DVR_PACKET_BYTES>;
HDvrPacket MakeDvrPacket(uint8_t command, uint8_t sub, uint8_t operation = 0, uint16_t title = 0,
                         const std::string& utf8 = std::string());

enum HDvrTitleOperation : uint8_t { DVR_TITLE_RENAME = 4, DVR_TITLE_EXPORT = 5, DVR_TITLE_ERASE = 6 };

struct HDvrTitle {
  std::string number, name, date, time;
  bool operator==(const HDvrTitle&) const = default;
};

// The title data file as read: the recorder's hard disk, or a DVD with its
// name, type and whether it is still open; space left and in all; the titles.
struct HDvrTitleData {
  bool hdd = false;
  std::string discName, discType;
  bool unfinalized = false;
  int32_t remaining = 0, total = 0;
  std::vector<HDvrTitle> titles;
  // Percent of the space used; 0 for a total of 0.
  int32_t UsedPercent() const;
};
// Texts come out in the program's code page; false when the file cannot be
// opened.
bool ReadDvrTitleData(const std::string& hostPath, HDvrTitleData& data);

// Which DVD controls a disc type allows.
struct HDvdButtons {
  bool titleRename = false, titleErase = false, titleExport = false;
  bool discRename = false, discErase = false, finalize = false, discExport = false;
  bool operator==(const HDvdButtons&) const = default;
};
HDvdButtons DvdButtonsFor(const std::string& type, bool unfinalized);

// What both pages share: the title list, the title-name edit, the space bar,
// the packets of the title buttons. The widgets exist only while the page
// is current; what they show is kept here.
class HDataMngPageBase : public HAbstractPage {
 public:
  static constexpr int32_t kNone = 2, kRenaming = 0, kErasing = 1;
  HDataMngPageBase(int32_t id, HDvrDataMngDlg* dialog);
  void CreateContent() override;
  void ReleaseContent() override;
  void OnPageShown() override;
  void OnChildMail(HChildMessage& record) override;

  // The title data file's contents shown.
  virtual void Load(const HDvrTitleData& data);
  void SelectRow(int32_t row);
  void TitleRename();
  void TitleErase();
  void TitleExport();
  // The recorder's answer that the operation ended.
  void OperationCompleted();

  int32_t GetPending() const { return m_pending; }
  void SetPending(int32_t pending) { m_pending = pending; }
  const std::vector<HDvrTitle>& GetTitles() const { return m_titles; }
  int32_t GetSelectedRow() const { return m_selected; }
  int32_t GetUsedPercent() const { return m_used; }
  HEditText* GetTitleEdit() const { return m_titleEdit; }
  HListView* GetList() const { return m_list; }
  HButton* GetButtonById(int32_t id) const;

 protected:
  struct Layout {
    int32_t bar, barWidth, group, groupY, groupHeight, list, listHeight, edit, editX, editY, editHeight;
    int32_t rename, erase, exportId, buttonX, buttonY0, buttonStep, buttonHeight;
    const char *groupText, *renameText, *eraseText, *exportText;
  };
  virtual const Layout& GetLayout() const = 0;
  virtual uint8_t ListRequest() const = 0;
  virtual void CreateMore() {}
  virtual void UpdateButtons();
  // The widgets, while they exist, show what the page holds.
  void Refill();
  void Send(const HDvrPacket& packet);
  std::string EditText(HEditText* edit) const;
  HButton* MakeButton(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const char* text);

  HDvrDataMngDlg* m_dialog;
  bool m_first = true;
  int32_t m_pending = kNone;
  std::vector<HDvrTitle> m_titles;
  int32_t m_used = 0;
  int32_t m_selected = -1;
  std::string m_titleName;
  HListView* m_list = nullptr;
  HEditText* m_titleEdit = nullptr;
  HProgressCtrl* m_bar = nullptr;
  std::vector<HButton*> m_buttons;
};

class HDvdDataMngPage : public HDataMngPageBase {
 public:
  static constexpr int32_t kId = 32769;
  enum ControlId : int32_t {
    kBar = 32770, kTitleGroup = 32771, kList = 32772, kTitleEdit = 32773, kTitleErase = 32774, kTitleRename = 32775,
    kTitleExport = 32776, kDiscGroup = 32777, kDiscEdit = 32778, kFinalize = 32779, kDiscErase = 32780,
    kDiscExport = 32781, kDiscRename = 32782, kTypeLabel = 32783,
  };
  explicit HDvdDataMngPage(HDvrDataMngDlg* dialog) : HDataMngPageBase(kId, dialog) {}
  const char* GetClassName() const override { return "HDvdDataMngPage"; }
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  void Load(const HDvrTitleData& data) override;
  void DiscRename();
  void DiscErase();
  void DiscFinalize();
  void DiscExport();
  const std::string& GetTypeText() const { return m_typeText; }
  const HDvdButtons& GetButtons() const { return m_flags; }
  HEditText* GetDiscEdit() const { return m_discEdit; }

 private:
  const Layout& GetLayout() const override;
  uint8_t ListRequest() const override { return 52; }
  void CreateMore() override;
  void UpdateButtons() override;

  HDvdButtons m_flags;
  std::string m_discName;
  std::string m_typeText;
  HEditText* m_discEdit = nullptr;
  HLabel* m_typeLabel = nullptr;
};

class HHddDataMngPage : public HDataMngPageBase {
 public:
  static constexpr int32_t kId = 32784;
  enum ControlId : int32_t {
    kBar = 32785, kTitleGroup = 32786, kTitleEdit = 32787, kList = 32788, kTitleRename = 32789, kTitleErase = 32790,
    kTitleExport = 32791,
  };
  explicit HHddDataMngPage(HDvrDataMngDlg* dialog) : HDataMngPageBase(kId, dialog) {}
  const char* GetClassName() const override { return "HHddDataMngPage"; }

 private:
  const Layout& GetLayout() const override;
  uint8_t ListRequest() const override { return 51; }
};

class HDvrDataMngDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = DVR_WINDOW_ID;
  enum ControlId : int32_t { kPages = 32768, kExit = 32792, kNote = 32793 };
  HDvrDataMngDlg();
  ~HDvrDataMngDlg() override;
  const char* GetClassName() const override { return "HDvrDataMngDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  // "Exit": the recorder hears the manager closed.
  void OnCancel() override;

  void SetNote(const char* text);
  const std::string& GetNote() const { return m_note; }
  void OpenWaiting();
  void CloseWait();
  bool IsWaiting() const { return m_waiting.IsOpen(); }
  HProgressDlg* GetProgress() const { return m_progress.get(); }
  HPageCtrl* GetPages() const { return m_pages; }
  HDvdDataMngPage* GetDvdPage() const { return m_dvd; }
  HHddDataMngPage* GetHddPage() const { return m_hdd; }
  // Reads the title data file into its page, which becomes current.
  void TitleDataReady();

 private:
  HPageCtrl* m_pages = nullptr;
  HDvdDataMngPage* m_dvd = nullptr;
  HHddDataMngPage* m_hdd = nullptr;
  HLabel* m_noteLabel = nullptr;
  std::string m_note;
  std::unique_ptr<HProgressDlg> m_progress;
  HWaitingDlgHolder m_waiting;
};
