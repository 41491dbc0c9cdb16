
/*
 * Turns messages into display-mode events, builds the tree of mode states and answers the names
 * shown for state ids. A message reaches a state's OnMessage, which repacks it for HandleEvent;
 * what the states leave unhandled ends at the root, which knows only the requests for wide view,
 * volume and single B. BuildStateTree creates parents before children, first the B family by hand
 * and then the rest from a table whose ids choose the class. States that take mail under a fixed
 * object id get an endpoint through HModeEndpointOwner, which also settles who holds an id that
 * several of them share.
 */
#include "zivudid/component/imaging/dispmode/HDispModeState.h"

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HAMBModeStates.h"
#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/imaging/dispmode/HBiPlaneModeStates.h"
#include "zivudid/component/imaging/dispmode/HCompareModeStates.h"
#include "zivudid/component/imaging/dispmode/HContrastModeStates.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDualMBModeStates.h"
#include "zivudid/component/imaging/dispmode/HDualTrigModeStates.h"
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"
#include "zivudid/component/imaging/dispmode/HMultiBModeStates.h"
#include "zivudid/component/imaging/dispmode/HPwBModeStates.h"
#include "zivudid/component/imaging/dispmode/HSingleModeStates.h"
#include "zivudid/component/imaging/dispmode/HVolumeModeStates.h"
#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"

namespace {
using namespace DispModeIds;
// These two ids must match the rows 0x8000 and 0x7002 of kAfterSingleB, because the root passes
// them to IsModeBuilt and ChangeMode as the modes to enter.
constexpr int32_t kWideViewCapture = 0x8000;
constexpr int32_t kVolumePreview = 0x7002;

// The mail id becomes the event code unchanged, so mails to the states must already carry
// ModeEvent values. The parameter is narrowed to 32 bits; on a 64-bit build only data is wide
// enough for a pointer.
HModeEvent EventOf(const HMessage& message) {
  return HModeEvent{message.mailId, static_cast<int32_t>(message.param), message.data};
}

struct NameEntry {
  int32_t id;
  const char* name;
};

// Used both as the text of explicit rows and as the answer for an id without a row, so a caller
// cannot tell the two cases apart from the result.
constexpr const char* kUnknown = "Can't Get State!";

// Here -1 is a real answer, "NullMode", and -2 is the unknown row; in the three smaller tables -1
// is the unknown one. The tree also holds ids with no row here, such as 0x7001, 0x7002 and 0x9002,
// and asking for their names gives the unknown text.
constexpr NameEntry kScanStates[] = {
    {-2, kUnknown}, {-1, "NullMode"}, {0x1000, "BBASE"}, {0x1100, "SINGLEB"}, {0x1200, "TWOB"}, {0x1300, "FOURB"},
    {0x1101, "B1"}, {0x1102, "B2"}, {0x1103, "B3"}, {0x1104, "B4"}, {0x1210, "TWOB12"}, {0x1220, "TWOB34"},
    {0x1211, "TWOB1"}, {0x1212, "TWOB2"}, {0x1223, "TWOB3"}, {0x1224, "TWOB4"}, {0x1301, "FOURB1"},
    {0x1302, "FOURB2"}, {0x1303, "FOURB3"}, {0x1304, "FOURB4"}, {0x1401, "BCSYNC1"}, {0x1402, "BCSYNC2"},
    {0x1403, "BCSYNC3"}, {0x1404, "BCSYNC4"}, {0x2000, "M1B1"}, {0x2001, "M1B1_MB"}, {0x2002, "M1B1_M"},
    {0x2003, "M1B1_B"}, {0x3000, "SINGLE_M1"}, {0x2004, "M2B2"}, {0x2005, "M2B2_MB"}, {0x2006, "M2B2_M"},
    {0x2007, "M2B2_B"}, {0x3001, "SINGLE_M2"}, {0x4000, "PWB1"}, {0x4001, "PWB2"}, {0x4002, "PWB3"},
    {0x4003, "PWB4"}, {0x4004, "PWB1_PW"}, {0x4005, "PWB2_PW"}, {0x4006, "PWB3_PW"}, {0x4007, "PWB4_PW"},
    {0x4008, "PWB_B1"}, {0x4009, "PWB_B2"}, {0x400A, "PWB_B3"}, {0x400B, "PWB_B4"}, {0x400C, "PWB_DUALREAL"},
    {0x400D, "SINGLE_PW"}, {0x5000, "CWB1"}, {0x5001, "CWB2"}, {0x5002, "CWB3"}, {0x5003, "CWB4"},
    {0x5004, "CWB1_CW"}, {0x5005, "CWB2_CW"}, {0x5006, "CWB3_CW"}, {0x5007, "CWB4_CW"}, {0x5008, "CWB_B1"},
    {0x5009, "CWB_B2"}, {0x500A, "CWB_B3"}, {0x500B, "CWB_B4"}, {0x500C, "SINGLE_CW"}, {0x6000, "ECG_DUAL_TRIG"},
    {0x6001, "ECG_DUAL_TRIG_FRM"}, {0x7000, "VOLUME_RENDER"}, {0x7003, "Volume_RESET_ROI"},
    {0x8000, "WIDEVIEW_CAPTURE"}, {0x8001, "WIDEVIEW_RECONSTRUCT"}, {0x8002, "WIDEVIEW_FRAME_BROWSE"},
    {0x9001, "CONTRAST"}, {0xA000, "AMB1"}, {0xA001, "AMB2"}, {0xA002, "AMB3"}, {0xA003, "AMB4"},
    {0xA004, "SINGLE_AM"}, {0xA005, "AMB_FRM"}, {0xA006, "SINGLE_AM_FRM"}};
// Adding or dropping a row stops the build until this count is changed with it, so a row cannot
// get lost unnoticed in an edit.
static_assert(sizeof kScanStates / sizeof kScanStates[0] == 76);

constexpr NameEntry kFreezeStates[] = {{-1, kUnknown}, {0, "Real"}, {1, "Freeze"}};
constexpr NameEntry kColorModes[] = {{-1, kUnknown}, {0, "Off"}, {1, "Blood"}, {2, "Power"}, {3, "TVI"}, {4, "TEI"}};
constexpr NameEntry kPwTissueModes[] = {{-1, kUnknown}, {0, "Normal"}, {1, "TDI"}};

// N is deduced from the array, so a table can grow without a separate length to keep in step. The
// result points to a string literal: it stays valid for the whole run and must not be freed.
template <size_t N>
const char* Lookup(const NameEntry (&table)[N], int32_t id) {
  // A linear search in which the first match wins. No table repeats an id, so the order of the
  // rows does not affect the answer.
  for (const NameEntry& e : table)
    if (e.id == id) return e.name;
  return kUnknown;
}

// The states whose own work is not built yet, in the tree's creation order
// (parent, id, object id of their mail endpoint or 0).
struct PendingEntry {
  // Rows are written with the id first and the parent second: {0x2001, 0x2000, 0} is state 0x2001
  // below 0x2000.
  int32_t id;
  // 0 stands for the root, which is constructed with that id. The parent is looked up when its
  // child's row is reached, so a parent's row has to stand above the rows of its children.
  int32_t parent;
  // Only the HBCSyncMode, HAMBMode, HSingleAMMode and HPendingModeState branches of the builder
  // pass this number on. For a row built as another class, changing it here has no effect.
  int32_t objectId;
};

// A row does not make a state a pending one. BuildStateTree tests the id against the classes it
// knows and falls back to HPendingModeState only when none matches, so this table fixes the order
// and parent of the states created after the B family.
constexpr PendingEntry kAfterSingleB[] = {
    {0x1401, 0x1000, 3806}, {0x1402, 0x1000, 3807}, {0x1403, 0x1000, 3808}, {0x1404, 0x1000, 3809},
    {0x2000, 0, 0}, {0x2001, 0x2000, 0}, {0x2002, 0x2000, 0}, {0x2003, 0x2000, 0}, {0x3000, 0, 0},
    {0x2004, 0, 0}, {0x2005, 0x2004, 0}, {0x2006, 0x2004, 0}, {0x2007, 0x2004, 0}, {0x3001, 0, 0},
    {0x4000, 0, 0}, {0x4008, 0x4000, 0}, {0x4004, 0x4000, 0}, {0x4001, 0, 0}, {0x4009, 0x4001, 0},
    {0x4005, 0x4001, 0}, {0x4002, 0, 0}, {0x400A, 0x4002, 0}, {0x4006, 0x4002, 0}, {0x4003, 0, 0},
    {0x400B, 0x4003, 0}, {0x4007, 0x4003, 0}, {0x400C, 0, 0}, {0x400D, 0, 0},
    {0x5000, 0, 0}, {0x5008, 0x5000, 0}, {0x5004, 0x5000, 0}, {0x5001, 0, 0}, {0x5009, 0x5001, 0},
    {0x5005, 0x5001, 0}, {0x5002, 0, 0}, {0x500A, 0x5002, 0}, {0x5006, 0x5002, 0}, {0x5003, 0, 0},
    {0x500B, 0x5003, 0}, {0x5007, 0x5003, 0}, {0x500C, 0, 0},
    {0x6000, 0, 3831}, {0x6001, 0, 3849}, {0x8000, 0, 3838}, {0x8001, 0, 3839}, {0x8002, 0, 3840},
    {0x9001, 0, 3859}, {0x9002, 0, 3859}, {0xA000, 0, 3865}, {0xA001, 0, 3865}, {0xA002, 0, 3865},
    {0xA003, 0, 3865}, {0xA005, 0, 0}, {0xA004, 0, 3866}, {0xA006, 0, 0}, {0xB000, 0, 45056}, {0xB001, 0, 0},
    {0x7001, 0, 0}, {0x7002, 0x7001, 3518}, {0x7000, 0x7001, 3519}, {0x7003, 0x7001, 3520},
    {0xC000, 0, 0}, {0xC002, 0xC000, 0}, {0xC003, 0xC000, 0}, {0xC004, 0xC000, 0}, {0xC008, 0xC000, 0},
    {0xC00E, 0xC000, 0}, {0xC009, 0xC000, 0}, {0xC00F, 0xC000, 0}, {0xC00A, 0xC000, 0}, {0xC010, 0xC000, 0},
    {0xC001, 0, 0}, {0xC005, 0xC001, 0}, {0xC00B, 0xC001, 0}, {0xC011, 0xC001, 0}, {0xC006, 0xC001, 0},
    {0xC007, 0xC001, 0}, {0xC00C, 0xC001, 0}, {0xC00D, 0xC001, 0}, {0xC012, 0xC001, 0}, {0xC013, 0xC001, 0},
    {0xD000, 0, 0}, {0xD001, 0xD000, 3859}, {0xD002, 0xD000, 0}, {0xD003, 0xD000, 0}};
}  // namespace

// The framework's own context argument is ignored; the state works with the display-mode context
// it was built with. A false result sends the message on to the parent, and so step by step up to
// the root.
bool HDispModeState::OnMessage(HNestedStateContext&, HMessage& message) {
  return HandleEvent(m_context, EventOf(message));
}

// The last stop for an event that no state on the way up has handled. A state that answers true
// for one of these codes therefore overrides the behaviour here.
bool HDispModeStateRoot::OnMessage(HNestedStateContext&, HMessage& message) {
  HDispModeContext& c = m_context;
  switch (message.mailId) {
    // Both requests differ only in their target. When frozen, the mode is not changed here: the
    // target travels with the kRestartInMode mail, and changing the mode directly would bypass the
    // unfreeze.
    case ModeEvent::kWideView:
    case ModeEvent::kVolumeSwitch: {
      const int32_t target = message.mailId == ModeEvent::kWideView ? kWideViewCapture : kVolumePreview;
      // Unfreezing for a mode that cannot be shown would only lose the review.
      if (!c.IsModeBuilt(target)) return true;
      // A frozen system is unfrozen by the imaging root, which then restarts
      // the context in the target mode.
      if (c.IsFrozen())
        c.SendMail(IMAGING_SYSTEM_ID, kRestartInMode, 0, target);
      else
        c.ChangeMode(target);
      // The request counts as handled whether the mode was changed here or handed to the imaging
      // root.
      return true;
    }
    // A repeated request while that mode is already active is swallowed, so the mode is not
    // entered a second time.
    case ModeEvent::kSingleB:
      if (c.ModeInfo().modeId != HDispModeContext::kB1) c.ChangeMode(HDispModeContext::kB1);
      return true;
    default:
      return false;
  }
}

// The owner alone may delete the endpoint. For a state that has none the pointer is null and the
// delete does nothing.
HModeEndpointOwner::~HModeEndpointOwner() { delete m_endpoint; }

// With id 0 nothing is created and GetEndpoint keeps answering null, so callers have to allow for
// that.
void HModeEndpointOwner::MakeEndpoint(HObject* parent, int32_t objectId) {
  if (objectId != 0) AdoptEndpoint(new HObject(parent, objectId));
}

// The endpoint must not be null, since its id is read at once. Call this at most once per owner:
// the stored pointer is simply replaced, and the destructor deletes only the one held last.
void HModeEndpointOwner::AdoptEndpoint(HObject* endpoint) {
  m_endpoint = endpoint;
  const int32_t objectId = endpoint->GetObjectId();
  // The kernel keeps the first holder of a fixed id; of the states sharing
  // one, the last made is the one mails reach.
  if (HObjectIdTable::Find(objectId) != m_endpoint && objectId <= FIXED_ID_LIMIT) {
    // Registering alone would leave the first holder in place, so its entry has to go first. If
    // two owners adopt endpoints with id 3865, the second finds the first one registered, removes
    // that entry and enters itself; the first endpoint lives on with its owner but no longer
    // receives mail sent to the id.
    HObjectIdTable::Unregister(objectId);
    HObjectIdTable::Register(objectId, m_endpoint);
  }
}

HPendingModeState::HPendingModeState(HNestedState* parent, int32_t id, HDispModeContext& context,
                                     HDispModeRes& res, HObject* endpointParent, int32_t objectId)
    : HDispModeState(parent, id, context, res) {
  // The endpoint has a different parent from the state: the state hangs in the mode tree, the
  // endpoint below the HObject passed in, which is the context when the builder makes it.
  MakeEndpoint(endpointParent, objectId);
}

// Most of the pointers made here are dropped, because a state joins the tree through the parent
// given to its constructor. That is also why FindState can find it afterwards, and why the order
// of creation matters.
HDispModeStateRoot* BuildStateTree(HDispModeContext& context, HDispModeRes& res) {
  auto* root = new HDispModeStateRoot(context, res);
  auto pending = [&](int32_t id, int32_t parent, int32_t objectId) {
    new HPendingModeState(root->FindState(parent), id, context, res, &context, objectId);
  };
  new HDispModeNull(root, HDispModeContext::kNullMode, context, res);
  new HBModeBase(root, context, res);
  // This works only after HBModeBase has been created on the line before; the lookup relies on
  // that class using id 0x1000.
  HNestedState* bBase = root->FindState(0x1000);
  auto* single = new HSingleBMode(bBase, context, res);
  HNestedState* twoB = new HTwoBMode(bBase, context, res);
  HNestedState* fourB = new HFourBMode(bBase, context, res);
  // The pairs split the four B indexes into 0 and 1, and 2 and 3. Each pair then gets two children
  // that name its indexes in both orders, so a child must be hung below the pair that holds its
  // two numbers.
  HNestedState* firstPair = new HTwoBxxMode<0, 1>(twoB, context, res);
  HNestedState* secondPair = new HTwoBxxMode<2, 3>(twoB, context, res);
  new HBModeT<0>(single, context, res);
  new HBModeT<1>(single, context, res);
  new HBModeT<2>(single, context, res);
  new HBModeT<3>(single, context, res);
  new HTwoBxMode<0, 1>(firstPair, context, res);
  new HTwoBxMode<1, 0>(firstPair, context, res);
  new HTwoBxMode<2, 3>(secondPair, context, res);
  new HTwoBxMode<3, 2>(secondPair, context, res);
  new HFourBxMode<0>(fourB, context, res);
  new HFourBxMode<1>(fourB, context, res);
  new HFourBxMode<2>(fourB, context, res);
  new HFourBxMode<3>(fourB, context, res);
  // The first matching test picks the class, and families with several members turn the id into a
  // zero-based index: 0x4006 lies in the range from 0x4004, so it becomes HPwB_PwMode with index
  // 2, which the name table calls PWB3_PW. A new range must not overlap an earlier one, or its
  // states get the earlier class.
  for (const PendingEntry& e : kAfterSingleB) {
    HNestedState* parent = root->FindState(e.parent);
    if (e.id >= 0x1401 && e.id <= 0x1404) {
      // The index counts from 0 while the names count from 1: 0x1403 gives index 2 with object id
      // 3808 and is named BCSYNC3.
      new HBCSyncMode(parent, context, res, e.id - 0x1401, e.objectId);
    } else if (e.id >= 0x2000 && e.id <= 0x2007) {
      // The eight ids form two blocks of four, one per M/B pair. For 0x2006 the offset is 6, so
      // the pair is 6 / 4 = 1 and the remainder 6 % 4 = 2 selects HMB_MMode, in line with the name
      // M2B2_M.
      const int32_t pair = (e.id - 0x2000) / 4;
      switch ((e.id - 0x2000) % 4) {
        case 0: new HMBMode(parent, context, res, pair); break;
        case 1: new HMB_MBMode(parent, context, res, pair); break;
        case 2: new HMB_MMode(parent, context, res, pair); break;
        // Only remainder 3 gets here, since the range test above keeps the offset from being
        // negative.
        default: new HMB_BMode(parent, context, res, pair); break;
      }
    } else if (e.id == 0x3000 || e.id == 0x3001)
      new HSingleTimeLineMode(parent, context, res, HSingleTimeLineMode::Kind::kM, e.id - 0x3000);
    else if (e.id == HPwBDualRealMode::kId)
      new HPwBDualRealMode(parent, context, res);
    else if (e.id == 0x400D)
      new HSingleTimeLineMode(parent, context, res, HSingleTimeLineMode::Kind::kPw, 0);
    else if (e.id == 0x500C)
      new HSingleTimeLineMode(parent, context, res, HSingleTimeLineMode::Kind::kCw, 0);
    else if (e.id >= 0x4000 && e.id <= 0x4003)
      new HPwBMode(parent, context, res, e.id - 0x4000);
    else if (e.id >= 0x4004 && e.id <= 0x4007)
      new HPwB_PwMode(parent, context, res, e.id - 0x4004);
    else if (e.id >= 0x4008 && e.id <= 0x400B)
      new HPwB_BMode(parent, context, res, e.id - 0x4008);
    else if (e.id >= 0x5000 && e.id <= 0x5003)
      new HCwBMode(parent, context, res, e.id - 0x5000);
    else if (e.id >= 0x5004 && e.id <= 0x5007)
      new HCwB_CwMode(parent, context, res, e.id - 0x5004);
    else if (e.id >= 0x5008 && e.id <= 0x500B)
      new HCwB_BMode(parent, context, res, e.id - 0x5008);
    else if (e.id >= HAMBMode::kFirstId && e.id <= HAMBMode::kFirstId + 3)
      new HAMBMode(parent, e.id, context, res, e.objectId);
    else if (e.id == HDualMBModeRoot::kFirstId || e.id == HDualMBModeRoot::kFirstId + 1)
      new HDualMBModeRoot(parent, context, res, e.id - HDualMBModeRoot::kFirstId);
    else if (e.id >= HDualMBModeBase::kFirstId && e.id <= HDualMBModeBase::kLastId)
      new HDualMBModeBase(parent, e.id, context, res);
    else if (e.id == HVolumeMode::kId)
      new HVolumeMode(parent, context, res);
    else if (e.id == HVolumeRenderDisplayMode::kId)
      new HVolumeRenderDisplayMode(parent, context, res);
    else if (e.id == HVolumePreviewMode::kId)
      new HVolumePreviewMode(parent, context, res);
    else if (e.id == HVolumeResetROIMode::kId)
      new HVolumeResetROIMode(parent, context, res);
    else if (e.id == HAMBFrmMode::kId)
      new HAMBFrmMode(parent, context, res);
    else if (e.id == HSingleAMMode::kId)
      new HSingleAMMode(parent, context, res, e.objectId);
    else if (e.id == HSingleAMFrmMode::kId)
      new HSingleAMFrmMode(parent, context, res);
    else if (e.id == HWideViewCaptureMode::kId)
      new HWideViewCaptureMode(parent, context, res);
    else if (e.id == HWideViewReconstructMode::kId)
      new HWideViewReconstructMode(parent, context, res);
    else if (e.id == HWideViewFrameBrowseMode::kId)
      new HWideViewFrameBrowseMode(parent, context, res);
    else if (e.id == HContrastMode::kId)
      new HContrastMode(parent, context, res);
    else if (e.id == HContrastTICMode::kId)
      new HContrastTICMode(parent, context, res);
    else if (e.id == HDualTrigMode::kId)
      new HDualTrigMode(parent, context, res);
    else if (e.id == HDualTrigFrmMode::kId)
      new HDualTrigFrmMode(parent, context, res);
    else if (e.id == HCompareTwoBMode::kId)
      new HCompareTwoBMode(parent, context, res);
    else if (e.id == HCompareTwoBFrmMode::kId)
      new HCompareTwoBFrmMode(parent, context, res);
    else if (e.id == HBiPlaneMode::kId)
      new HBiPlaneMode(parent, context, res);
    else if (e.id == HBiPlaneSyncMode::kId)
      new HBiPlaneSyncMode(parent, context, res);
    else if (e.id == HBiPSingleBMode::kFirstId)
      new HBiPSingleBModeT<0>(parent, context, res);
    else if (e.id == HBiPSingleBMode::kFirstId + 1)
      new HBiPSingleBModeT<1>(parent, context, res);
    else
      pending(e.id, e.parent, e.objectId);
  }
  return root;
}

const char* GetScanStateName(int32_t id) { return Lookup(kScanStates, id); }
// Only 0 and 1 have names of their own; -1, 2 or any other value gives the unknown text.
const char* GetFreezeStateName(int32_t id) { return Lookup(kFreezeStates, id); }
const char* GetColorModeName(int32_t id) { return Lookup(kColorModes, id); }
const char* GetPwTissueModeName(int32_t id) { return Lookup(kPwTissueModes, id); }
