#pragma once
// The Setup page of the scanner's network address: the MAC address, and
// DHCP or a static address, mask and gateway. Apply checks them and has the
// DICOM manager apply them through the network adapter manager. A change of
// the wireless connection refreshes the page after four seconds.
#include <cstdint>
#include <memory>

#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HComboBox;
class HEditText;
class HGroupBox;
class HInterruptDispatcher;

class HLocalTcpIpPresetDlg : public HPanelCtrl {
 public:
  enum Control : int32_t {
    kApply = 0x8000,
    kAdapter = 32770,
    kStationName = 32773,
    kLocation = 32774,
    kMac = 32775,
    kMode = 32776,
    kDhcp = 32777,
    kStatic = 32778,
    kIp = 32779,
    kMask = 32780,
    kGateway = 32781,
  };
  enum Mode : int32_t { kModeDhcp = 1, kModeStatic = 2 };
  static constexpr int32_t kObjectId = 947;
  static constexpr int32_t kWirelessStateMail = MAIL_WLAN_STATE;

  HLocalTcpIpPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y);
  ~HLocalTcpIpPresetDlg() override;
  const char* GetClassName() const override { return "HLocalTcpIpPresetDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  bool HasUnsavedChanges() override;
  void SaveChanges() override { Apply(); }

  void SetAdapterInfo(const NetAdapterInfo& record);
  bool Apply();
  void SetMode(int32_t mode);
  int32_t GetMode();
  HEditText* Field(int32_t id) const;
  HWidget* ApplyButton() const { return m_apply; }
  const NetAdapterInfo& Working() const { return m_working; }
  // The last wireless state any such page acted on (tests).
  static void ForgetWirelessState();

 private:
  void FillControls();
  void ShowAddressFields();
  void ReadControls();
  void RefreshFromAdapters();

  NetAdapterInfo m_working, m_saved;
  int32_t m_adapterIndex = -1;
  HComboBox* m_adapters = nullptr;
  HEditText* m_station = nullptr;
  HEditText* m_location = nullptr;
  HEditText* m_mac = nullptr;
  HGroupBox* m_mode = nullptr;
  HEditText* m_ip = nullptr;
  HEditText* m_mask = nullptr;
  HEditText* m_gateway = nullptr;
  HWidget* m_apply = nullptr;
  std::unique_ptr<HInterruptDispatcher> m_refresh;
};
