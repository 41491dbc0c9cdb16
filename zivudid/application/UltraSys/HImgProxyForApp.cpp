/*
 * Turns the imaging side's mode, format, freeze and per-image mails into a few notices for the
 * application, telling it which images are on screen, where they lie and what scales they carry.
 * Notices are queued while a batch of changes runs and published in order when CHANGE_SET_MAIL
 * ends it; the warnings that images are about to go are published at once. Set notices and queries
 * hand out the address of one shared set, rebuilt in place, so a receiver reads its latest
 * contents. A mode switch opens with OnModeChanging and closes with OnModeChanged, and image mails
 * arriving between the two are parked, reduced to a survivor's id or dropped. Subscriptions to
 * single images follow the description of the current mode, together with the last record heard of
 * each image, so that a mail which alters nothing is not passed on.
 */
#include "zivudid/application/UltraSys/HImgProxyForApp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "src/kernel/HStateMails.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBeRecords.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"

namespace {
constexpr int32_t kFormatChanging = 2317, kFormatChanged = 2318, kImagesReplaced = 2347;
// As a mail's parameter this asks for a setting's present value; the exam mode and the contrast
// dual live switch are read with it.
constexpr uint16_t kValueQuery = 9;
// The images' own change mails.
constexpr int32_t kRecordRefresh = 2059, kImageUpdate = 2301, kGeometry = 2337, kColourMap = 2312;
constexpr int32_t kReverse = 2294, kTdiReverse = 2409, kVelocity = 2292, kAutoCalc = 2342, kTdiAutoCalc = 2429;
constexpr int32_t kScaleDone = 2343, kTraceMax = 2274, kTdiTraceMax = 2410, kTraceMean = 2275, kTdiTraceMean = 2412;
constexpr int32_t kTraceRange = 2277, kTdiTraceRange = 2411, kTraceSmooth = 2428, kTdiTraceSmooth = 2426;
constexpr int32_t kTraceThreshold = 2427, kTdiTraceThreshold = 2425;
constexpr int32_t kFirstViewShown = 2168, kRenderLayout = 2216, kRenderSelect = 2208, kWideViewChange = 2341;
constexpr int32_t kLineMoved = 2360, kLineSet = 2363;
// Ids are laid out in blocks and converted by arithmetic. Views follow 3509 (four, to 3512);
// strips run from 3867 to 3870 and own three lines each from 3871 on, so the last line is 3871 + 4
// * 3 - 1 = 3882. ContainerIdOf repeats these numbers for the way back, so both places must change
// together.
constexpr int32_t kVolumeRender = 3472, kFirstVolumeView = 3509, kFirstAmStrip = 3867, kLastAmStrip = 3870, kFirstAmLine = 3871;
constexpr int32_t kAmLinesPerStrip = 3, kVolumeViews = 4;

// What each kind of image is followed by.
struct KindMails {
  int32_t kind;
  std::initializer_list<int32_t> mails;
};
// One table serves subscribing, unsubscribing and the routing in OnMail, so a mail added to a row
// is followed, dropped and dispatched without further edits. OnImageRecordChange then treats a
// mail it has no case for as a possible change of the image's record.
const KindMails kKindMails[] = {
    {HModeImage::kBC, {kRecordRefresh, kImageUpdate, kGeometry, kColourMap}},
    {HModeImage::kM, {kRecordRefresh, kImageUpdate}},
    {HModeImage::kPw, {kRecordRefresh, kImageUpdate, kReverse, kTdiReverse, kVelocity, kAutoCalc, kTdiAutoCalc, kScaleDone,
                       kTraceMax, kTdiTraceMax, kTraceMean, kTdiTraceMean, kTraceRange, kTdiTraceRange, kTraceSmooth,
                       kTdiTraceSmooth, kTraceThreshold, kTdiTraceThreshold}},
    {HModeImage::kCw, {kRecordRefresh, kImageUpdate, kReverse, kVelocity, kAutoCalc, kScaleDone, kTraceMax, kTraceMean,
                       kTraceRange, kTraceSmooth, kTraceThreshold}},
    {HModeImage::kVolumeRender, {kRecordRefresh, kImageUpdate, kFirstViewShown, kRenderLayout, kRenderSelect}},
    {HModeImage::kWideView, {kWideViewChange}},
    {HModeImage::kAM, {kRecordRefresh, kImageUpdate, kLineMoved, kLineMoved + 1, kLineMoved + 2, kLineSet}},
};
// The returned list only points at its row's array, which lives as long as the table, so it stays
// valid after the return. A kind without a row gives an empty list, and such an image is then
// followed by no mail.
std::initializer_list<int32_t> MailsOfKind(int32_t kind) {
  for (const KindMails& row : kKindMails)
    if (row.kind == kind) return row.mails;
  return {};
}
bool IsImageChangeMail(int32_t mail) {
  for (const KindMails& row : kKindMails)
    for (int32_t m : row.mails)
      if (m == mail) return true;
  return false;
}
bool IsStrip(int32_t id) { return id >= kFirstAmStrip && id <= kLastAmStrip; }

// Both ends belong to the range: In(0x4007, 0x4004, 0x4007) is true.
bool In(int32_t v, int32_t first, int32_t last) { return v >= first && v <= last; }
bool OneOf(int32_t v, std::initializer_list<int32_t> list) {
  for (int32_t x : list)
    if (v == x) return true;
  return false;
}

// A switch inside one family of modes keeps (some of) the images on screen:
// the application is not told that the set is about to go.
bool SameFamilySwitch(int32_t current, int32_t next) {
  // This pair holds one way only. From 0x4004 to 0x400c none of the tests below match, since
  // 0x400c lies just outside 0x4008 to 0x400b, and the switch counts as one between families. A
  // move inside 0x4004 to 0x4007, such as 0x4004 to 0x4005, does not count as the same family
  // either.
  if (current == 0x400c && next == 0x4004) return true;
  if (In(current, 0x4008, 0x400b) && In(next, 0x4004, 0x4007)) return true;
  if (In(current, 0x4004, 0x4007) && In(next, 0x4008, 0x400b)) return true;
  return In(current, 0xc002, 0xc013) && In(next, 0xc002, 0xc013);
}
// Both modes must lie in the same one of these ranges: 0x1301 to 0x1303 matches, 0x1301 to 0x1211
// does not. A match only spares the application the notice that the images are about to go; it
// does not set m_sameFamily, so no survivors are noted by the mode's rules and format mails are
// still heeded.
bool SameGroupSwitch(int32_t current, int32_t next) {
  const auto both = [&](int32_t first, int32_t last) { return In(current, first, last) && In(next, first, last); };
  return both(0x5004, 0x500b) || both(0x1301, 0x1304) || both(0x1211, 0x1224) || both(0x2001, 0x2007);
}

// Looked up on each call, not kept. Without a context the result is null, which CurrentInfo passes
// on as no description and CurrentDisplayFormat turns into 0.
HDispModeContext* Context() { return dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId)); }

// The images of a description in the order the application knows them: the
// B images, the time lines, the spectra.
std::vector<const HModeImage*> DescribedImages(const HDispModeInfo& info) {
  // Null slots are skipped, so callers may dereference each entry. The panorama, the rendered
  // volume and the anatomical M strip are not listed; code that must cover them, such as
  // DescribedImage and RefreshFrozenImages, looks at them separately.
  std::vector<const HModeImage*> out;
  for (int32_t i = 0; i < info.shown2DCount && i < 4; ++i)
    if (info.shown2D[i]) out.push_back(info.shown2D[i]);
  for (int32_t i = 0; i < info.shownMCount && i < 4; ++i)
    if (info.shownM[i]) out.push_back(info.shownM[i]);
  if (info.pwImg && info.pwShown) out.push_back(info.pwImg);
  if (info.cwImg && info.cwShown) out.push_back(info.cwImg);
  return out;
}
}  // namespace

// Mode, format and freeze mails are taken from the context alone. The back-end mail is taken from
// any sender, because OnCinePosition finds the image by who sent it. The images' own mails are not
// subscribed here: which images exist depends on the mode, so RenewImageSubscriptions does it.
HImgProxyForApp::HImgProxyForApp(HObject* parent) : HObject(parent, kObjectId) {
  for (int32_t mail : {DISP_MODE_MAIL_RELEASED, DISP_MODE_MAIL_CHANGING, DISP_MODE_CHANGED_MAIL, kFormatChanging,
                       kFormatChanged, DISP_FORMAT_MAIL, FREEZE_MAIL_ANNOUNCE, kImagesReplaced})
    SubscribeMail(mail, HDispModeContext::kObjectId);
  SubscribeMail(HBeImgExamMode::kChangeId, HBeImgExamMode::kObjectId);
  SubscribeMail(HImgIds::kBackendChanged, ANY_SENDER);
}

HImgProxyForApp::~HImgProxyForApp() { UnsubscribeAllMails(); }

// Works from the ids and kinds stored when subscribing, not from the present description, which
// may already name other images. The remembered records go too: they are only a baseline for
// images being followed, and RenewImageSubscriptions takes new ones.
void HImgProxyForApp::DropImageSubscriptions() {
  for (int32_t i = 0; i < m_followedCount; ++i)
    for (int32_t mail : MailsOfKind(m_followed[i].kind)) UnsubscribeMail(mail, m_followed[i].id);
  m_followedCount = 0;
  m_heard.clear();
}

// At most four images are followed, and the order of the candidates is their priority. B images
// are followed live or not, the others only while they are not live. A null description leaves
// nothing followed.
void HImgProxyForApp::RenewImageSubscriptions(const HDispModeInfo* info) {
  DropImageSubscriptions();
  if (!info) return;
  std::vector<std::pair<const HModeImage*, bool>> candidates;  // {image, only when not live}
  for (int32_t i = 0; i < info->shown2DCount && i < 4; ++i) candidates.emplace_back(info->shown2D[i], false);
  for (int32_t i = 0; i < info->shownMCount && i < 4; ++i) candidates.emplace_back(info->shownM[i], true);
  if (info->pwShown) candidates.emplace_back(info->pwImg, true);
  if (info->cwShown) candidates.emplace_back(info->cwImg, true);
  candidates.emplace_back(info->wideViewReconImg, true);
  if (info->amShown) candidates.emplace_back(info->amImg, true);
  if (info->volumeRenderShown) candidates.emplace_back(info->volumeRenderImg, true);
  for (const auto& [image, notLive] : candidates) {
    // With two B images and two M images accepted, for example, the four places are gone and a
    // spectrum further down the list is not followed.
    if (m_followedCount == 4) break;
    if (!image || !image->IsActive() || (notLive && image->IsLive())) continue;
    m_followed[m_followedCount++] = {image->GetObjectId(), image->GetKind()};
    for (int32_t mail : MailsOfKind(image->GetKind())) SubscribeMail(mail, image->GetObjectId());
    // Takes the image's present record as the baseline. Without it the first mail after
    // subscribing would count as a change even if the record were the same as before.
    RememberImage(image->GetObjectId(), *info);
  }
}

int32_t HImgProxyForApp::SubImageId(int32_t container, int32_t index) {
  if (container == kVolumeRender) return kFirstVolumeView + index;
  if (IsStrip(container)) return kFirstAmLine + (container - kFirstAmStrip) * kAmLinesPerStrip + index;
  return container;
}

// Gives the indexes of the lines switched on, in ascending order. A null strip, or one whose
// picture is not an anatomical M image, gives an empty list, so callers can loop over the result
// without a test of their own.
std::vector<int32_t> HImgProxyForApp::ShownLines(const HModeImage* strip) {
  std::vector<int32_t> lines;
  const auto* am = strip ? dynamic_cast<const HAMImg*>(strip->GetImage()) : nullptr;
  if (!am) return lines;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i)
    if (am->GetLineSet().GetModel(i).IsOn()) lines.push_back(i);
  return lines;
}

// Answers whether the record differs from the last one heard of the same image, and stores it if
// so. The copy is made in the record's own type, because comparing through the base would miss the
// scales and maps the derived records add. A type without a case is reported as changed and not
// stored.
bool HImgProxyForApp::Remember(const HAppImgRec& rec) {
  HeardRecord copy;
  switch (rec.type) {
    case APP_IMG_REC_B: copy = static_cast<const HAppBImgRec&>(rec); break;
    case APP_IMG_REC_TIME_LINE: copy = static_cast<const HAppTimeLineRec&>(rec); break;
    case APP_IMG_REC_PW:
    case APP_IMG_REC_CW: copy = static_cast<const HAppZivudidRec&>(rec); break;
    case APP_IMG_REC_WIDE_VIEW: copy = static_cast<const HAppWideViewRec&>(rec); break;
    case APP_IMG_REC_VOLUME: copy = static_cast<const HAppVolumeRec&>(rec); break;
    default: return true;
  }
  // Which image is the current one is told with the mode (2895); it moves
  // nothing drawn on either.
  std::visit([](HAppImgRec& r) { r.display = 0; }, copy);
  // try_emplace leaves an existing entry alone, so the old record is still there to compare with.
  // An image heard of for the first time counts as changed.
  auto [at, added] = m_heard.try_emplace(rec.imageId, copy);
  if (added) return true;
  if (at->second == copy) return false;
  at->second = copy;
  return true;
}

// Stores the baseline without queueing anything. The records are built in m_baseline so that those
// in m_single, whose addresses waiting notices may carry, are not overwritten. A volume or a strip
// is remembered under the id of each part shown, since those are the ids QueueIfChanged later
// compares.
void HImgProxyForApp::RememberImage(int32_t imageId, const HDispModeInfo& info) {
  if (imageId == kVolumeRender) {
    for (int32_t view : ShownViews(info.volumeRenderImg))
      if (const HAppImgRec* rec = BuildSingleRecordInto(m_baseline, SubImageId(imageId, view), info)) Remember(*rec);
    return;
  }
  if (IsStrip(imageId)) {
    const HModeImage* strip = info.amImg && info.amImg->GetObjectId() == imageId ? info.amImg : nullptr;
    for (int32_t line : ShownLines(strip))
      if (const HAppImgRec* rec = BuildSingleRecordInto(m_baseline, SubImageId(imageId, line), info)) Remember(*rec);
    return;
  }
  if (const HAppImgRec* rec = BuildSingleRecordInto(m_baseline, imageId, info)) Remember(*rec);
}

// The record must not lie in m_set, which is rebuilt here before the comparison; the callers pass
// records from m_single.
bool HImgProxyForApp::QueueIfChanged(const HAppImgRec& rec, const HDispModeInfo* info) {
  const int32_t id = rec.imageId;
  HAppImgSet* set = RebuildImageSet(info);
  const int32_t place = set->Find(id);
  // The place is tested first on purpose: an image that is not in the set is neither announced nor
  // remembered, so its change is still found by a later mail once the set lists it.
  if (place < 0 || !Remember(rec)) return false;
  Queue(APP_IMG_ONE_CHANGED, static_cast<uint16_t>(place), reinterpret_cast<intptr_t>(set));
  return true;
}

// Notes an image whose change is to be told when the mode switch ends, four at most. A strip is
// noted by its shown lines. Repeated ids are not filtered here: the second one builds the same
// record again, which Remember then finds unchanged.
void HImgProxyForApp::AddSurvivor(int32_t imageId, const HDispModeInfo* info) {
  const auto add = [this](int32_t id) {
    if (m_survivingCount < 4) m_surviving[m_survivingCount++] = id;
  };
  if (!IsStrip(imageId)) {
    add(imageId);
    return;
  }
  const HModeImage* strip = info && info->amImg && info->amImg->GetObjectId() == imageId ? info->amImg : nullptr;
  for (int32_t line : ShownLines(strip)) add(SubImageId(imageId, line));
}

void HImgProxyForApp::OnImageChange(const HMessage& record) {
  const int32_t mail = record.mailId;
  const int32_t sender = record.sender ? record.sender->GetObjectId() : 0;
  // During a switch the images are not settled, so no record is built from them. Trace, scale and
  // calculation mails are parked for OnModeChanged to replay, an image update only marks its
  // sender as a survivor, and the rest are dropped.
  if (m_modeChanging || m_subModeChanging) {
    if (OneOf(mail, {kTraceMax, kTraceMean, kTraceRange, kAutoCalc, kScaleDone, kTdiAutoCalc})) {
      // A mailId of 0 marks a free slot, and with none free the mail is dropped. The sender is
      // stored by id, not by pointer, because the object may no longer exist when the switch
      // completes.
      for (DeferredImage& slot : m_deferredImage)
        if (slot.mailId == 0) {
          slot = {mail, sender, record.param, record.data};
          break;
        }
    } else if (mail == kImageUpdate && record.sender) {
      AddSurvivor(sender, Described());
    }
    return;
  }
  const HDispModeInfo* info = Described();
  if (!record.sender || !info) return;
  // A volume that shows one view is that view; with more it speaks for
  // them all.
  const bool oneView = sender == kVolumeRender && info->volumeRenderImg &&
                       info->volumeRenderImg->GetObjectId() == kVolumeRender && ShownViews(info->volumeRenderImg).size() == 1;
  // A volume showing several views, and a strip's refresh or update, concern all the parts and go
  // to OnContainerChange. The mails on a strip's lines name their line themselves, so they are
  // handled like those of a single image, as is a volume showing one view.
  if ((sender == kVolumeRender && !oneView) || (IsStrip(sender) && (mail == kRecordRefresh || mail == kImageUpdate)))
    OnContainerChange(record, *info);
  else
    OnImageRecordChange(record, *info);
}

// Translates the sender into the id the application uses, builds that image's record and picks the
// notice by the mail. Traces and scales are announced on each mail; mails without a case of their
// own only if the record differs from the last one heard.
void HImgProxyForApp::OnImageRecordChange(const HMessage& record, const HDispModeInfo& info) {
  const int32_t mail = record.mailId;
  int32_t target = record.sender ? record.sender->GetObjectId() : 0;
  if (target == kVolumeRender) {
    // The first view shown (the only one, when the volume speaks as one).
    const std::vector<int32_t> views = ShownViews(info.volumeRenderImg);
    target = SubImageId(kVolumeRender, views.empty() ? 0 : views.front());
  }
  if (mail == kLineSet) target = SubImageId(target, 0);
  if (mail >= kLineMoved && mail <= kLineMoved + 2) target = SubImageId(target, mail - kLineMoved);
  HAppImgRec* rec = BuildSingleRecord(target, info);
  if (!rec) return;
  const auto recordWord = reinterpret_cast<intptr_t>(rec);
  switch (mail) {
    case kRenderSelect:
      RebuildVolumeSubImageSet(record, info);
      break;
    case kRenderLayout:
      Queue(APP_IMG_SET_CHANGED, 0, reinterpret_cast<intptr_t>(RebuildImageSet(&info)));
      break;
    case kTraceMax:
    case kTraceMean:
    case kTraceRange:
      Queue(APP_IMG_TRACE_CHANGED, 0, recordWord);
      break;
    case kAutoCalc:
    case kTdiAutoCalc:
      // Passes on the data that came with the mail, not a record's address.
      Queue(APP_IMG_AUTO_CALC_CHANGED, 0, record.data);
      break;
    case kScaleDone:
      Queue(APP_IMG_SCALE_RECORD, 0, recordWord);
      break;
    case kLineSet: {
      HAppImgSet* set = RebuildImageSet(&info);
      set->b[0].notify = 1;
      Queue(APP_IMG_SET_CHANGED, 0, reinterpret_cast<intptr_t>(set));
      break;
    }
    case kTdiTraceThreshold:
    case kTdiTraceSmooth:
    case kTraceThreshold:
    case kTraceSmooth:
      // A frozen trace is not traced again.
      if (!rec->frozen) Queue(APP_IMG_TRACE_CHANGED, 0, recordWord);
      break;
    default:
      QueueIfChanged(*rec, &info);
  }
  // A refresh has already gone through the default case, so a real change is told first as changed
  // and then as refreshed; a refresh that altered nothing still yields this second notice.
  if (mail == kRecordRefresh) Queue(APP_IMG_RECORD_REFRESHED, 0, recordWord);
}

// OnImageChange has already turned away mails without a sender, so the sender is used here without
// a test. Selection and layout concern the set as a whole and return early; other mails are
// applied to each shown part.
void HImgProxyForApp::OnContainerChange(const HMessage& record, const HDispModeInfo& info) {
  const int32_t mail = record.mailId;
  const int32_t container = record.sender->GetObjectId();
  std::vector<int32_t> subImages;
  if (container == kVolumeRender) {
    if (mail == kRenderSelect) {
      RebuildVolumeSubImageSet(record, info);
      return;
    }
    if (mail == kRenderLayout) {
      Queue(APP_IMG_SET_CHANGED, 0, reinterpret_cast<intptr_t>(RebuildImageSet(&info)));
      return;
    }
    for (int32_t view : ShownViews(info.volumeRenderImg)) subImages.push_back(SubImageId(kVolumeRender, view));
  } else {
    const HModeImage* strip = info.amImg && info.amImg->GetObjectId() == container ? info.amImg : nullptr;
    for (int32_t line : ShownLines(strip)) subImages.push_back(SubImageId(container, line));
  }
  for (int32_t subImage : subImages) {
    HAppImgRec* rec = BuildSingleRecord(subImage, info);
    if (!rec) continue;
    // Each part is compared with its own last record, so an update that alters one view out of
    // four yields one notice and not four.
    QueueIfChanged(*rec, &info);
    if (mail == kRecordRefresh) Queue(APP_IMG_RECORD_REFRESHED, 0, reinterpret_cast<intptr_t>(rec));
  }
}

// The three images tried last are matched whether or not the mode shows them at the moment, unlike
// those from DescribedImages, which must be shown.
const HModeImage* HImgProxyForApp::DescribedImage(const HDispModeInfo& info, int32_t imageId) {
  for (const HModeImage* image : DescribedImages(info))
    if (image->GetObjectId() == imageId) return image;
  for (const HModeImage* image : {info.amImg, info.volumeRenderImg, info.wideViewReconImg})
    if (image && image->GetObjectId() == imageId) return image;
  return nullptr;
}

// Reports that a reviewed image moved to another stored frame or column. It is heard only on a
// frozen system outside a mode switch, with a parameter of 0 and from an image of the current
// description. The notice carries the id of the image, or one notice goes out for each shown line
// or view.
void HImgProxyForApp::OnCinePosition(const HMessage& record) {
  const HDispModeInfo* info = Described();
  if (!m_frozen || m_modeChanging || record.param != 0 || !record.sender || !info) return;
  const int32_t id = record.sender->GetObjectId();
  const HModeImage* image = DescribedImage(*info, id);
  if (!image) return;
  const auto moved = [this](int32_t imageId) { Queue(APP_IMG_CINE_MOVED, 0, imageId); };
  switch (image->GetKind()) {
    case HModeImage::kM:
    case HModeImage::kPw:
    case HModeImage::kCw:
    case HModeImage::kAM: {
      // A trace the strip shows whole stands still under its review: the
      // column reviewed and the newest one stored both lie within its width.
      const HImg* shown = image->GetImage();
      // On a strip 600 wide, a review at 250 with the newest column at 480 queues nothing; with
      // the newest at 900 the strip has to scroll, and the move is told. An image without a player
      // skips this test and is reported.
      const auto* player = shown ? dynamic_cast<const HCinePlayer*>(shown->GetCinePlayer()) : nullptr;
      if (player && shown->GetRectWidth() >= player->GetCurrent() && shown->GetRectWidth() >= player->GetLast()) return;
      if (image->GetKind() != HModeImage::kAM) {
        moved(id);
        return;
      }
      for (int32_t line : ShownLines(image)) moved(SubImageId(id, line));
      return;
    }
    case HModeImage::kVolumeRender:
      for (int32_t view : ShownViews(image)) moved(SubImageId(id, view));
      return;
    case HModeImage::kWideView:
      return;
    default:
      moved(SubImageId(id, 0));
  }
}

// The answer to the mail is itself the pointer to the query object. It is asked for each time and
// is null without a rendered volume or when the mail is answered with 0, so callers test it before
// use.
const IVolumeRenderQuery* HImgProxyForApp::RenderQuery(const HModeImage* render) {
  return render ? reinterpret_cast<const IVolumeRenderQuery*>(SendMail(render->GetObjectId(), IMG_MAIL_QUERY_PROXY,
                                                                       IVolumeRenderQuery::kProxyKind, 0))
                : nullptr;
}

// View indexes come in ascending order, which puts the 3D view 0, if it is shown, ahead of the
// sections. Without a query object the list is empty.
std::vector<int32_t> HImgProxyForApp::ShownViews(const HModeImage* render) {
  std::vector<int32_t> views;
  const auto* query = RenderQuery(render);
  for (int32_t view = 0; query && view < kVolumeViews; ++view)
    if (query->IsRenderValid(view)) views.push_back(view);
  return views;
}

// Starts from the record of the whole volume area and narrows it to one view, so BuildRecord must
// come first: the view's offsets are added to the left and top it writes. With the area at left
// 100 and a box of 20, 10, 220, 160 the view gets left 120, width 200 and height 150.
void HImgProxyForApp::BuildVolumeRecord(HAppVolumeRec& rec, const HModeImage* render, int32_t view,
                                        const HDispModeInfo& info) {
  BuildRecord(rec, render, info);
  rec.imageId = SubImageId(kVolumeRender, view);
  rec.viewFlag = rec.currentView = 0;
  rec.viewValue1 = rec.viewValue2 = 0;
  std::memset(rec.map, 0, sizeof rec.map);
  const auto* query = RenderQuery(render);
  int32_t box[4] = {};
  // A view without a rectangle still gets its id, but no size, and it is marked as not live.
  if (!query || !query->GetRenderRect(view, box)) {
    rec.width = rec.height = 0;
    rec.live = 0;
    return;
  }
  // The view's rectangle lies within the image area.
  rec.left += box[0];
  rec.top += box[1];
  rec.width = box[2] - box[0];
  rec.height = box[3] - box[1];
  rec.live = query->IsRenderValid(view) ? 1 : 0;
  // View 0 is the 3D picture and views 1 to 3 are sections. Only a section can carry the view flag
  // or be the current view, and the flag stays off for a freehand capture.
  const bool section = view >= 1 && view <= 3;
  rec.viewFlag = section && query->GetCaptureMode() != VolumeRenderMail::kFreehandCapture ? 1 : 0;
  // The zoom is held in percent: 150 becomes 1.5.
  rec.viewValue2 = static_cast<float>(query->GetZoom()) / 100.0f;
  rec.currentView = section && query->GetRenderSelect() == view ? 1 : 0;
}

// Answers a selection in the volume with a set of just the views it concerns: the named one, the
// named one with a partner, or all four, for layouts 0, 1 and 2. It fills the same m_set that
// RebuildImageSet uses, so the next rebuild replaces it.
void HImgProxyForApp::RebuildVolumeSubImageSet(const HMessage& record, const HDispModeInfo& info) {
  const HModeImage* render = info.volumeRenderImg;
  if (!render) return;
  m_set.layout = m_set.count = 0;
  const auto* query = RenderQuery(render);
  const int32_t layout = query ? std::clamp(query->GetLayoutSelect(), 0, 2) : 0;
  // The mail names the view in its data. The value indexes an array of four, so it is held within
  // 0 to 3; a 7 would be read as 3.
  const auto named = static_cast<int32_t>(std::clamp<intptr_t>(record.data, 0, kVolumeViews - 1));
  bool chosen[kVolumeViews] = {};
  if (layout == 2) {
    std::fill(std::begin(chosen), std::end(chosen), true);
  } else {
    // In layout 1, naming view 2 chooses 0 and 2. Naming view 0 while 0, 2 and 3 are shown also
    // chooses 0 and 2, because 2 is the first section; with no section shown, 0 stays alone.
    chosen[named] = true;
    if (layout == 1) {
      // Its partner: the first section shown beside the 3D view, the 3D
      // view beside a section.
      const std::vector<int32_t> shown = ShownViews(render);
      const auto partner = std::find_if(shown.begin(), shown.end(), [](int32_t v) { return v >= 1; });
      if (named != 0) chosen[0] = true;
      else if (partner != shown.end()) chosen[*partner] = true;
    }
  }
  for (int32_t view = 0; view < kVolumeViews; ++view) {
    if (!chosen[view]) continue;
    BuildVolumeRecord(m_set.volume[view], render, view, info);
    m_set.items[m_set.count++] = &m_set.volume[view];
  }
  // Links left from an earlier set are cleared before new ones are made; a single view is not
  // linked at all.
  for (int32_t i = HAppImgSet::kFirstGroup; i < HAppImgSet::kItems; ++i) m_set.items[i] = nullptr;
  if (m_set.count > 1) m_set.LinkShown();
  m_set.layout = 18 + layout;
  m_set.reserved = 0;
  Queue(APP_IMG_VOLUME_SET, 0, reinterpret_cast<intptr_t>(&m_set));
}

const HDispModeInfo* HImgProxyForApp::CurrentInfo() {
  HDispModeContext* context = Context();
  return context ? &context->ModeInfo() : nullptr;
}

// The index chooses the setting: 0 and 1 for PW and CW beside the B picture, 2 for the M displays,
// 3 for the anatomical M strip. RebuildImageSet mostly adds the answer to a base layout number, so
// the 0 returned without a context means the base layout. The index is not checked here.
int32_t HImgProxyForApp::CurrentDisplayFormat(int32_t which) {
  HDispModeContext* context = Context();
  return context ? context->Settings().words[which] : 0;
}

void HImgProxyForApp::OnMail(HMessage& record) {
  const int32_t id = record.mailId;
  // Between the release of the old mode and the start of the next one the images are in
  // transition. Only name registration, the exam mode, the queries and the mode change itself are
  // let through; the last ends this state. Other mails, freeze and format included, are dropped.
  if (m_resetPending) {
    switch (id) {
      case APP_IMG_REGISTER_NAME:
      case APP_IMG_CLEAR_NAMES:
        break;  // handled below
      case DISP_MODE_MAIL_CHANGING:
        m_resetPending = 0;
        OnModeChanging(record);
        return;
      case HBeImgExamMode::kChangeId:
        // The exam mode's change waits in the first slot whose mailId is 0; with all slots taken
        // it is dropped.
        for (Deferred& slot : m_deferredExamMode)
          if (slot.mailId == 0) {
            slot = {id, record.param, record.data};
            break;
          }
        return;
      default:
        // Queries still answer: they read the images as they stand.
        if (id < APP_IMG_QUERY_SET || id > APP_IMG_QUERY_IMAGE_BY_KEY) return;
    }
  }
  switch (id) {
    case APP_IMG_REGISTER_NAME:
      // Names are taken only during a reset, while a loaded file's images announce themselves. A
      // later registration of a name replaces an earlier one, including the 0 that ImageByKey
      // leaves for a name asked for too early.
      if (m_resetPending && record.data && record.sender)
        m_names[reinterpret_cast<const char*>(record.data)] = record.sender->GetObjectId();
      return;
    case APP_IMG_CLEAR_NAMES:
      if (m_resetPending) m_names.clear();
      return;
    case DISP_MODE_MAIL_RELEASED:
      m_resetPending = 1;
      // Published directly, since a queued notice would wait for the end of the batch and reach
      // subscribers after the images had gone.
      PublishMail(APP_IMG_ABOUT_TO_CHANGE, 0, 0);
      DropImageSubscriptions();
      return;
    case kFormatChanging:
      PublishMail(APP_IMG_ABOUT_TO_CHANGE, 0, 0);
      m_subModeChanging = 1;
      return;
    case kFormatChanged:
      m_subModeChanging = 0;
      Queue(APP_IMG_SET_CHANGED, 0,
            reinterpret_cast<intptr_t>(RebuildImageSet(reinterpret_cast<const HDispModeInfo*>(record.data))));
      // The set just queued already shows the new layout, so a layout change noted during the
      // switch needs no notice of its own.
      m_layoutPending = 0;
      return;
    case DISP_FORMAT_MAIL:
      // Within a family the surviving images are announced one by one when the switch ends, so the
      // format mail is ignored. In other switches it only leaves a mark: several format mails then
      // end in one set notice.
      if (m_sameFamily) return;
      if (m_modeChanging || m_subModeChanging) {
        m_layoutPending = 1;
        return;
      }
      Queue(APP_IMG_SET_CHANGED, 0, reinterpret_cast<intptr_t>(RebuildImageSet(nullptr)));
      return;
    case FREEZE_MAIL_ANNOUNCE:
      // Freezing tells which images the freeze stopped, going live sends the whole set. Either way
      // the subscriptions are renewed, unless a switch is running: a mode switch renews them
      // itself when it completes.
      if (record.data != 0) {
        m_frozen = 1;
        if (const HDispModeInfo* info = Described()) CollectFrozenImages(*info);
      } else {
        m_frozen = 0;
        Queue(APP_IMG_LIVE_AGAIN, 0, reinterpret_cast<intptr_t>(RebuildImageSet(nullptr)));
      }
      // Time lines and spectra are followed only while they stand still,
      // and the freeze is what stops them.
      if (!m_modeChanging && !m_subModeChanging) RenewImageSubscriptions(Described());
      return;
    case kImagesReplaced:
      Queue(APP_IMG_SET_CHANGED, 0, reinterpret_cast<intptr_t>(RebuildImageSet(nullptr)));
      // The old subscriptions are tied to the ids and kinds of the replaced images, so they must
      // be taken out anew.
      RenewImageSubscriptions(Described());
      return;
    case HBeImgExamMode::kChangeId:
      Queue(id, record.param, record.data);
      return;
    case CHANGE_SET_MAIL:
      Flush();
      return;
    case HImgIds::kBackendChanged:
      OnCinePosition(record);
      return;
    case DISP_MODE_MAIL_CHANGING:
      OnModeChanging(record);
      return;
    case DISP_MODE_CHANGED_MAIL:
      OnModeChanged(reinterpret_cast<const HDispModeInfo*>(record.data));
      return;
    case APP_IMG_QUERY_SET:
      // The answer is the address of the shared set and not a copy; the next rebuild overwrites
      // it, so a caller has to take what it needs first.
      record.result = reinterpret_cast<intptr_t>(RebuildImageSet(nullptr));
      return;
    case APP_IMG_QUERY_LINE_START_PACKED: {
      auto* packed = reinterpret_cast<uint32_t*>(record.data);
      if (!packed) {
        record.result = -1;
        return;
      }
      // The word holds x in its low and y in its high 16 bits, both signed: 0x0064FFF6 is x = -10,
      // y = 100. When packing again, x is cast to 16 bits first, as the sign of a negative x would
      // otherwise fill y's half.
      HPoint point(static_cast<int16_t>(*packed & 0xFFFF), static_cast<int16_t>(*packed >> 16));
      // Here 0 means only that the geometry was found: LineStart's 0 and 1, for a point outside or
      // inside the scan, both end as 0. The unpacked query below returns that distinction.
      const intptr_t answer = LineStart(record.param, point);
      if (answer < 0) {
        record.result = -1;
        return;
      }
      *packed = static_cast<uint16_t>(point.x) | static_cast<uint32_t>(static_cast<uint16_t>(point.y)) << 16;
      record.result = 0;
      return;
    }
    case APP_IMG_QUERY_LINE_START: {
      auto* point = reinterpret_cast<HPoint*>(record.data);
      record.result = point ? LineStart(record.param, *point) : -1;
      return;
    }
    case APP_IMG_QUERY_INSIDE_SCAN:
      record.result = InsideScan(record.param, reinterpret_cast<const HAppPointList*>(record.data));
      return;
    case APP_IMG_QUERY_EXAM_MODE:
      record.result = SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kMailId, kValueQuery, 0);
      return;
    case APP_IMG_QUERY_TRACE_ROWS:
      record.result = ReadTraceRows(reinterpret_cast<HAppTraceRowsRequest*>(record.data));
      return;
    case APP_IMG_QUERY_COLUMN_HELD:
      record.result = IsColumnHeld(static_cast<int32_t>(record.data));
      return;
    case APP_IMG_QUERY_AUTO_CALC:
      record.result = IsAutoCalcOn();
      return;
    case APP_IMG_QUERY_SHOWN_IMAGES:
      record.result = ShownImages();
      return;
    case APP_IMG_QUERY_SCAN_TO_SCREEN:
      record.result = ScanToScreen(reinterpret_cast<HAppScanPoint*>(record.data));
      return;
    case APP_IMG_QUERY_SCREEN_TO_SCAN:
      record.result = ScreenToScan(reinterpret_cast<HAppScanPoint*>(record.data));
      return;
    case APP_IMG_QUERY_IMAGE_KEY:
      record.result = ImageKey(static_cast<int32_t>(record.data));
      return;
    case APP_IMG_QUERY_IMAGE_BY_KEY:
      record.result = ImageByKey(reinterpret_cast<const char*>(record.data));
      return;
    case APP_IMG_LINKED_CHANGE:
      LinkedChange(reinterpret_cast<HCineCommandRecord*>(record.data));
      return;
    default:
      if (IsImageChangeMail(id)) {
        OnImageChange(record);
        return;
      }
      HObject::OnMail(record);
  }
}

// Gives the strip number used by HRealImgTool and FillZivudidStates: 4 for PW, 5 for CW, 0 for
// none. If both are shown, PW is taken.
int16_t HImgProxyForApp::ShownSpectrum() {
  const HDispModeInfo* info = CurrentInfo();
  if (!info) return 0;
  return info->pwShown && info->pwImg ? 4 : info->cwShown && info->cwImg ? 5 : 0;
}

// Copies one of the three traces, chosen by kind 0 to 2, for a run of columns, and returns how
// many columns had one. Asked for five columns from 10 on with column 12 unreadable, it returns 4
// and leaves rows[2] at -1.
intptr_t HImgProxyForApp::ReadTraceRows(HAppTraceRowsRequest* request) {
  constexpr int32_t kMostRows = HRealImgTool::kMaxTraceColumns;
  if (!request || !request->rows || request->count <= 0 || request->count > kMostRows) return 0;
  const int16_t strip = ShownSpectrum();
  // Filled before the remaining checks, so that once the request's buffer and count are accepted
  // the caller finds defined rows even on a return of 0: -1 for no trace in a column, 0 throughout
  // when no spectrum is shown.
  std::fill_n(request->rows, request->count, static_cast<int16_t>(strip ? -1 : 0));
  const HRealImgTool* tool = HRealImgTool::GetInstance();
  if (!strip || !tool || request->kind < 0 || request->kind > 2) return 0;
  int32_t read = 0;
  for (int32_t i = 0; i < request->count; ++i) {
    int16_t trace[3];
    if (!tool->ReadColumnTrace(strip, request->firstColumn + i, trace)) continue;
    request->rows[i] = trace[request->kind];
    ++read;
  }
  return read;
}

// Columns older than the strip still holds were drawn over: no envelope of
// theirs can be measured any more.
intptr_t HImgProxyForApp::IsColumnHeld(int32_t column) {
  const int16_t strip = ShownSpectrum();
  const HRealImgTool* tool = HRealImgTool::GetInstance();
  if (!strip || !tool) return 1;
  const int32_t oldest = tool->FirstHeldColumn(strip);
  // With 120 as the oldest column held, 119 gives 0 and 120 gives 1. Where nothing can be said (no
  // spectrum, no tool, no oldest column) the answer is 1, so a column is reported lost only when
  // that is known.
  return oldest < 0 || column >= oldest ? 1 : 0;
}

// The way back from SubImageId: 3876 gives 3867 + (3876 - 3871) / 3 = 3868, the integer division
// dropping the line within the strip. Views 3509 to 3512 give the volume. Ids outside these blocks
// are their own container, apart from the compared sides below.
int32_t HImgProxyForApp::ContainerIdOf(int32_t imageId, int32_t mode) {
  constexpr int32_t kRender = 3472, kFirstView = 3509, kLastView = 3512;
  constexpr int32_t kFirstStrip = 3867, kFirstLine = 3871, kLastLine = 3882, kLinesPerStrip = 3;
  if (imageId >= kFirstView && imageId <= kLastView) return kRender;
  if (imageId >= kFirstLine && imageId <= kLastLine) return kFirstStrip + (imageId - kFirstLine) / kLinesPerStrip;
  // Compared sides hold their marks in their own copies of the pictures where
  // those exist; where the sides are the pictures themselves, a store sent to
  // a copy nobody holds would be lost.
  if (mode == 0xb000 && (imageId == 3737 || imageId == 3738)) {
    const int32_t copy = imageId == 3737 ? 3914 : 3915;
    return FindObjectById(copy) ? copy : imageId;
  }
  return imageId;
}

// Spreads a body mark change over the images linked with the one it was made on, then hands it to
// the keeper. The caller's record is altered: its targetId becomes the container's id. The id as
// passed is kept aside, because the set lists views and lines, not their containers.
void HImgProxyForApp::LinkedChange(HCineCommandRecord* change, const HDispModeInfo* given) {
  if (!change) return;
  const HDispModeInfo* info = given ? given : CurrentInfo();
  const int32_t mode = info ? info->modeId : -1;
  const int32_t passed = change->targetId;
  change->targetId = ContainerIdOf(passed, mode);
  const HAppImgSet* set = RebuildImageSet(info);
  const auto keep = [&] {
    SendMail(BODY_MARK_KEEPER_ID, HSystemBodyMarkParaKeeper::kWriteMail, static_cast<uint16_t>(change->slot), change->data);
  };
  if (set->Find(passed) < 0) {
    // A picture that scans is left out of the set, yet what is laid on it
    // is the system's current marks: its image keeps them, to record them
    // with its cine, and so does the keeper, for the layout that follows.
    if (!IsShownBImage(info, passed)) return;
    SendMail(change->targetId, BODYMARK_MAIL_STORE_BLOCK, static_cast<uint16_t>(change->slot), change->data);
    keep();
    return;
  }
  bool linked = false;
  // The first group that holds the image takes the change and the second is then not tried.
  // Members are filled from the front, so the sending loop stops at the first null. The list
  // includes the image itself, which therefore gets its block here too.
  for (const int32_t group : {HAppImgSet::kFirstGroup, HAppImgSet::kSecondGroup}) {
    const HAppImgRec* const* members = set->items + group;
    if (std::none_of(members, members + HAppImgSet::kGroupSize,
                     [passed](const HAppImgRec* r) { return r && r->imageId == passed; }))
      continue;
    for (int32_t i = 0; i < HAppImgSet::kGroupSize && members[i]; ++i)
      SendMail(ContainerIdOf(members[i]->imageId, mode), BODYMARK_MAIL_STORE_BLOCK, static_cast<uint16_t>(change->slot),
               change->data);
    linked = true;
    break;
  }
  // An image in no group sends the whole record, with its adjusted target, to the context in place
  // of a block to each member.
  if (!linked) SendMail(DISP_MODE_CONTEXT_ID, BODYMARK_MAIL_STORE_BLOCK, 0, reinterpret_cast<intptr_t>(change));
  keep();
}

bool HImgProxyForApp::IsShownBImage(const HDispModeInfo* info, int32_t imageId) {
  if (!info) return false;
  for (int32_t i = 0; i < info->shown2DCount && i < 4; ++i)
    if (info->shown2D[i] && info->shown2D[i]->GetObjectId() == imageId) return true;
  return false;
}

// Strip 4 reads the PW parameters and 5 the CW ones. Any other number, or a missing parameter
// record, gives zeros. The first three states are reduced to 0 or 1, the fourth is passed on as
// the range it holds.
void HImgProxyForApp::FillZivudidStates(HAppZivudidRec& rec, int16_t strip) {
  const HRealDImgBePara* record = strip == 4 ? HBeImgParam::GetPwPara(0) : strip == 5 ? HBeImgParam::GetCwPara(0) : nullptr;
  rec.zivudidState1 = record && record->AutoTraceSwitch ? 1 : 0;
  rec.zivudidState2 = record && record->MaxVelTrace ? 1 : 0;
  rec.zivudidState3 = record && record->AvgVelTrace ? 1 : 0;
  rec.zivudidState4 = record ? record->TraceRng : 0;
}

// The spectrum's first trace state: the PW strip's, else the CW strip's.
intptr_t HImgProxyForApp::IsAutoCalcOn() {
  HAppZivudidRec states;
  FillZivudidStates(states, ShownSpectrum());
  return states.zivudidState1;
}

// Runs when a batch of changes ends. A set may have been rebuilt several times since its first
// notice was queued, so even the batch's earlier set notices show the state the batch ended in.
void HImgProxyForApp::Flush() {
  if (m_queue.empty()) return;
  // A subscriber may end a batch of its own while it is told: what it
  // queues then waits for that batch's end, never interleaves with ours.
  std::vector<Queued> queued;
  queued.swap(m_queue);
  for (const Queued& q : queued) PublishMail(q.mailId, q.param, q.data);
}

void HImgProxyForApp::OnModeChanging(const HMessage& record) {
  const auto* info = reinterpret_cast<const HDispModeInfo*>(record.data);
  // Without a description the mode is taken as -1, which lies in none of the ranges; the switch
  // then counts as one between families and the application is warned.
  const int32_t current = info ? info->modeId : -1;
  const int32_t next = record.param;
  m_modeChanging = 1;
  m_survivingCount = 0;
  m_sameFamily = SameFamilySwitch(current, next) ? 1 : 0;
  if (!m_sameFamily && !SameGroupSwitch(current, next)) PublishMail(APP_IMG_ABOUT_TO_CHANGE, 0, 0);
  if (!m_sameFamily || !info) return;
  // What stays on screen: announced as changed once the switch completes.
  const auto keep = [this](const HModeImage* image) {
    if (image && m_survivingCount < 4) m_surviving[m_survivingCount++] = image->GetObjectId();
  };
  const auto b = [info](int32_t i) { return i < info->shown2DCount ? info->shown2D[i] : nullptr; };
  const auto m = [info](int32_t i) { return i < info->shownMCount ? info->shownM[i] : nullptr; };
  // In the paired displays the kept images depend on both modes: from 0xc009 to 0xc002, for
  // instance, the first B image is kept. A combination that matches no branch keeps nothing.
  // Indexes beyond the shown count give null, which keep ignores.
  if (In(current, 0xc002, 0xc013)) {
    if (OneOf(current, {0xc002, 0xc008, 0xc00e, 0xc003, 0xc009, 0xc00f}) && OneOf(next, {0xc005, 0xc00c})) {
      keep(b(1));
      keep(m(1));
    } else if (OneOf(current, {0xc005, 0xc00b, 0xc011, 0xc006, 0xc00c, 0xc012}) && OneOf(next, {0xc002, 0xc009})) {
      keep(b(0));
      keep(m(0));
    } else if (OneOf(current, {0xc003, 0xc009, 0xc00f}) && OneOf(next, {0xc002, 0xc008, 0xc00e})) {
      keep(b(0));
    } else if (OneOf(current, {0xc006, 0xc00c, 0xc012}) && OneOf(next, {0xc005, 0xc00b, 0xc011})) {
      keep(b(1));
    }
    return;
  }
  // On a frozen system nothing is noted to survive here. Live, a switch from 0x4009 to 0x4005
  // keeps the spectrum alone, while 0x4005 to 0x4009 keeps the first B image as well.
  if (info->frozen != 0) return;
  if (In(next, 0x4004, 0x4007)) {
    keep(info->pwImg);
  } else {
    keep(b(0));
    keep(info->pwImg);
  }
}

// Ends the switch in one of two ways. If the layout changed meanwhile, one notice of the whole set
// covers everything. Otherwise the parked image mails are replayed, the survivors compared, the
// still images told, and the mode notice comes last, so that subscribers hear the details before
// the switch is declared complete.
void HImgProxyForApp::OnModeChanged(const HDispModeInfo* info) {
  m_modeChanging = 0;
  m_sameFamily = 0;
  HAppImgSet* set = RebuildImageSet(info);
  const HDispModeInfo* described = info ? info : Described();
  if (m_layoutPending) {
    Queue(APP_IMG_SET_CHANGED, 0, reinterpret_cast<intptr_t>(set));
    m_layoutPending = 0;
    for (Deferred& slot : m_deferredExamMode) {
      if (slot.mailId == 0) break;
      Queue(slot.mailId, slot.param, slot.data);
    }
    for (Deferred& slot : m_deferredExamMode) slot = Deferred{};
  } else {
    for (DeferredImage& slot : m_deferredImage) {
      // Slots are filled from the front, so the first empty one ends the list. The sender is
      // looked up again by its id, and a mail whose sender has gone is skipped.
      if (slot.mailId == 0) break;
      HObject* sender = FindObjectById(slot.senderId);
      if (sender && described) OnImageRecordChange(HMessage(sender, 0, slot.mailId, slot.param, slot.data), *described);
    }
    for (DeferredImage& slot : m_deferredImage) slot = DeferredImage{};
    for (int32_t i = 0; i < m_survivingCount && described; ++i)
      if (const HAppImgRec* rec = BuildSingleRecord(m_surviving[i], *described)) QueueIfChanged(*rec, info);
    m_survivingCount = 0;
    if (described && described->frozen == 0) {
      CollectFrozenImages(*described);
      RefreshFrozenImages(*described);
    }
    // The surviving images' announcements rebuilt the set from the same
    // description: it is the one this notice carries.
    Queue(APP_IMG_MODE_CHANGED, 0, reinterpret_cast<intptr_t>(RebuildImageSet(info)));
  }
  // This must stay behind the survivors' comparison: renewing clears the remembered records and
  // takes the new ones as baseline, after which QueueIfChanged would find no survivor changed.
  RenewImageSubscriptions(described);
}

// The images the system's freeze stopped: shown and acted on, not live, and
// not held by their mode before it.
void HImgProxyForApp::CollectFrozenImages(const HDispModeInfo& info) {
  int32_t n = 0;
  for (const HModeImage* image : DescribedImages(info)) {
    if (n == 4) break;
    if (image->IsActive() && !image->IsFrozen() && !image->IsLive()) m_frozenIds[n++] = image->GetObjectId();
  }
  // The ids are kept in a member because the notice carries their address and is published after
  // this method has returned. Places beyond the count may still hold ids from an earlier call, so
  // a reader goes by the count in the parameter. With no such image, no notice is queued.
  if (n > 0) Queue(APP_IMG_FROZEN_IMAGES, static_cast<uint16_t>(n), reinterpret_cast<intptr_t>(m_frozenIds));
}

// A live mode change that completed leaves the pictures its mode holds still
// (the B picture beside a scanning spectrum): their records are told again.
void HImgProxyForApp::RefreshFrozenImages(const HDispModeInfo& info) {
  std::vector<int32_t> ids;
  for (const HModeImage* image : DescribedImages(info))
    if (image->IsActive() && image->IsFrozen() && !image->IsLive()) ids.push_back(image->GetObjectId());
  const HModeImage* strip = info.amShown ? info.amImg : nullptr;
  if (strip && strip->IsActive() && strip->IsFrozen() && !strip->IsLive())
    for (int32_t line : ShownLines(strip)) ids.push_back(SubImageId(strip->GetObjectId(), line));
  for (int32_t id : ids)
    if (const HAppImgRec* rec = BuildSingleRecord(id, info)) Queue(APP_IMG_RECORD_REFRESHED, 0, reinterpret_cast<intptr_t>(rec));
}

// The common part of all records. The builders of the derived records call it first and then
// refine it. The header is reset because the records are members used again for other images.
void HImgProxyForApp::BuildRecord(HAppImgRec& rec, const HModeImage* image, const HDispModeInfo& info) const {
  rec.ResetHeader();
  rec.imageId = image->GetObjectId();
  rec.live = image->IsLive() ? 1 : 0;
  // Either the system's freeze or the image's own makes a record frozen, but a live image is not
  // marked so: with the system frozen and one image still live, that one gets live 1 and frozen 0.
  rec.frozen = (info.frozen != 0 || image->IsFrozen()) && !image->IsLive() ? 1 : 0;
  if (const HImg* shown = image->GetImage()) {
    rec.left = shown->GetRectX();
    rec.top = shown->GetRectY();
    rec.width = shown->GetRectWidth();
    rec.height = shown->GetRectHeight();
    rec.display = shown->IsCurrent() ? 1 : 0;
  }
}

// Defaults are written first, so an image without a B picture or a query proxy keeps neutral
// values and nothing of the image that used this record before. A scan shape of -1 tells that none
// is known.
void HImgProxyForApp::BuildBRecord(HAppBImgRec& rec, const HModeImage* image, const HDispModeInfo& info) const {
  BuildRecord(rec, image, info);
  rec.scanShape = -1;
  rec.pixelScale = 0;
  rec.flipH = rec.flipV = 0;
  rec.rotation = 0;
  rec.scaled = 0;
  rec.firstPoint = rec.lastPoint = rec.depthLevel = 0;
  rec.colorMode = image->GetColorMode();
  rec.colorHigh = rec.colorLow = rec.geomOffset = 0;
  std::memset(rec.map, 0, sizeof rec.map);
  if (const auto* b = dynamic_cast<const HBCImg*>(image->GetImage())) {
    if (const HBCImgQueryProxy* proxy = b->GetQueryProxy()) {
      rec.scanShape = proxy->GetScanShape();
      // A display transform never set has no zoom yet: the picture is
      // shown at its depth's own scale, not at none. A live record has no
      // depth scale: the proxy answers the scale its picture is drawn at.
      const float zoom = proxy->GetGeomZoomScale();
      // With no zoom set, a depth scale of 0.6 and image zooms of 1.5 and 1, a pixel covers 0.6 /
      // 1.5 = 0.4 mm, stored below as 0.04 cm. With a zoom set, or without a positive depth scale,
      // the proxy's own pixel scale is used.
      const float perPixel = zoom != 0.0f || !(proxy->GetDepthScale() > 0.0f)
                                 ? proxy->GetPixelScale()
                                 : proxy->GetDepthScale() / (proxy->GetImageZoomX() * proxy->GetImageZoomY());
      rec.pixelScale = perPixel / 10.0f;
      rec.colorMode = proxy->GetColorMode();
      // One variable serves all three queries; it is read only after a query has succeeded, so a
      // failed one gives 0 and not the previous answer.
      intptr_t value = 0;
      rec.flipH = proxy->QueryPara(HBeGeomTransPara::kFlipHMail, value) && value != 0 ? 1 : 0;
      rec.flipV = proxy->QueryPara(HBeGeomTransPara::kFlipVMail, value) && value != 0 ? 1 : 0;
      rec.rotation = proxy->QueryPara(HBeGeomTransPara::kRotationMail, value) ? static_cast<int32_t>(value) : 0;
      // A picture whose display transform was never set has no zoom (its
      // scale reads 0), not a zoom of 0.
      rec.scaled = zoom != 0.0f && proxy->IsGeomZoomed() ? 1 : 0;
      proxy->GetDispPointRange(rec.firstPoint, rec.lastPoint);
      rec.depthLevel = proxy->GetDepth();
      proxy->GetColorVelocityRange(rec.colorHigh, rec.colorLow);
      rec.geomOffset = proxy->GetGeomOffset();
      if (const uint8_t* map = proxy->GetGrayMap()) std::memcpy(rec.map, map, sizeof rec.map);
    }
  }
}

namespace {
// The velocity scale as the strip's rows show it: its ends on the first and
// last rows, the zero line's row rounded.
template <class Spectral>
bool FillZivudidScale(HAppZivudidRec& rec, const HImg* shown) {
  // The cast decides whether the picture is of the spectrum type asked for. False means it is not,
  // or has no proxy, and lets the caller try the other type.
  const auto* image = dynamic_cast<const Spectral*>(shown);
  const auto* proxy = image ? image->GetQueryProxy() : nullptr;
  if (!proxy) return false;
  rec.minimum = proxy->GetVelocityMin();
  rec.maximum = proxy->GetVelocityMax();
  rec.inverted = proxy->IsReversed() ? 1 : 0;
  // The image's scale value is its sweep: milliseconds a column.
  rec.scaleValue = proxy->GetSweepTime();
  // The division needs at least two rows and a range that is not empty. Otherwise the scale and
  // the baseline row keep the zeros the caller set, and the answer is still true, because the
  // picture's type did match.
  if (rec.height <= 1 || !(rec.maximum > rec.minimum)) return true;
  // The ends lie on the first and last rows, so 101 rows make 100 steps. From -40 to 60 that is
  // 1.0 a row and the zero line falls 60 rows below the top; inverted, with -40 at the top, it
  // falls 40 rows below.
  rec.scalePerRow = (rec.maximum - rec.minimum) / static_cast<float>(rec.height - 1);
  const float above = rec.inverted ? 0 - rec.minimum : rec.maximum - 0;
  rec.baselineRow = rec.top + static_cast<int32_t>(above / rec.scalePerRow + 0.50001f);
  return true;
}
}  // namespace

void HImgProxyForApp::BuildZivudidRecord(HAppZivudidRec& rec, const HModeImage* image, const HDispModeInfo& info) const {
  BuildRecord(rec, image, info);
  rec.scalePerRow = rec.scaleValue = rec.minimum = rec.maximum = 0;
  rec.baselineRow = 0;
  rec.inverted = 0;
  const HImg* shown = image->GetImage();
  // PW is tried first and CW only if that fails. A picture of neither type keeps the zeros written
  // above.
  if (!FillZivudidScale<HPwImg>(rec, shown)) FillZivudidScale<HCwImg>(rec, shown);
  FillZivudidStates(rec, image == info.pwImg ? 4 : image == info.cwImg ? 5 : 0);
}

// Announces a B image's new parameters without comparing them with the last record heard, so each
// call for an image in the set queues a notice. False means that there was no image or
// description, or that the set does not list the image.
bool HImgProxyForApp::OnImageParamChanged(const HModeImage* image, const HDispModeInfo* given) {
  const HDispModeInfo* info = given ? given : CurrentInfo();
  if (!image || !info) return false;
  BuildBRecord(m_single.b[0], image, *info);
  HAppImgSet* set = RebuildImageSet(info);
  const int32_t place = set->Find(m_single.b[0].imageId);
  if (place < 0) return false;
  Queue(APP_IMG_ONE_CHANGED, static_cast<uint16_t>(place), reinterpret_cast<intptr_t>(set));
  return true;
}

// The record lives in m_single and is overwritten when the next image of the same kind is built.
HAppImgRec* HImgProxyForApp::BuildSingleRecord(int32_t imageId, const HDispModeInfo& info) {
  return BuildSingleRecordInto(m_single, imageId, info);
}

// Finds the image by its id and builds its record in the first slot of its type in the given set,
// whose item list is not touched. B images are tried first, then time lines, spectra, the
// panorama, and last the parts of a volume or strip. Null means that the description has no such
// image.
HAppImgRec* HImgProxyForApp::BuildSingleRecordInto(HAppImgSet& into, int32_t imageId, const HDispModeInfo& info) {
  for (int32_t i = 0; i < info.shown2DCount && i < 4; ++i)
    if (info.shown2D[i] && info.shown2D[i]->GetObjectId() == imageId) {
      BuildBRecord(into.b[0], info.shown2D[i], info);
      return &into.b[0];
    }
  for (int32_t i = 0; i < info.shownMCount && i < 4; ++i)
    if (info.shownM[i] && info.shownM[i]->GetObjectId() == imageId) {
      BuildTimeLineRecord(into.timeLine[0], info.shownM[i], info);
      return &into.timeLine[0];
    }
  for (const HModeImage* spectrum : {info.pwImg, info.cwImg})
    if (spectrum && spectrum->GetObjectId() == imageId) {
      BuildZivudidRecord(into.zivudid, spectrum, info);
      into.zivudid.type = spectrum == info.pwImg ? APP_IMG_REC_PW : APP_IMG_REC_CW;
      return &into.zivudid;
    }
  if (info.wideViewReconImg && info.wideViewReconImg->GetObjectId() == imageId) {
    BuildWideViewRecord(into.wideView, info.wideViewReconImg, info);
    return &into.wideView;
  }
  const int32_t container = ContainerIdOf(imageId, info.modeId);
  if (container == kVolumeRender && info.volumeRenderImg && info.volumeRenderImg->GetObjectId() == kVolumeRender) {
    // The volume's own id is read as view 0; 3511 gives view 3511 - 3509 = 2.
    BuildVolumeRecord(into.volume[0], info.volumeRenderImg, imageId == kVolumeRender ? 0 : imageId - kFirstVolumeView, info);
    return &into.volume[0];
  }
  if (IsStrip(container) && container != imageId && info.amImg && info.amImg->GetObjectId() == container) {
    const int32_t line = (imageId - kFirstAmLine) % kAmLinesPerStrip;
    const std::vector<int32_t> shown = ShownLines(info.amImg);
    if (std::find(shown.begin(), shown.end(), line) == shown.end()) return nullptr;
    BuildLineRecord(into.timeLine[0], info.amImg, line, info);
    return &into.timeLine[0];
  }
  return nullptr;
}

// The M strip's scales: its depth per pixel (over 10, as the B record's),
// its sweep in milliseconds a column, the depth it shows (cm) and where a
// scan zoom starts (mm).
void HImgProxyForApp::BuildTimeLineRecord(HAppTimeLineRec& rec, const HModeImage* image, const HDispModeInfo& info) const {
  BuildRecord(rec, image, info);
  std::fill(std::begin(rec.values), std::end(rec.values), 0.0f);
  const auto* m = dynamic_cast<const HMImg*>(image->GetImage());
  const HMImgQueryProxy* proxy = m ? m->GetQueryProxy() : nullptr;
  if (!proxy) return;
  const float depth = proxy->GetDepthValue();
  // A depth of 16 cm over 400 rows gives 0.04 cm a pixel; the test avoids dividing by a height of
  // 0.
  rec.values[0] = rec.height > 0 ? depth / static_cast<float>(rec.height) : 0.0f;
  rec.values[1] = proxy->GetSweepTime();
  rec.values[2] = depth;
  rec.values[3] = proxy->GetZoomStartDepth();
}

// The wide view is always the one shown and never runs on.
void HImgProxyForApp::BuildWideViewRecord(HAppWideViewRec& rec, const HModeImage* image, const HDispModeInfo& info) const {
  BuildRecord(rec, image, info);
  // Written after BuildRecord, which would otherwise leave the image's own live, frozen and
  // current states.
  rec.live = rec.frozen = 0;
  rec.display = 1;
  // Centimetres a screen pixel, as the B pictures' records give theirs.
  const auto* wide = dynamic_cast<const HWVImg*>(image->GetImage());
  rec.scale = wide ? wide->GetQueryProxy()->GetPixelScale() / 10.0f : 0.0f;
}

// A shown line is the band of the strip the image lays for it (active lines
// only, in line order, with their gap); a shown line left out of the strip
// has no band.
void HImgProxyForApp::BuildLineRecord(HAppTimeLineRec& rec, const HModeImage* strip, int32_t line,
                                      const HDispModeInfo& info) const {
  BuildRecord(rec, strip, info);
  rec.imageId = SubImageId(strip->GetObjectId(), line);
  const auto* am = dynamic_cast<const HAMImg*>(strip->GetImage());
  std::fill(std::begin(rec.values), std::end(rec.values), 0.0f);
  if (!am) {
    rec.display = 0;
    return;
  }
  const HAnatomicMMarkModelPack& pack = am->GetLineSet();
  // Here rec.height is still that of the whole strip, which the bands are computed from; only
  // afterwards is it replaced by the height of the line's own band, and top moved down by the
  // band's offset.
  const HAMStrips strips = pack.Strips(am->GetHeightScale(), rec.height);
  const int32_t top = strips.TopOf(line);
  // A line is the current one only if its strip is current and the line is the active one.
  rec.display = rec.display && pack.activeIndex == line ? 1 : 0;
  if (top < 0 || strips.height <= 0) {
    rec.height = 0;
    return;
  }
  rec.top += top;
  rec.height = strips.height;
  // The line's millimetres over its band (over 10, as an M strip's depth
  // per pixel) and the lines' common sweep, a column's milliseconds.
  const HAnatomicMMarkModel& model = pack.GetModel(line);
  const double mm = AMLineLength(model.length, model.points[0].x, model.points[0].y, model.points[1].x, model.points[1].y);
  rec.values[0] = static_cast<float>(mm / strips.height / 10.0);
  rec.values[1] = static_cast<float>(HAMSamplingParams::GetInstance().Get().linePeriod);
}

// Builds the image's record again and queues it as refreshed without comparing it with the last
// one heard. Null, with nothing queued, means that there is no description or no such image in it.
const HAppImgRec* HImgProxyForApp::RefreshImageRecord(int32_t imageId, const HDispModeInfo* given) {
  const HDispModeInfo* info = given ? given : CurrentInfo();
  if (!info) return nullptr;
  HAppImgRec* rec = BuildSingleRecord(imageId, *info);
  if (rec) Queue(APP_IMG_RECORD_REFRESHED, 0, reinterpret_cast<intptr_t>(rec));
  return rec;
}

// Writes anew, from the given or else the current description, which images the application may
// work on, their records, links and layout number. The mode decides all of this. It is the same
// object on each call, so pointers to it and to its records stay valid while their contents
// change.
HAppImgSet* HImgProxyForApp::RebuildImageSet(const HDispModeInfo* given) {
  const HDispModeInfo* info = given ? given : CurrentInfo();
  // The zoomed pair keeps whatever the set linked before.
  HAppImgRec* groups[HAppImgSet::kItems - HAppImgSet::kFirstGroup] = {};
  // Saved before the items are cleared; only mode 0xd001 puts them back. The saved pointers lead
  // into records of m_set, which keep their places through the clearing.
  std::copy(m_set.items + HAppImgSet::kFirstGroup, m_set.items + HAppImgSet::kItems, groups);
  m_set.ClearItems();
  if (!info) return &m_set;
  const int32_t mode = info->modeId;
  const auto bImage = [&](int32_t i) -> const HModeImage* {
    return i < info->shown2DCount && i < 4 ? info->shown2D[i] : nullptr;
  };
  const auto addB = [&](int32_t slot, const HModeImage* image) {
    BuildBRecord(m_set.b[slot], image, *info);
    m_set.items[m_set.count++] = &m_set.b[slot];
  };
  // Each image uses the record of its own index, while the item list is packed: if the first of
  // two images is live and the second is not, items[0] points to b[1] and the count is 1.
  const auto addNotLiveB = [&](int32_t images) {
    for (int32_t i = 0; i < images; ++i)
      if (const HModeImage* image = bImage(i); image && !image->IsLive()) addB(i, image);
  };
  const auto addTimeLine = [&](const HModeImage* image) {
    BuildTimeLineRecord(m_set.timeLine[0], image, *info);
    m_set.items[m_set.count++] = &m_set.timeLine[0];
  };
  const auto addSpectrum = [&](const HModeImage* image, int32_t type) {
    BuildZivudidRecord(m_set.zivudid, image, *info);
    m_set.zivudid.type = type;
    m_set.items[m_set.count++] = &m_set.zivudid;
  };
  const HModeImage* m = info->shownMCount > 0 ? info->shownM[0] : nullptr;
  // The result display shows its panorama; the capture display does once
  // frozen with one.
  const HModeImage* panorama =
      mode == 0x8001 || (mode == 0x8000 && info->wideViewReconShown) ? info->wideViewReconImg : nullptr;
  // Tested ahead of the mode ranges because 0x8000 also appears in the next branch: that mode
  // falls through to its single B image as long as there is no panorama standing still.
  if (panorama && !panorama->IsLive()) {
    BuildWideViewRecord(m_set.wideView, panorama, *info);
    m_set.items[m_set.count++] = &m_set.wideView;
    m_set.layout = 12;
  } else if (In(mode, 0x1101, 0x1104) || OneOf(mode, {0x7002, 0x7003, 0x8000, 0x8002})) {
    addNotLiveB(1);
    m_set.layout = m_set.count ? 1 : 0;
  } else if (OneOf(mode, {0x1211, 0x1212, 0x1223, 0x1224, 0xb000, 0xb001})) {
    addNotLiveB(2);
    m_set.layout = m_set.count ? 2 : 0;
  } else if (In(mode, 0x1301, 0x1304)) {
    addNotLiveB(4);
    m_set.layout = m_set.count ? 3 : 0;
  } else if (In(mode, 0x1401, 0x1404) || OneOf(mode, {0x6000, 0x6001})) {
    // Synchronised pictures: both sides review one cine.
    addNotLiveB(2);
    m_set.layout = m_set.count ? 2 : 0;
    if (m_set.count == 2) {
      std::memcpy(m_set.items[1]->cine, m_set.items[0]->cine, sizeof m_set.items[0]->cine);
      m_set.LinkShown();
    }
  } else if (In(mode, 0x2001, 0x2003) || In(mode, 0x2005, 0x2007)) {
    // Both images must exist or the set stays empty, but neither has to stand still: the pair is
    // listed even while one of them scans. The B and spectrum modes further down follow the same
    // rule.
    if (bImage(0) && m) {
      addB(0, bImage(0));
      addTimeLine(m);
      m_set.layout = 5 + CurrentDisplayFormat(2);
      m_set.LinkShown();
    }
  } else if (OneOf(mode, {0x3000, 0x3001})) {
    if (m && !m->IsLive()) {
      addTimeLine(m);
      m_set.layout = 4;
    }
  } else if (In(mode, 0x4004, 0x400c) || In(mode, 0x5004, 0x500b)) {
    const bool pw = mode < 0x5000;
    const HModeImage* spectrum = pw ? info->pwImg : info->cwImg;
    if (bImage(0) && spectrum) {
      addB(0, bImage(0));
      addSpectrum(spectrum, pw ? APP_IMG_REC_PW : APP_IMG_REC_CW);
      m_set.layout = 9 + CurrentDisplayFormat(pw ? 0 : 1);
      m_set.LinkShown();
    }
  } else if (OneOf(mode, {0x400d, 0x500c})) {
    const bool pw = mode == 0x400d;
    const HModeImage* spectrum = pw ? info->pwImg : info->cwImg;
    if (spectrum && !spectrum->IsLive()) {
      addSpectrum(spectrum, pw ? APP_IMG_REC_PW : APP_IMG_REC_CW);
      m_set.layout = 8;
    }
  } else if (mode == 0x7000) {
    // The rendered volume's shown views, each a record of its own.
    if (const HModeImage* render = info->volumeRenderImg) {
      for (int32_t view : ShownViews(render)) {
        BuildVolumeRecord(m_set.volume[view], render, view, *info);
        // Records sit at their view's index while the items are packed, so a view's record keeps
        // its address whichever other views are shown.
        m_set.items[m_set.count++] = &m_set.volume[view];
      }
      const auto* query = RenderQuery(render);
      m_set.layout = 18 + (query ? std::clamp(query->GetLayoutSelect(), 0, 2) : 0);
      if (m_set.count > 1) m_set.LinkShown();
    }
  } else if (In(mode, 0xc002, 0xc013)) {
    // Two M-B pairs, each listed while either of its images stands still;
    // each pair is a link group.
    for (int32_t pair = 0; pair < 2; ++pair) {
      const HModeImage* b = bImage(pair);
      const HModeImage* m = pair < info->shownMCount ? info->shownM[pair] : nullptr;
      if (!b || !m || (b->IsLive() && m->IsLive())) continue;
      BuildBRecord(m_set.b[pair], b, *info);
      BuildTimeLineRecord(m_set.timeLine[pair], m, *info);
      // The places are fixed for each pair: if only the second pair qualifies, it takes items 2
      // and 3 and the count is 2. In these modes the count is thus not the end of the used places.
      m_set.items[2 * pair] = &m_set.b[pair];
      m_set.items[2 * pair + 1] = &m_set.timeLine[pair];
      HAppImgRec** group = m_set.items + (pair == 0 ? HAppImgSet::kFirstGroup : HAppImgSet::kSecondGroup);
      group[0] = &m_set.b[pair];
      group[1] = &m_set.timeLine[pair];
      m_set.count += 2;
    }
    if (CurrentDisplayFormat(2) == 1) m_set.layout = 21;
  } else if (mode == 0xd001) {
    if (bImage(0) && bImage(1)) {
      addB(0, bImage(0));
      addB(1, bImage(1));
      m_set.layout = 2;
      std::copy(std::begin(groups), std::end(groups), m_set.items + HAppImgSet::kFirstGroup);
    }
  } else if (In(mode, 0xa000, 0xa006)) {
    // The anatomical M strip's lines, beside the first B image or alone.
    const bool single = OneOf(mode, {0xa004, 0xa006});
    const HModeImage* strip = info->amImg;
    const std::vector<int32_t> lines = ShownLines(strip);
    // Alone, the strip must stand still to be listed. Beside a B image it is listed live as well,
    // provided that image exists. At most three lines follow, one record each.
    if (strip && (!single || !strip->IsLive()) && (single || bImage(0))) {
      if (!single) addB(0, bImage(0));
      for (size_t i = 0; i < lines.size() && i < 3; ++i) {
        BuildLineRecord(m_set.timeLine[i], strip, lines[i], *info);
        m_set.items[m_set.count++] = &m_set.timeLine[i];
      }
      m_set.layout = single ? 14 : 15 + CurrentDisplayFormat(3);
      if (!single || m_set.count > 1) m_set.LinkShown();
    }
  } else if (OneOf(mode, {0x9001, 0x9002})) {
    // Both contrast pictures while the dual live switch is on; else the
    // second, the one the contrast is shown in.
    const bool dual = SendMail(CONTRAST_DUAL_LIVE_ID, CONTRAST_DUAL_LIVE_MAIL, kValueQuery, 0) == 1;
    // If the switch is on but one of the pictures is absent, the second picture alone is tried, as
    // if the switch were off.
    if (dual && info->contrastImg[0] && info->contrastImg[1]) {
      addB(0, info->contrastImg[0]);
      addB(1, info->contrastImg[1]);
      m_set.layout = 2;
      m_set.LinkShown();
    } else if (info->contrastImg[1]) {
      addB(0, info->contrastImg[1]);
      m_set.layout = 1;
    }
  }
  return &m_set;
}

// Only images with a B picture have a scan geometry, so the id of a time line or spectrum gives
// false. The geometry is reset before it is filled and is left untouched on a failure.
bool HImgProxyForApp::ScanGeometryOf(int32_t imageId, HScanGeometry& geometry) {
  const HDispModeInfo* info = CurrentInfo();
  if (!info) return false;
  for (const HModeImage* image : DescribedImages(*info)) {
    if (image->GetObjectId() != imageId) continue;
    const auto* b = dynamic_cast<const HBCImg*>(image->GetImage());
    if (!b || !b->GetQueryProxy()) return false;
    geometry = HScanGeometry{};
    FillScanGeometry(b->GetQueryProxy(), &geometry);
    return true;
  }
  return false;
}

// The point moves to where its scan line starts (the line's first sample);
// 1 when the point lay inside the scan. A point off every line stays where
// it is.
intptr_t HImgProxyForApp::LineStart(int32_t imageId, HPoint& point) const {
  HScanGeometry geometry;
  if (!ScanGeometryOf(imageId, geometry)) return -1;
  HCoordiConvert convert(&geometry);
  // Tested before the point is moved, since the result speaks of where the caller's point lay. A
  // negative line means that the point meets none: it is left as it is and 0 returned. Without a
  // geometry the answer is -1.
  const bool inside = convert.IsInsideScan(point);
  double line = 0, sample = 0;
  convert.ScreenToScan(point, &line, &sample);
  if (line < 0) return 0;
  HPoint start;
  convert.ScanToScreenPoint(line, 0.0, &start);
  point = start;
  return inside ? 1 : 0;
}

// All the points must lie inside: three out of four give 0. An empty list gives 0 as well, as does
// an image without a scan geometry.
intptr_t HImgProxyForApp::InsideScan(int32_t imageId, const HAppPointList* list) const {
  if (!list || !list->points || list->count <= 0) return 0;
  HScanGeometry geometry;
  if (!ScanGeometryOf(imageId, geometry)) return 0;
  HCoordiConvert convert(&geometry);
  for (int32_t i = 0; i < list->count; ++i)
    if (!convert.IsInsideScan(list->points[i])) return 0;
  return 1;
}

// The record carries both the question and the answer: x and y are written only on success, and on
// a return of 0 they keep what the caller had in them. ScreenToScan works the same way in the
// other direction, writing line and sample.
intptr_t HImgProxyForApp::ScanToScreen(HAppScanPoint* record) const {
  HScanGeometry geometry;
  if (!record || !ScanGeometryOf(record->imageId, geometry)) return 0;
  HCoordiConvert convert(&geometry);
  HPoint out;
  convert.ScanToScreenPoint(record->line, record->sample, &out);
  record->x = out.x;
  record->y = out.y;
  return 1;
}

intptr_t HImgProxyForApp::ScreenToScan(HAppScanPoint* record) const {
  HScanGeometry geometry;
  if (!record || !ScanGeometryOf(record->imageId, geometry)) return 0;
  HCoordiConvert convert(&geometry);
  convert.ScreenToScanIndex(HPoint(record->x, record->y), &record->line, &record->sample);
  return 1;
}

// Returns the address of a member that the next such query overwrites. It has room for six ids, so
// in a description with more images the last ones, in the order of B images, time lines and
// spectra, are left out.
intptr_t HImgProxyForApp::ShownImages() {
  const HDispModeInfo* info = CurrentInfo();
  if (!info) return 0;
  m_shown = HAppShownImages{};
  for (const HModeImage* image : DescribedImages(*info))
    if (m_shown.count < 6) m_shown.ids[m_shown.count++] = image->GetObjectId();
  return reinterpret_cast<intptr_t>(&m_shown);
}

// "AppIdx<index>_<name>": what saved files keep to name an image; the
// images of a loaded file register their names while the set is rebuilt.
intptr_t HImgProxyForApp::ImageKey(int32_t imageId) {
  // An unknown id or an image without a name still gives a key, the bare prefix "AppIdx0_".
  const auto* image = dynamic_cast<const HImg*>(FindObjectById(imageId));
  const char* name = image && image->GetName() ? image->GetName() : "";
  // Single images have sub-image index 0; a name too long for the buffer
  // is cut.
  const std::string key = std::string("AppIdx0_") + name;
  // One byte is kept back for the terminator. The buffer is a member shared by all calls, so a
  // caller has to use or copy the key before asking for another.
  const size_t n = std::min(key.size(), sizeof m_key - 1);
  std::memcpy(m_key, key.data(), n);
  m_key[n] = '\0';
  return reinterpret_cast<intptr_t>(m_key);
}

intptr_t HImgProxyForApp::ImageByKey(const char* key) {
  // The tests run from left to right and stop at the first mismatch, so a short key is not read
  // beyond its terminator. Exactly one digit is accepted: "AppIdx12_x" fails because its eighth
  // character is no underscore. The digit itself is not used; the name starts at the ninth
  // character.
  if (!key || std::strncmp(key, "AppIdx", 6) != 0 || key[6] < '0' || key[6] > '9' || key[7] != '_') return 0;
  auto found = m_names.find(key + 8);
  if (found == m_names.end()) {
    // A name nothing registered yet keeps its place, under no image.
    m_names.emplace(key + 8, 0);
    return 0;
  }
  return found->second;
}
