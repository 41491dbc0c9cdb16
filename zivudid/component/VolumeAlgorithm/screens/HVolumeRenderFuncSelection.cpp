/*
 * Keeps one selected function and the controller that serves it, driven by freeze, display-mode
 * and select mails. Requests pass through Select, which checks the table of open functions and
 * tells the menus and view finds; TakeFunction below it only swaps controllers and checks nothing.
 * The table has to be refreshed before Select is called, as both the freeze and the display
 * handling do.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderFuncSelection.h"

#include "zivudid/component/VolumeAlgorithm/screens/H3DAutoRotation.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
constexpr int32_t kRenderDisplay = 0x7000, kFourD = 1;
constexpr uint16_t kSetOp = 4, kQueryOp = 9;
}  // namespace

HVolumeRenderFuncSelectionCtrl::HVolumeRenderFuncSelectionCtrl(HObject* parent, int32_t id,
                                                               IVolumeRenderInterface* facade)
    : HObject(parent, id), m_facade(facade ? *facade : IVolumeRenderInterface::GetInstance()) {
  SubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  SubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID);
}

HVolumeRenderFuncSelectionCtrl::~HVolumeRenderFuncSelectionCtrl() {
  UnsubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  UnsubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID);
  // Ends both controllers while this object's members still exist.
  TakeFunction(kNone);
}

void HVolumeRenderFuncSelectionCtrl::TakeFunction(int32_t function) {
  if (function != kCut && m_cut) {
    delete m_cut;
    m_cut = nullptr;
  }
  // Off its record before it goes (its destruction can ask back); auto
  // rotation asked for again while it runs only ends the rotation. Asked
  // from inside its own mail, it goes once that mail has returned.
  if (H3DAutoRotationCtrl* rotation = m_rotation) {
    m_rotation = nullptr;
    rotation->Retire();
    // With a rotation running, asking for 5 again stops here: the function stays selected without
    // a controller, and the next request for 5 makes a new one.
    if (function == kAutoRotation) {
      m_selected = function;
      return;
    }
  }
  m_selected = function;
  if (function == kCut && !m_cut) m_cut = new HVolumeCutCtrl(this, m_facade);
  if (function == kAutoRotation && !m_rotation) m_rotation = new H3DAutoRotationCtrl(this, &m_facade);
}

bool HVolumeRenderFuncSelectionCtrl::IsAvailable(int32_t function) const {
  // The range test comes first, so kNone (7) is refused without indexing the six flags.
  return function >= 0 && function < static_cast<int32_t>(m_available.size()) &&
         m_available[static_cast<size_t>(function)];
}

void HVolumeRenderFuncSelectionCtrl::UpdateAvailability(bool frozen, int32_t captureMode) {
  m_frozen = frozen;
  // Indexed by function: running opens 0, 1, 2 and 5; frozen in 4D opens 0, 1 and 3; frozen
  // otherwise only 0 and 1. The selection itself is not changed here.
  m_available = {true, true, !frozen, frozen && captureMode == kFourD, false, !frozen};
}

int32_t HVolumeRenderFuncSelectionCtrl::CaptureMode() {
  return static_cast<int32_t>(
      SendMail(VolumeRenderMail::kCaptureModeId, VolumeRenderMail::kCaptureModeMail, kQueryOp, 0));
}

bool HVolumeRenderFuncSelectionCtrl::Select(int32_t function) {
  if (!IsAvailable(function)) return false;
  // The 4D freeze function works on the whole volume: the cuts go first.
  if (function == kFourDFreeze && m_selected != kFourDFreeze && !ConfirmClearVolumeCuts()) return false;
  // The function is in place before the mails go out, so a receiver that asks back gets the new
  // one. Selecting the same function again sends them too.
  TakeFunction(function);
  if (FindObjectById(IMG_MENU_CTRL_ID)) SendMail(IMG_MENU_CTRL_ID, kChangedMail, kSetOp, function);
  // The view finds give the trackball up to the cut pad and the rotation.
  if (FindObjectById(VolumeCutMail::kViewFindingId)) SendMail(VolumeCutMail::kViewFindingId, kChangedMail, kSetOp, function);
  return true;
}

void HVolumeRenderFuncSelectionCtrl::OnFreezeChanged(bool frozen) {
  // Without a current render display a freeze is ignored; entering the display brings its own
  // freeze state.
  if (m_selected == kNone) return;
  UpdateAvailability(frozen, CaptureMode());
  // A cut can outlast a freeze, outside 4D or when clearing the cuts is refused; running again
  // then returns it to the render function. Auto rotation kept through a freeze stays selected.
  if (frozen && m_selected != kFourDFreeze && IsAvailable(kFourDFreeze))
    Select(kFourDFreeze);
  else if (!frozen && (m_selected == 2 || m_selected == kFourDFreeze))
    Select(kRender);
}

void HVolumeRenderFuncSelectionCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case FREEZE_MAIL_ANNOUNCE: OnFreezeChanged(record.data != 0); return;
    case DISP_MODE_CHANGED_MAIL: {
      const auto* info = reinterpret_cast<const HDispModeInfo*>(record.data);
      if (info && info->modeId == kRenderDisplay) {
        // Comes before Select, which reads the table. A display entered frozen in 4D still starts
        // with the render function.
        UpdateAvailability(info->frozen != 0, CaptureMode());
        Select(kRender);
      } else {
        TakeFunction(kNone);
      }
      return;
    }
    case kSelectMail:
      if ((record.param & 0xFF) == kSetOp) {
        // Judged before it is narrowed: a word past 32 bits is no function.
        const intptr_t n = record.data;
        const bool known = n >= 0 && n < static_cast<intptr_t>(m_available.size());
        record.result = known && Select(static_cast<int32_t>(n)) ? 1 : 0;
      } else {
        // Any op but set is answered with the current function, 7 when there is none.
        record.result = m_selected;
      }
      return;
    default: HObject::OnMail(record);
  }
}
