#pragma once
// The Setup page of the network storage services: a form to fill in and
// check one service (its server pinged, its shared directory picked by
// browsing the server), the list of services with their default marks, and
// "Apply", which hands the list to the store. The page edits a copy; leaving
// it with the copy changed asks to save.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HEditText;
class HLabel;
class HListView;
class HNetDiskConnection;
class HNetworkStoragePresetDialog;

// Walks the connection's shares and folders and gives the chosen shared
// directory ("share\folder\..."); false when the user cancelled. The file
// dialogs' layer installs it; without one "Browse" only lists the shares.
using HNetDiskBrowser = bool (*)(HNetDiskConnection& connection, std::string& chosenPath);
void SetNetDiskBrowser(HNetDiskBrowser browser);

// A server's IPv4 address as a host: four fields of one to three digits,
// each at most 255, the first 1 to 223, the last neither 0 nor 255.
bool ValidateIpAddress(const std::string& text);

// The controls of the form and the list, shared by the page and its panels.
struct HServiceForm {
  HEditText* name = nullptr;
  HEditText* device = nullptr;
  HEditText* ip = nullptr;
  HEditText* user = nullptr;
  HEditText* password = nullptr;
  HEditText* share = nullptr;
  HLabel* pingStatus = nullptr;
  HListView* list = nullptr;
  HButton* apply = nullptr;
  HButton* add = nullptr;
  HButton* update = nullptr;
  HButton* clear = nullptr;
  HButton* browse = nullptr;
  HButton* ping = nullptr;
  HButton* makeDefault = nullptr;
  HButton* remove = nullptr;
};

class HConfigureServicePanel : public HPanelCtrl {
 public:
  HConfigureServicePanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HConfigureServicePanel"; }
  void OnChildMail(HChildMessage& record) override;
  void Attach(HNetworkStoragePresetDialog* page, HServiceForm* form) {
    m_page = page;
    m_form = form;
  }

  bool ValidateForm();
  bool ValidateServerAddress();
  HNetworkStoragePresetData GatherForm() const;
  bool AddService();
  bool UpdateService();
  void ClearForm();
  void PingServer();
  void BrowseShares();

 private:
  HNetworkStoragePresetDialog* m_page = nullptr;
  HServiceForm* m_form = nullptr;
};

class HServiceListPanel : public HPanelCtrl {
 public:
  HServiceListPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HServiceListPanel"; }
  void OnChildMail(HChildMessage& record) override;
  void Attach(HNetworkStoragePresetDialog* page, HServiceForm* form) {
    m_page = page;
    m_form = form;
  }
  void DeleteService();
  void ToggleDefault();

 private:
  HNetworkStoragePresetDialog* m_page = nullptr;
  HServiceForm* m_form = nullptr;
};

class HNetworkStoragePresetDialog : public HPanelCtrl {
 public:
  enum Control : int32_t {
    kApply = 0x8000,
    kConfigurePanel = 0x8001,
    kConfigureGroup = 0x8002,
    kNameEdit = 0x8005,
    kUserEdit = 0x8007,
    kShareEdit = 0x8009,
    kAdd = 0x800A,
    kUpdate = 0x800B,
    kClear = 0x800C,
    kBrowse = 0x800D,
    kIpEdit = 0x8010,
    kPasswordEdit = 0x8011,
    kPing = 0x8012,
    kPingStatus = 0x8013,
    kDeviceEdit = 0x8014,
    kListPanel = 0x8015,
    kListGroup = 0x8016,
    kList = 0x8017,
    kDefault = 0x8018,
    kDelete = 0x8019,
  };
  static constexpr int32_t kPageId = 951;
  // The function item of the Setup menu that opens the page.
  static constexpr int32_t kFunctionId = SETUP_FUNC_NETWORK_STORAGE;
  static constexpr uint16_t kIpLimit = 16, kShareLimit = 256;
  // Longest shared directory the share layer takes.
  static constexpr size_t kMaxSharePath = 255;

  HNetworkStoragePresetDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HNetworkStoragePresetDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  bool HasUnsavedChanges() override { return IsModified(); }
  void SaveChanges() override { Save(); }

  bool IsModified() const { return m_working != m_saved; }
  void Save() { Apply(); }
  void Apply();
  void LoadService(const std::string& name);
  // Re-enables the buttons that need a selected row.
  void UpdateButtons();

  std::vector<HNetworkStoragePresetData>& Working() { return m_working; }
  const std::vector<HNetworkStoragePresetData>& Saved() const { return m_saved; }
  int32_t EditIndex() const { return m_editIndex; }
  void SetEditIndex(int32_t index) { m_editIndex = index; }
  HServiceForm& Form() { return m_form; }
  HConfigureServicePanel* ConfigurePanel() const { return m_configure; }
  HServiceListPanel* ListPanel() const { return m_listPanel; }
  // Appends a row for a service (numbered after the last).
  void AddRow(const HNetworkStoragePresetData& service);

 private:
  bool Exchange(uint16_t phase, std::vector<HNetworkStoragePresetData>& list);
  std::vector<HNetworkStoragePresetData> m_saved;
  HServiceForm m_form;
  std::vector<HNetworkStoragePresetData> m_working;
  int32_t m_editIndex = -1;
  HConfigureServicePanel* m_configure = nullptr;
  HServiceListPanel* m_listPanel = nullptr;
};

// The Setup menu's "Network Storage" entry: its function item sends the
// store the mail that opens the page.
void RegisterNetworkStoragePage();
