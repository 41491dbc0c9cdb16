/*
 * Connects the body-mark layer with the application through three getters, each answering the
 * installed implementation or a default of its own. It also carries records to and from the image
 * areas as encoded blocks in mails, and keeps the browser strip. The strip is a child of another
 * object and can vanish without notice, so the keeper looks it up by id before using it. The
 * installed pointers are looked up at each call, so an installation takes effect at the next one.
 */
#include "zivudid/component/patient/annotation/HBodyMarkInterfaces.h"

#include "src/kernel/HObject.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HBodyMarkBrowser.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/patient/annotation/HBodyMarkPresetParam.h"

namespace {

// Without the application: no soft keys; the exam mode's category comes
// from the preset interface; the image area keeps what its dock reports.
class HComponentBodyMarkInterface : public HBodyMarkInterface {
 public:
  // Without a preset interface the category is -1, and BodyMarkLibraryOfCategory decides what that
  // gives.
  int32_t GetLibraryOfExamMode(int32_t examMode) override {
    HBodyMarkPresetParamInterface* param = BodyMarkConfig().param;
    return BodyMarkLibraryOfCategory(param ? param->GetExamCategory(examMode) : -1);
  }
  int32_t GetLibraryOfCategory(int32_t category) override { return BodyMarkLibraryOfCategory(category); }
  bool IsLibraryAvailable(int32_t libraryId) override { return IsBodyMarkLibraryAvailable(libraryId); }
  bool IsDefinitionAvailable(const HBodyMarkDef* def) override { return IsBodyMarkDefinitionAvailable(def); }
};

// The default notices: a placement goes to its image area and a marker change to the browser,
// while the mode, key and editing notices end here.
class HComponentBodyMarkEvents : public HBodyMarkEventNotifyInterface {
 public:
  void OnLayerActivated() override {}
  void OnLayerDeactivated() override {}
  void SetBodyMarkKeyActive(bool) override {}
  void OnMarkEditing(bool) override {}
  void ReportPlacement(int32_t dockKey, const BodyMarkRecord& record, int32_t index) override {
    ReportBodyMarkToArea(dockKey, record, index);
  }
  void OnProbeMarkerChanged(HBodyMarkProbeCtrl* probe) override {
    // Posted, not sent, so the browser acts after the marker's own handling has returned.
    if (probe) HObject().PostMail(BODYMARK_BROWSER_ID, BODYMARK_BROWSER_MAIL_POINTER_IN, 0, 0);
  }
};

// A null member stands for the default. The pointers are not owned, so an installed object must
// outlive its use here.
struct Installed {
  HBodyMarkInterface* marks = nullptr;
  HBodyMarkBrowserInterface* browser = nullptr;
  HBodyMarkEventNotifyInterface* events = nullptr;
};

// A static inside the function is built at the first call, so it does not depend on the order in
// which source files are initialised.
Installed& Current() {
  static Installed installed;
  return installed;
}

}  // namespace

void ReportBodyMarkToArea(int32_t areaId, const BodyMarkRecord& record, int32_t slot) {
  uint8_t block[BodyMarkRecord::kBlockBytes];
  record.Encode(block);
  // The block lies on this function's stack, so the receiver must copy what it wants before the
  // mail returns.
  HObject().SendMail(areaId, BODYMARK_MAIL_STORE_BLOCK, static_cast<uint16_t>(slot), reinterpret_cast<intptr_t>(block));
}

BodyMarkRecord FetchBodyMarkFromArea(int32_t areaId, int32_t slot) {
  uint8_t block[BodyMarkRecord::kBlockBytes];
  BodyMarkRecord record;
  // An area that does not answer leaves the empty record in the block.
  record.Encode(block);
  HObject().SendMail(areaId, BODYMARK_MAIL_LOAD_BLOCK, static_cast<uint16_t>(slot), reinterpret_cast<intptr_t>(block));
  BodyMarkRecord read;
  // A block that Decode refuses, say with direction 24, yields the empty record and not a
  // half-read one.
  return read.Decode(block) ? read : BodyMarkRecord();
}

HBodyMarkInterface& GetBodyMarkInterface() {
  static HComponentBodyMarkInterface fallback;
  return Current().marks ? *Current().marks : fallback;
}

HBodyMarkBrowserInterface& GetBodyMarkBrowserInterface() {
  static HBodyMarkBrowserInterfaceImp fallback;
  return Current().browser ? *Current().browser : fallback;
}

HBodyMarkEventNotifyInterface& GetBodyMarkEventNotify() {
  static HComponentBodyMarkEvents fallback;
  return Current().events ? *Current().events : fallback;
}

void InstallBodyMarkInterfaces(HBodyMarkInterface* marks, HBodyMarkBrowserInterface* browser,
                               HBodyMarkEventNotifyInterface* events) {
  // The three are replaced together: a null argument puts that default back even when the other
  // two are given.
  Current() = Installed{marks, browser, events};
}

// ---------------------------------------------------------------- browser

HBodyMarkBrowser* HBodyMarkBrowserInterfaceImp::CreateBrowser(HGraphObject* parent, int32_t objectId,
                                                              HBodyMarkLibDef* library, int32_t selectedIndex) {
  HObject().SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_BROWSER_LIBRARY, 0, reinterpret_cast<intptr_t>(library));
  // The layer lays the starting mark itself, so the first layout neither
  // moves the pointer nor lays one.
  m_browser = new HBodyMarkBrowser(parent, objectId, library, selectedIndex, false);
  // GetBrowser needs the id to tell whether the strip still exists.
  m_browserId = objectId;
  m_browser->Show();
  return m_browser;
}

// Compares addresses without reaching through m_browser, which may be deleted already. The members
// that use an existing strip come through here first.
HBodyMarkBrowser* HBodyMarkBrowserInterfaceImp::GetBrowser() {
  // Whoever owned the strip (the system layer) may have taken it with it.
  if (m_browser && FindObjectById(m_browserId) != m_browser) m_browser = nullptr;
  return m_browser;
}

void HBodyMarkBrowserInterfaceImp::ShowLibrary(HBodyMarkLibDef* library, int32_t page, int32_t selectedIndex) {
  HBodyMarkBrowser* browser = GetBrowser();
  if (!browser) return;
  browser->Layout(library, page, selectedIndex);
  HObject().SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_BROWSER_LIBRARY, 0, reinterpret_cast<intptr_t>(library));
}

HBodyMarkLibDef* HBodyMarkBrowserInterfaceImp::GetShownLibrary() {
  HBodyMarkBrowser* browser = GetBrowser();
  return browser ? browser->Library() : nullptr;
}

void HBodyMarkBrowserInterfaceImp::TurnPage(bool forward) {
  if (HBodyMarkBrowser* browser = GetBrowser()) browser->StepPage(forward);
}

void HBodyMarkBrowserInterfaceImp::RefreshBrowser() {
  // The strip draws itself whenever what it shows changes.
}

void HBodyMarkBrowserInterfaceImp::DestroyBrowser() {
  // GetBrowser answers null for a strip that went with its parent, so it is not deleted a second
  // time.
  delete GetBrowser();
  m_browser = nullptr;
}
