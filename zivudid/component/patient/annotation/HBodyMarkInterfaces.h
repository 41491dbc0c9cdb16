#pragma once
// The three interfaces through which the body-mark layer reaches the rest
// of the application: its soft keys and the exam modes' standard libraries,
// the library browser strip, and the notices the application wants of the
// layer. The application installs one implementation of each at start-up;
// until it has, the layer works with defaults that reach nothing outside
// the component (the browser one is the real one: it needs only the
// component).
#include <cstdint>

class HBodyMarkBrowser;
class HBodyMarkDef;
class HBodyMarkLayer;
class HBodyMarkLibDef;
class HBodyMarkProbeCtrl;
class HGraphObject;
class HObject;
class HResourceApplicant;
struct BodyMarkRecord;

constexpr int32_t BODYMARK_MAIL_BROWSER_LIBRARY = 27499;
// To the mail front: body-mark mode started or ended (the "Update Mode"
// key steps the library in between).
constexpr int32_t BODYMARK_MAIL_MODE_STARTED = 27506, BODYMARK_MAIL_MODE_ENDED = 27507;

class HBodyMarkInterface {
 public:
  virtual void ShowMultiButtons(HResourceApplicant*, HBodyMarkLayer*) {}
  virtual void HideMultiButtons(HResourceApplicant*) {}
  // A new soft-key applicant of the owner; the caller deletes it.
  virtual HResourceApplicant* CreateMultiButtonApplicant(HObject*) { return nullptr; }
  virtual int32_t GetLibraryOfExamMode(int32_t examMode) = 0;
  virtual int32_t GetLibraryOfCategory(int32_t category) = 0;
  virtual bool IsLibraryAvailable(int32_t) { return true; }
  virtual bool IsDefinitionAvailable(const HBodyMarkDef*) { return true; }

  // The layer's words for the same operations.
  void ShowSoftKeys(HResourceApplicant* applicant, HBodyMarkLayer* layer) { ShowMultiButtons(applicant, layer); }
  void HideSoftKeys(HResourceApplicant* applicant) { HideMultiButtons(applicant); }
  HResourceApplicant* CreateSoftKeyApplicant(HObject* owner) { return CreateMultiButtonApplicant(owner); }
  int32_t DefaultLibraryFor(int32_t examMode) { return GetLibraryOfExamMode(examMode); }
  bool IsLibraryShown(int32_t libraryId) { return IsLibraryAvailable(libraryId); }
  bool IsDefShown(const HBodyMarkDef* def) { return IsDefinitionAvailable(def); }

 protected:
  // Never deleted through this base: the one implementation lives for the run.
  ~HBodyMarkInterface() = default;
};

class HBodyMarkBrowserInterface {
 public:
  virtual HBodyMarkBrowser* CreateBrowser(HGraphObject* parent, int32_t objectId, HBodyMarkLibDef* library,
                                          int32_t selectedIndex) = 0;
  virtual void ShowLibrary(HBodyMarkLibDef* library, int32_t page, int32_t selectedIndex) = 0;
  virtual bool IsBrowserSuspended() = 0;
  virtual HBodyMarkBrowser* GetBrowser() = 0;
  virtual HBodyMarkLibDef* GetShownLibrary() = 0;
  virtual void TurnPage(bool forward) = 0;
  virtual void RefreshBrowser() = 0;
  virtual void DestroyBrowser() = 0;

  HBodyMarkBrowser* OpenBrowser(HGraphObject* parent, int32_t objectId, HBodyMarkLibDef* library, int32_t index) {
    return CreateBrowser(parent, objectId, library, index);
  }
  void CloseBrowser() { DestroyBrowser(); }
  bool IsBrowserClosed() { return IsBrowserSuspended(); }
  void StepBrowserPage(bool forward) { TurnPage(forward); }

 protected:
  ~HBodyMarkBrowserInterface() = default;
};

// The component's own browser keeper, one for the run.
class HBodyMarkBrowserInterfaceImp : public HBodyMarkBrowserInterface {
 public:
  HBodyMarkBrowser* CreateBrowser(HGraphObject* parent, int32_t objectId, HBodyMarkLibDef* library,
                                  int32_t selectedIndex) override;
  void ShowLibrary(HBodyMarkLibDef* library, int32_t page, int32_t selectedIndex) override;
  bool IsBrowserSuspended() override { return false; }
  HBodyMarkBrowser* GetBrowser() override;
  HBodyMarkLibDef* GetShownLibrary() override;
  void TurnPage(bool forward) override;
  void RefreshBrowser() override;
  void DestroyBrowser() override;

 private:
  HBodyMarkBrowser* m_browser = nullptr;  // a child of whoever the layer named
  int32_t m_browserId = 0;
};

class HBodyMarkEventNotifyInterface {
 public:
  virtual void OnLayerActivated() = 0;
  virtual void OnLayerDeactivated() = 0;
  virtual void SetBodyMarkKeyActive(bool active) = 0;
  virtual void OnMarkEditing(bool editing) = 0;
  // `dockKey`: the image area the dock lies on; an emptied slot reports a
  // cleared record.
  virtual void ReportPlacement(int32_t dockKey, const BodyMarkRecord& record, int32_t index) = 0;
  virtual void OnProbeMarkerChanged(HBodyMarkProbeCtrl*) {}

  void OnModeStart() { OnLayerActivated(); }
  void OnModeEnd() { OnLayerDeactivated(); }
  void EnableBodyMarkInput(bool on) { SetBodyMarkKeyActive(on); }
  void OnEditing(bool editing) { OnMarkEditing(editing); }
  void OnRecordChanged(int32_t areaId, const BodyMarkRecord& record, int32_t slot) {
    ReportPlacement(areaId, record, slot);
  }
  void PointerToBrowser(HBodyMarkProbeCtrl* probe) { OnProbeMarkerChanged(probe); }

 protected:
  ~HBodyMarkEventNotifyInterface() = default;
};

// The installed implementations, or the component's defaults.
HBodyMarkInterface& GetBodyMarkInterface();
HBodyMarkBrowserInterface& GetBodyMarkBrowserInterface();
HBodyMarkEventNotifyInterface& GetBodyMarkEventNotify();
// Null puts the default back.
void InstallBodyMarkInterfaces(HBodyMarkInterface* marks, HBodyMarkBrowserInterface* browser,
                               HBodyMarkEventNotifyInterface* events);
