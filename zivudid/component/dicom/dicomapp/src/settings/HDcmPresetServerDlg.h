#pragma once
// The Setup page of the DICOM server devices: a name and an IPv4 address
// each. The user adds, deletes and pings; the list is handed to the DICOM
// manager on Apply and when the page closes, so leaving keeps the edits.
#include <cstdint>
#include <string>

#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

class HButton;
class HEditText;
class HListView;
class HMultiText;

// The ping result's painter: its text always in the look's colour role 176,
// whatever the field's state.
class HPingResultUIDelegate : public HWidgetUIDelegate {
 public:
  static constexpr int32_t kTextRole = 176;
  HPingResultUIDelegate() : HWidgetUIDelegate(22) {}
  uint32_t GetTextColor(HWidget* widget) override;
};

class HDcmPresetServerDlg : public HPanelCtrl {
 public:
  enum Control : int32_t {
    kApply = 0x8000,
    kList = 32770,
    kDelete = 32771,
    kName = 32775,
    kAddress = 32776,
    kAdd = 32777,
    kPing = 32778,
    kResult = 32779,
  };
  enum PingSource : int32_t { kFromAddressField = 0, kFromList = 1, kAtStart = 2 };
  static constexpr int32_t kObjectId = 949;

  HDcmPresetServerDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y);
  ~HDcmPresetServerDlg() override;
  const char* GetClassName() const override { return "HDcmPresetServerDlg"; }
  void OnChildMail(HChildMessage& record) override;

  void SetServerList(const HDicomTextList& list);
  const HDicomTextList& ServerList() const { return m_servers; }
  bool AddServer();
  void DeleteServers();
  void PingServer();
  HEditText* NameEdit() const { return m_name; }
  HEditText* AddressEdit() const { return m_address; }
  HListView* List() const { return m_list; }
  HMultiText* Result() const { return m_result; }
  HButton* Button(int32_t id) const;
  int32_t Source() const { return m_source; }

 private:
  void AddRow(const std::string& name, const std::string& address);
  void Store();

  HDicomTextList m_servers;
  int32_t m_source = kAtStart;
  HEditText* m_name = nullptr;
  HEditText* m_address = nullptr;
  HListView* m_list = nullptr;
  HMultiText* m_result = nullptr;
  HButton* m_buttons[4] = {};
};
