/*
 * Declares a panel with a page control and an Apply button, whose tabs share the base class
 * HDcmServicePresetGeneralTabPage. The base has the common controls and the non-virtual steps that
 * add, update, delete and verify, and it leaves what differs between kinds to virtual hooks with
 * defaults. Records pass between the widgets and an AppDcmRemoteConfig through ShowKindFields and
 * ReadKindFields. Each tab is given its data object from outside, and the finished lists are read
 * back from the panel.
 */
#pragma once
// The Setup page of the remote DICOM services, one tab per kind (storage,
// print, worklist, MPPS, storage commitment, query/retrieve). A service binds a server device to an AE title
// and port under a name unique over all kinds. Each tab adds, updates and
// deletes services, marks defaults and verifies one service; they all work
// on one working copy, which the DICOM manager stores on Apply and when the
// page closes.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HCheckBox;
class HComboBox;
class HDcmServicePresetDataCtrl;
class HEditText;
class HLabel;
class HListView;

// Where a tab puts the common controls (the page's own fields come on top).
struct HDcmServicePageLayout {
  struct Box {
    int32_t x, y, w, h;
  };
  Box configureGroup, listGroup, list, status;
  int32_t editRowY[2];  // device and service name row, AE title and port row
  // Two columns and two rows give the four places of the common edit fields.
  int32_t editColumnX[2];
  int32_t editWidth[2], portWidth;
  // This row and the lower one have three places each, six in all, as many as the button ids from
  // kAdd to kVerify.
  int32_t buttonY, buttonX[3], buttonWidth, buttonHeight;
  int32_t lowerY, lowerX[3], lowerWidth, lowerHeight;
};

class HDcmServicePresetGeneralTabPage : public HAbstractPage {
 public:
  enum Control : int32_t {
    // The ids count up from 33001, so kStatus is 33009 and kVerify 33015. The derived tabs start
    // at 33020, which leaves four free numbers here; a fifth new id would collide with
    // kMultiframe. A value inserted in the middle shifts those after it.
    kDevice = 33001, kServiceName, kAeTitle, kPort, kRetries, kInterval, kTimeout, kList, kStatus,
    kAdd, kCancel, kUpdate, kDelete, kDefault, kVerify,
  };
  HDcmServicePresetGeneralTabPage(int32_t id, const char* name, int32_t kind, const HDcmServicePageLayout& layout,
                                  HDcmServicePresetDataCtrl* data);
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;

  // Both verify displays are public, unlike VerifyService, so that code outside the tab can hand
  // in the outcome.
  void ShowVerifyResult(int32_t result, const char* serviceName);
  void ShowVerifyState(int32_t reason);
  void RefreshServiceList(bool scrollToFirst);
  int32_t Kind() const { return m_kind; }
  HComboBox* Device() const { return m_device; }
  HEditText* ServiceName() const { return m_serviceName; }
  HEditText* AeTitle() const { return m_ae; }
  HEditText* Port() const { return m_port; }
  HListView* List() const { return m_list; }
  HLabel* Status() const { return m_status; }
  HButton* Button(int32_t id) const;
  static bool IsNumber(const char* text);

 protected:
  // Builds the tab's own controls, after the common ones.
  virtual void CreateKindControls() {}
  // Counterpart of CreateKindControls. The inline overrides below set their pointers to null and
  // delete nothing, so a new control pointer in a derived tab belongs in this hook as well.
  virtual void ForgetKindControls() {}
  virtual void OnKindChildMail(HChildMessage&) {}
  virtual void ResetEditArea();
  virtual void ResetKindFields() {}
  // The default accepts the record, so a kind without rules of its own needs no override. Only the
  // print tab replaces it here.
  virtual bool CheckKindFields() { return true; }
  virtual void ShowKindFields(const AppDcmRemoteConfig&) {}
  // Has to cover the same fields as ShowKindFields. A field handled in only one of the two would
  // be shown and not stored, or stored and not shown.
  virtual void ReadKindFields(AppDcmRemoteConfig&) {}
  virtual void SetDefault();
  // Retry count for a new record. The storage and print tabs raise it to 3, the other kinds keep
  // 1.
  virtual int32_t NewRecordRetries() const { return 1; }
  // Only the storage tab answers true. Code in the base that works on selected rows must therefore
  // cope with several names, which is why SelectedNames returns a vector.
  virtual bool MultipleRows() const { return false; }

  void ResetPage();
  void OnServiceClicked();
  void AddService();
  void UpdateService();
  void DeleteServices();
  void VerifyService();
  void DeviceChosen();
  void FillChoices();
  void SuggestServiceName();
  bool CheckAeTitle();
  bool CheckPort();
  bool CheckServiceName();
  void ShowSelectedService();
  void ReadFields(AppDcmRemoteConfig& record);
  void SetSingleDefault();
  std::vector<std::string> SelectedNames();
  HComboBox* MakeCombo(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const char* label, int32_t labelX);

  std::string m_name;
  int32_t m_kind;
  HDcmServicePageLayout m_layout;
  // Not const, since the tab changes the working copy through it. Nothing in this declaration
  // makes the tab its owner.
  HDcmServicePresetDataCtrl* m_data;
  // The widget pointers start as null and stay so until a control is assigned. The public
  // accessors hand them out as they are, so a caller can get null.
  HComboBox* m_device = nullptr;
  HEditText* m_serviceName = nullptr;
  HEditText* m_ae = nullptr;
  HEditText* m_port = nullptr;
  HComboBox* m_retries = nullptr;
  HComboBox* m_interval = nullptr;
  HComboBox* m_timeout = nullptr;
  HListView* m_list = nullptr;
  HLabel* m_status = nullptr;
  std::vector<HButton*> m_buttons;
  std::vector<HWidget*> m_hidden;
};

class HDcmServicePresetStoreTabPage : public HDcmServicePresetGeneralTabPage {
 public:
  // The values run from 33020 to 33023, clear of the common ids and of the print ids that begin at
  // 33030.
  enum StoreControl : int32_t { kMultiframe = 33020, kStructuredReport, kCompressionMode, kCompressionRatio };
  explicit HDcmServicePresetStoreTabPage(HDcmServicePresetDataCtrl* data);
  // The code of a mode and ratio, -1 for a pair outside the table; the
  // texts of a code, false for a code outside it.
  static int32_t CompressionCode(const std::string& mode, const std::string& ratio);
  static bool CompressionTexts(int32_t code, std::string& mode, std::string& ratio);

 protected:
  void CreateKindControls() override;
  void ForgetKindControls() override;
  void OnKindChildMail(HChildMessage& record) override;
  void ResetKindFields() override;
  void ShowKindFields(const AppDcmRemoteConfig& record) override;
  void ReadKindFields(AppDcmRemoteConfig& record) override;
  // No other tab here replaces the default marking; the rest keep the base version.
  void SetDefault() override;
  int32_t NewRecordRetries() const override { return 3; }
  bool MultipleRows() const override { return true; }

 public:
  HComboBox* CompressionMode() const { return m_mode; }
  HComboBox* CompressionRatio() const { return m_ratio; }

 private:
  void OnCompressionModeChanged();
  HCheckBox* m_multiframe = nullptr;
  HCheckBox* m_sr = nullptr;
  HComboBox* m_mode = nullptr;
  HComboBox* m_ratio = nullptr;
};

class HDcmServicePresetPrintTabPage : public HDcmServicePresetGeneralTabPage {
 public:
  enum PrintControl : int32_t {
    // Thirteen ids, 33030 to 33042, ending well before the worklist id 33050.
    kCopies = 33030, kFilmSize, kDestination, kSettings, kDisplayFormat, kOrientation, kMedium, kPriority,
    kMagnification, kTrim, kMinDensity, kMaxDensity, kConfigInfo,
  };
  explicit HDcmServicePresetPrintTabPage(HDcmServicePresetDataCtrl* data);
  HComboBox* Combo(int32_t id) const;
  HEditText* MinDensity() const { return m_min; }
  HEditText* MaxDensity() const { return m_max; }
  // The 32 display formats of an orientation (0 portrait, 1 landscape).
  static std::vector<std::string> DisplayFormats(int32_t orientation);

 protected:
  void CreateKindControls() override;
  void ForgetKindControls() override;
  void OnKindChildMail(HChildMessage& record) override;
  // The print tab replaces the whole reset of the edit area and not just the hook for its own
  // fields, so a change to the base version may need a matching one here.
  void ResetEditArea() override;
  void ResetKindFields() override;
  bool CheckKindFields() override;
  void ShowKindFields(const AppDcmRemoteConfig& record) override;
  void ReadKindFields(AppDcmRemoteConfig& record) override;
  int32_t NewRecordRetries() const override { return 3; }

 private:
  // The formats depend on the orientation, so a position in the list means nothing without the
  // orientation it was filled for.
  void FillDisplayFormats(int32_t orientation);
  bool CheckCopies();
  bool CheckDensities();
  std::vector<HComboBox*> m_combos;
  HEditText* m_min = nullptr;
  HEditText* m_max = nullptr;
  HEditText* m_config = nullptr;
};

class HDcmServicePresetWorklistTabPage : public HDcmServicePresetGeneralTabPage {
 public:
  static constexpr int32_t kScheduledAe = 33050;
  explicit HDcmServicePresetWorklistTabPage(HDcmServicePresetDataCtrl* data);
  HEditText* ScheduledAe() const { return m_scheduled; }

 protected:
  void CreateKindControls() override;
  void ForgetKindControls() override { m_scheduled = nullptr; }
  void ResetKindFields() override;
  void ShowKindFields(const AppDcmRemoteConfig& record) override;
  void ReadKindFields(AppDcmRemoteConfig& record) override;

 private:
  HEditText* m_scheduled = nullptr;
};

// Adds nothing but a constructor. The hooks keep their defaults: no extra controls, a kind check
// that passes, one retry and single rows.
class HDcmServicePresetMPPSTabPage : public HDcmServicePresetGeneralTabPage {
 public:
  explicit HDcmServicePresetMPPSTabPage(HDcmServicePresetDataCtrl* data);
};

// A commitment service confirms the sends of one storage service, named here.
class HDcmServicePresetSCTabPage : public HDcmServicePresetGeneralTabPage {
 public:
  static constexpr int32_t kAssociatedStorage = 33060;
  explicit HDcmServicePresetSCTabPage(HDcmServicePresetDataCtrl* data);
  HComboBox* AssociatedStorage() const { return m_storage; }

 protected:
  void CreateKindControls() override;
  void ForgetKindControls() override { m_storage = nullptr; }
  void ResetKindFields() override;
  void ShowKindFields(const AppDcmRemoteConfig& record) override;
  void ReadKindFields(AppDcmRemoteConfig& record) override;

 private:
  HComboBox* m_storage = nullptr;
};

// The remote archives the Patient List's query/retrieve screen asks.
class HDcmServicePresetQRTabPage : public HDcmServicePresetGeneralTabPage {
 public:
  explicit HDcmServicePresetQRTabPage(HDcmServicePresetDataCtrl* data);
};

class HDcmServicePresetDlg : public HPanelCtrl {
 public:
  static constexpr int32_t kObjectId = 950;
  // 0x8000 is 32768 and 0x8001 is 32769, both below the first tab control id 33001, so a sender id
  // cannot be mistaken for one of the tab controls.
  static constexpr int32_t kApply = 0x8000;
  static constexpr int32_t kPages = 0x8001;

  // The lists arrive as const references, so edits do not reach the caller's own lists through
  // them. The caller fetches the result with GetServices and GetDefaults.
  HDcmServicePresetDlg(const HDicomTextList& devices, const HDicomServiceList& services, const HDicomTextList& defaults,
                       const DcmFrmDataStruct::DcmLocalConfig& local, HObject* parent, int32_t objectId, int32_t x,
                       int32_t y);
  ~HDcmServicePresetDlg() override;
  const char* GetClassName() const override { return "HDcmServicePresetDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  // Returns a reference, as GetDefaults does. A caller that needs the list after the panel is gone
  // has to copy it.
  const HDicomServiceList& GetServices() const;
  const HDicomTextList& GetDefaults() const;
  HDcmServicePresetDataCtrl* Data() const { return m_data; }
  HPageCtrl* Pages() const { return m_pages; }
  // Typed as the common base, so callers can treat the tabs alike and ask Kind() which one it is.
  HDcmServicePresetGeneralTabPage* CurrentPage() const;
  HWidget* ApplyButton() const { return m_apply; }

 private:
  HDcmServicePresetDataCtrl* m_data = nullptr;
  HPageCtrl* m_pages = nullptr;
  HWidget* m_apply = nullptr;
};
