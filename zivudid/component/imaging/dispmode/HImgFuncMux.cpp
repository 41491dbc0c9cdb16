/*
 * Collects the tint publications of the image roles and routes the two common tint mails back to
 * the image that stands for the mode, with OnMail sorting both directions by mail id. Incoming
 * tint maps and switches go out again under the mux's own id, and a switch change or a new display
 * mode can also refresh the Colorize item. For a request, MainImageOf picks the image, RowOf gives
 * that image's own mail, and the role's transmitter receives it. No tint is stored here: the PW
 * mode and the switch states are asked for when needed.
 */
#include "zivudid/component/imaging/dispmode/HImgFuncMux.h"

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr int32_t kBTransmitter = B_TRANSMITTER_ID, kMTransmitter = M_TRANSMITTER_ID,
                  kPwTransmitter = PW_TRANSMITTER_ID, kCwTransmitter = CW_TRANSMITTER_ID,
                  kAmTransmitter = AM_IMAGE_TRANSMITTER_ID, kWideViewImage = 3745,
                  kPreviewTransmitter = VolumeRenderMail::kPreviewTransmitterId,
                  kRenderTransmitter = VolumeRenderMail::kRenderTransmitterId;
constexpr int32_t kInTransitionMail = 25256, kPwModeMail = HBePwTDIMode::kModeMail;
constexpr uint16_t kAskValueOp = 9, kTakeValueOp = 4;

// Who publishes the tints the mux gathers.
struct Subscription {
  int32_t sender;
  // Places left out are zero, and the constructor skips them.
  int32_t mails[5];
};
constexpr Subscription kSubscriptions[] = {
    {kBTransmitter, {2244, 2302}},
    {kPwTransmitter, {2269, 2304, 2423, 2422, 2397}},
    {kCwTransmitter, {2269, 2304}},
    {kMTransmitter, {2245, 2303}},
    {kAmTransmitter, {2350, 2349}},
    {kWideViewImage, {2306, 2307}},
    {kRenderTransmitter, {2188, 2187}},
    {kPreviewTransmitter, {2214, 2213}},
    {DISP_MODE_CONTEXT_ID, {DISP_MODE_CHANGED_MAIL}},
};
// 2422, 2423 and 2397 stand in neither list, because OnMail must ask which mode the PW image is in
// before it acts on them.
constexpr int32_t kFunctionMails[] = {2188, 2214, 2244, 2245, 2269, 2306, 2350};
constexpr int32_t kStateMails[] = {2187, 2213, 2302, 2303, 2304, 2307, 2349};
constexpr int32_t kPwTissueState = 2422, kPwTissueFunction = 2423, kPwMode = 2397;

// An image's tint map and tint switch by its kind; a PW image in its
// tissue mode has a row of its own.
struct FunctionRow {
  int32_t kind;
  bool pwTissue;
  int32_t mapMail, switchMail;
};
// PW and CW share 24994 and 25030, so only the transmitter tells them apart. The switch id is both
// the mail forwarded and the parameter id UpdateFunctionItem reads from the image.
constexpr FunctionRow kRows[] = {
    {HModeImage::kBC, false, 24975, 25028}, {HModeImage::kM, false, 24976, 25029},
    {HModeImage::kPw, false, 24994, 25030}, {HModeImage::kPw, true, 25162, 25163},
    {HModeImage::kCw, false, 24994, 25030}, {HModeImage::kAM, false, 25118, 25117},
    {HModeImage::kWideView, false, 25032, 25031}, {HModeImage::kVolumeRender, false, 24948, 24883},
    {HModeImage::kVolumePreview, false, 24918, 24917},
};

// The tissue flag counts for PW only: kM with true still finds the M row, while kPw with true
// finds 25162 and 25163. A kind without a row gives null.
const FunctionRow* RowOf(int32_t kind, bool pwTissue) {
  for (const FunctionRow& r : kRows)
    if (r.kind == kind && (kind != HModeImage::kPw || r.pwTissue == pwTissue)) return &r;
  return nullptr;
}

template <size_t N>
bool In(const int32_t (&list)[N], int32_t mail) {
  for (int32_t m : list)
    if (m == mail) return true;
  return false;
}

// The image that stands for the mode and the role that reaches it, in
// the order the mode's images are looked at.
struct MainImage {
  const HModeImage* image = nullptr;
  int32_t transmitter = 0;
};
// The first match wins, so an M trace shown beside a B picture makes M the main image. With
// nothing shown the image stays null and the transmitter 0.
MainImage MainImageOf(const HDispModeInfo& m) {
  if (m.shownMCount > 0 && m.shownM[0]) return {m.shownM[0], kMTransmitter};
  if (m.pwShown && m.pwImg) return {m.pwImg, kPwTransmitter};
  if (m.cwShown && m.cwImg) return {m.cwImg, kCwTransmitter};
  if (m.amShown && m.amImg) return {m.amImg, kAmTransmitter};
  for (int32_t i = 0; i < m.shown2DCount && i < 4; ++i)
    if (m.shown2D[i]) return {m.shown2D[i], kBTransmitter};
  if (m.wideViewReconShown && m.wideViewReconImg) return {m.wideViewReconImg, kWideViewImage};
  if (m.volumePreviewShown && m.volumePreviewImg) return {m.volumePreviewImg, kPreviewTransmitter};
  if (m.volumeRenderShown && m.volumeRenderImg) return {m.volumeRenderImg, kRenderTransmitter};
  return {};
}

}  // namespace

HImgFuncMux::HImgFuncMux(HObject* parent) : HObject(parent, kObjectId) {
  for (const Subscription& s : kSubscriptions)
    for (int32_t mail : s.mails)
      if (mail) SubscribeMail(mail, s.sender);
}

// The result is preset to -1 because a transmitter without a partner leaves it as it was; a preset
// of 0 would read as plain PW.
int32_t HImgFuncMux::PwModeWord() {
  const intptr_t unanswered = -1;
  HMessage query(this, kPwTransmitter, kPwModeMail, kAskValueOp, 0, 0, unanswered);
  if (HObject* pw = HObjectIdTable::Find(kPwTransmitter)) pw->OnMail(query);
  return static_cast<int32_t>(query.result);
}

void HImgFuncMux::OnMail(HMessage& record) {
  const int32_t mail = record.mailId;
  if (In(kFunctionMails, mail)) {
    PublishImageFunction(record.param, record.data);
  } else if (In(kStateMails, mail)) {
    PublishImageState(record.param, record.data);
  } else if (mail == DISP_MODE_CHANGED_MAIL) {
    UpdateFunctionItem(reinterpret_cast<const HDispModeInfo*>(record.data));
  } else if (mail == kPwMode) {
    // The PW image changed between its modes: the switch of the mode it
    // is in now is the one in force.
    const int32_t word = PwModeWord();
    // Past this check the word is 0 or 1, and both have a PW row, so the row is used without a
    // null test.
    if (word != 0 && word != 1) return;
    const FunctionRow* row = RowOf(HModeImage::kPw, word == 1);
    // The two modes have separate switches, 25030 and 25163, so the one now in force is read and
    // published as 0 or 1.
    PublishImageState(kTakeValueOp, SendMail(kPwTransmitter, row->switchMail, kAskValueOp, 0) != 0 ? 1 : 0);
  } else if (mail == kPwTissueState || mail == kPwTissueFunction) {
    // The tissue tints are dropped unless the PW image is in its tissue mode.
    if (PwModeWord() != 1) return;
    if (mail == kPwTissueState)
      PublishImageState(record.param, record.data);
    else
      PublishImageFunction(record.param, record.data);
  } else if (mail == kMapMail || mail == kSwitchMail) {
    ForwardToMainImage(record, mail == kMapMail);
  }
}

void HImgFuncMux::PublishImageFunction(uint16_t param, intptr_t data) {
  PublishMail(kFunctionPublished, param, data);
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kFunctionPublished, param, data));
}

void HImgFuncMux::PublishImageState(uint16_t param, intptr_t data) {
  PublishMail(kStatePublished, param, data);
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kStatePublished, param, data));
  // During a mode transition the item is left alone; the mode-changed mail runs the update itself.
  if (SendMail(DISP_MODE_CONTEXT_ID, kInTransitionMail, 0, 0) != 0) return;
  UpdateFunctionItem(reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0)));
}

bool HImgFuncMux::ForwardToMainImage(HMessage& record, bool mapColumn) {
  const auto* mode = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  if (!mode) return false;
  const MainImage main = MainImageOf(*mode);
  if (!main.image) return false;
  const bool tissue = main.image->GetKind() == HModeImage::kPw && PwModeWord() == 1;
  const FunctionRow* row = RowOf(main.image->GetKind(), tissue);
  if (!row) return false;
  // With an M trace as main image, 25073 goes to the M transmitter as 24976. The caller's result
  // travels along and comes back, so a preset answer survives when nobody fills it in.
  HMessage forwarded(this, main.transmitter, mapColumn ? row->mapMail : row->switchMail, record.param, record.data, 0,
                     record.result);
  if (HObject* to = HObjectIdTable::Find(main.transmitter)) to->OnMail(forwarded);
  record.result = forwarded.result;
  return true;
}

void HImgFuncMux::UpdateFunctionItem(const HDispModeInfo* mode) {
  // Without the item (a program without the cine page) nothing is marked.
  const HFuncItemCatalog& catalog = GetFuncItemCatalog();
  if (!mode || !catalog.Exists(kColorizeItem)) return;
  // Whether an image is tinted, asked of the image itself.
  const auto tinted = [&](const HModeImage* image, bool pwTissue = false) {
    const FunctionRow* row = image ? RowOf(image->GetKind(), pwTissue) : nullptr;
    if (!row) return false;
    // The image is read under its own object id and not through its role, so each of several 2D
    // pictures answers for itself. One that writes nothing counts as untinted.
    HImgParaValue value{row->switchMail, 0, 0};
    SendMail(image->GetObjectId(), IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&value));
    return value.value != 0;
  };
  // Order matters: one tinted 2D picture sets the flag, but the single B, M, PW, CW and AM steps
  // replace it, so a tinted B beside an untinted M gives false. The wide-view and volume steps
  // after them can only raise it.
  bool flag = false;
  for (int32_t i = 0; i < mode->shown2DCount && i < 4; ++i) flag = flag || tinted(mode->shown2D[i]);
  if (mode->singleBShown && mode->singleBImg) flag = tinted(mode->singleBImg);
  if (mode->shownMCount > 0) flag = tinted(mode->shownM[0]);
  if (mode->pwShown && mode->pwImg) {
    const int32_t word = PwModeWord();
    if (word == 0 || word == 1) flag = tinted(mode->pwImg, word == 1);
  }
  if (mode->cwShown && mode->cwImg) flag = tinted(mode->cwImg);
  if (mode->amShown && mode->amImg) flag = tinted(mode->amImg);
  if (mode->wideViewReconShown) flag = tinted(mode->wideViewReconImg) || flag;
  if (mode->volumePreviewShown) flag = tinted(mode->volumePreviewImg) || flag;
  if (mode->volumeRenderShown) flag = tinted(mode->volumeRenderImg) || flag;
  // The lamp is told only when it changes: each telling goes out to the
  // panel, the menus and the touch keys.
  HFuncItem item;
  catalog.Find(item, kColorizeItem);
  if (((item.flags & FUNC_FLAG_OFF) == 0) == flag) return;
  // The mail carries this constant's address, so it is static and outlives the call.
  static const int32_t kItem = kColorizeItem;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, static_cast<uint16_t>(flag ? 1 : 0x101), reinterpret_cast<intptr_t>(&kItem));
}
