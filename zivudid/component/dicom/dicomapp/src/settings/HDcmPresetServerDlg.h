#pragma once
// The Setup page of the DICOM server devices: a name and an IPv4 address
// each. The user adds, deletes and pings; the list is handed to the DICOM
// manager on Apply and when the page closes, so leaving keeps the edits.
// Below the ping result, a device's TLS: the check box and its CA,
// certificate and private key files (system paths). Add takes them for the
// new device; with one row of the list chosen they show that device's, and
// Apply (or leaving) keeps what was changed there.
#include <cstdint>
#include <string>

#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

class HButton;
class HCheckBox;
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
    kTls = 32780,
    kCaFile = 32781,
    kCertFile = 32782,
    kKeyFile = 32783,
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
  HCheckBox* TlsBox() const { return m_tls; }
  HEditText* TlsFile(int32_t id) const;
  const HDicomDeviceTls& DeviceTls() const { return m_deviceTls; }

 private:
  void AddRow(const std::string& name, const std::string& address);
  void Store(bool tell);
  // The TLS fields, checked (with a message when tell); false when a file
  // path is refused.
  bool ReadTls(DcmTlsSettings& tls, bool tell) const;
  void ShowTls(const DcmTlsSettings& tls);
  // The name of the one chosen row; empty with none or several.
  std::string ChosenServer() const;

  HDicomTextList m_servers;
  HDicomDeviceTls m_deviceTls;
  HCheckBox* m_tls = nullptr;
  HEditText* m_tlsFiles[3] = {};
  int32_t m_source = kAtStart;
  HEditText* m_name = nullptr;
  HEditText* m_address = nullptr;
  HListView* m_list = nullptr;
  HMultiText* m_result = nullptr;
  HButton* m_buttons[4] = {};
};
