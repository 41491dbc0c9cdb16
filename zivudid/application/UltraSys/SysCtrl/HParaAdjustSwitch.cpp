/*
 * Decides by mail which function items are greyed: it asks the parameter objects for their
 * settings and tells the UI centre the result. The constructor fills three tables that the base
 * class walks. Refresh greys every item of the pattern table, releases those of the scan mode and
 * runs the single rules last, so that a rule can overrule the table; a changed parameter runs just
 * the rules that depend on it. Some rules also write settings, and the file-level variables
 * remember this between calls and across instances.
 */
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitch.h"

#include <iterator>

#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
constexpr uint16_t kRuleQuery = 9, kRuleSet = 4, kRuleOff = 6;

// Items and the image kinds they serve, in the order the mails go out. Two
// B items are not among them, as they serve every mode here: the B gain row
// (53285) is the gain knob's item too, which the gain arbiter gives to the
// gain of the mode (the spectrum's alone among them), and the acoustic
// power (53502) is the one power of every mode.
constexpr HParaAdjustSwitchBase::UImgFuncPattern kPatterns[] = {
    {53282, 15}, {53267, 1},  {53455, 1},  {53463, 1},  {53464, 2},  {53266, 3},  {53705, 1},
    {53331, 1},  {53297, 1},  {53298, 1},  {53265, 1},  {53295, 1},  {53291, 1},  {53301, 1},  {53292, 1},
    {53377, 1},  {53304, 1},  {53255, 49}, {53293, 1},  {53492, 1},  {53578, 1},  {53750, 1},  {53288, 66},
    {53359, 2},  {53357, 2},  {53360, 2},  {53500, 2},  {53501, 2},  {53259, 60}, {53467, 12}, {53465, 16},
    {53466, 32}, {53284, 12}, {53264, 12}, {53263, 12}, {53261, 28}, {53262, 12}, {53730, 12}, {53342, 12},
    {53323, 12}, {53322, 12}, {53341, 12}, {53339, 12}, {53340, 12}, {53368, 12}, {53338, 12}, {53483, 12},
    {53456, 12}, {53631, 12}, {53579, 12}, {53283, 8},  {53324, 8},  {53486, 8},  {53488, 8},  {53731, 8},
    {53487, 8},  {53286, 18}, {53269, 17}, {53493, 17}, {53494, 17}, {53257, 17}, {53482, 17}, {53258, 48},
    {53356, 16}, {53495, 16}, {53484, 16}, {53287, 32}, {53496, 32}, {53485, 32}, {53503, 12},
    {53504, 2},  {53505, 48}};
static_assert(std::size(kPatterns) == 72);

constexpr int32_t kSpecials[] = {53295, 53455, 53297, 53368, 53282, 53296, 53492, 53301, 53356, 53268, 53705,
                                 53269, 53264, 53486, 53291, 53255, 53293, 53357, 53578, 53579, 53750};
static_assert(std::size(kSpecials) == 21);

constexpr int32_t kBFocus = 3636, kBProbeFrq = 3633, kScanZoom = 3667, kBCSameWidth = 3606, kBScanRange = 3580,
                  kBSteer = 3637, kBTrapezia = 3579, kBTeq = 3697, kBFrameComp = 3691, kBFrameCorre = 3568,
                  kBThi = 3634, kEcgFeParamSet = 3696, kDispModeContext = 3803;
// One object may have several entries, and their rules run in table order: the zoom has six, so a
// change of it updates six items.
constexpr HParaAdjustSwitchBase::UImgParaFuncMap kDepends[] = {
    {kBFocus, 53295},     {kBProbeFrq, 53455},   {kScanZoom, 53297}, {kScanZoom, 53368},   {kScanZoom, 53705},
    {kScanZoom, 53282},   {kBCSameWidth, 53297}, {kBCSameWidth, 53705}, {kBScanRange, 53705}, {kScanZoom, 53296},
    {kBSteer, 53492},     {kBTrapezia, 53492},   {kScanZoom, 53492}, {kBTeq, 53291},       {kBTeq, 53357},
    {kBFrameComp, 53578}, {kBTeq, 53255},        {kBTeq, 53293},     {kBTrapezia, 53296},  {kBProbeFrq, 53750}};
static_assert(std::size(kDepends) == 20);

// Process-wide, as the switch's decisions expect them to outlive a switch.
int32_t s_teqState = 0;
// True from the moment a rule here switches compounding on for the ECG setting until it switches
// it off again. The next flag does the same for correlation.
bool s_frameCompOverride = false;
bool s_frameCorreOverride = false;

// Narrower than the kB bit of PatternOf: modes 14 and 15 have that bit but are not in this set, so
// the rules guarded by it leave them alone.
bool InBSet(int32_t scanMode) {
  switch (scanMode) {
    case 0: case 7: case 8: case 9: case 10: case 16: case 17: case 18: case 20: return true;
    default: return false;
  }
}
bool IsColourBox(int32_t scanMode) { return scanMode == 8 || scanMode == 10; }
bool NoSteeredScan(int32_t scanMode) { return scanMode == 3 || scanMode == 19 || scanMode == 20; }

// Gives one bit at most. A colour mode outside 1 to 4 gives 0, so scan mode 2 then releases no
// items.
int32_t ColourBit(int32_t colourMode) {
  if (colourMode == 2 || colourMode == 4) return HParaAdjustSwitch::kColourPower;
  if (colourMode == 1 || colourMode == 3) return HParaAdjustSwitch::kColourFlow;
  return 0;
}

// Just the low four bits count, so an answer of 0x12 is type 2.
int32_t ProbeType() { return PodGetProbeType() & 0x0F; }

// Mail 16420: the item's indicator flag set or cleared.
void MarkItem(int32_t functionId, bool set) {
  HObject sender;
  // The mail carries the address of this local, valid only until the function returns, so it has
  // to be handled within the call. The parameter is 0x101 to set the flag and 1 to clear it.
  int32_t id = functionId;
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, static_cast<uint16_t>((set ? 0x100 : 0) | 1), reinterpret_cast<intptr_t>(&id));
}

// A volume display state (render, volume, reset ROI).
bool InVolumeDisplay(intptr_t answer) {
  // The answer is an address held in an integer; 0 becomes a null pointer and counts as no volume
  // display.
  const auto* info = reinterpret_cast<const HDispModeInfo*>(answer);
  return info && (info->modeId == 28672 || info->modeId == 28674 || info->modeId == 28675);
}
}  // namespace

HParaAdjustSwitch::HParaAdjustSwitch() {
  // A mask is the sum of the kinds an item serves: 53255 has 49 = 1 + 16 + 32, so it is released
  // for B, PW and CW images.
  m_funcPatterns.assign(std::begin(kPatterns), std::end(kPatterns));
  m_specialFuncs.assign(std::begin(kSpecials), std::end(kSpecials));
  m_paraFuncMap.assign(std::begin(kDepends), std::end(kDepends));
}

void HParaAdjustSwitch::ResetRunState() {
  // Clears the memory alone; no mail goes out to the parameters.
  s_teqState = 0;
  s_frameCompOverride = false;
  s_frameCorreOverride = false;
}

int32_t HParaAdjustSwitch::PatternOf(int32_t scanMode, int32_t bColour, int32_t mColour) {
  // The M image's bit matters in modes 19 and 20 only. Mode 10 with B colour mode 1 gives 4 + 1 +
  // 16 = 21.
  const int32_t c = ColourBit(bColour), m = ColourBit(mColour);
  switch (scanMode) {
    case 0: case 14: case 15: case 16: return kB;
    case 1: return kM;
    case 2: return c;
    case 4: return kCw;
    case 5: return kPw;
    case 7: return kB | kPw;
    case 8: return c | kB;
    case 9: return kB | kM;
    case 10: return c | kB | kPw;
    case 17: return kB | kWide;
    case 18: return c | kB | kWide;
    case 19: return m | kM;
    case 20: return m | kB | kM;
    default: return 0;
  }
}

void HParaAdjustSwitch::Refresh() {
  ++m_refreshes;
  DisableAllFuncs();
  const bool frozen = IsFrozen();
  // Sent ahead of the frozen return below, so the ECG setting learns of both freezing and
  // unfreezing.
  Ask(kEcgFeParamSet, 25252, 0, frozen ? 1 : 0);
  if (frozen) {
    // A frozen volume render still takes its own items.
    if (!m_volumeRender) return;
    EnableImgFuncs(kVolumeRender);
    RefreshCurrentImg();
    return;
  }
  int32_t mask = PatternOf(GetScanMode(), GetBColorMode(), GetMColorMode());
  if (m_volumeRender) mask |= kVolumeRender;
  EnableImgFuncs(mask);
  RefreshCurrentImg();
}

void HParaAdjustSwitch::SetVolumeRenderActive(bool on) {
  if (on) EnableImgFuncs(kVolumeRender);
  else DisableImgFuncs(kVolumeRender);
  RefreshCurrentImg();
  // Remembered because the next Refresh greys everything again and has to add the volume bit
  // itself.
  m_volumeRender = on;
}

void HParaAdjustSwitch::OnParaObjectChanged(int32_t objectId) {
  ++m_done;
  HParaAdjustSwitchBase::OnParaObjectChanged(objectId);
}

// Decides one item from settings asked at this moment. A case that returns without switching
// leaves the item as the pattern pass, or an earlier rule, set it; several rules can only grey and
// depend on that pass for the release.
void HParaAdjustSwitch::UpdateSpecialFunc(int32_t functionId, int32_t scanMode) {
  const bool bSet = InBSet(scanMode);
  const auto zoomOn = [] { return Ask(kScanZoom, 24452, kRuleQuery) != 0; };
  switch (functionId) {
    case 53282:
      if (bSet) SwitchItem(53282, zoomOn());
      return;
    case 53295:
      // Greyed outside mode 0, and in mode 0 during a volume display. The display context is asked
      // in mode 0 alone.
      if (scanMode != 0) SwitchItem(53295, true);
      else if (InVolumeDisplay(Ask(kDispModeContext, 25047, 0))) SwitchItem(53295, true);
      return;
    case 53297: {
      if (!bSet && !IsColourBox(scanMode)) return;
      const bool zoom = bSet && zoomOn();
      // In modes 8 and 10 either zoom or the same-width setting greys the item; in the other B
      // modes zoom alone does.
      const bool sameWidth = IsColourBox(scanMode) && Ask(kBCSameWidth, 24389, kRuleQuery) != 0;
      SwitchItem(53297, zoom || sameWidth);
      return;
    }
    case 53368:
      if (!bSet) return;
      if (zoomOn()) {
        // Here the rule writes as well: each run with zoom on also sends the same-width setting
        // its off mail.
        Ask(kBCSameWidth, 24389, kRuleOff);
        SwitchItem(53368, true);
      } else {
        SwitchItem(53368, false);
      }
      return;
    case 53455:
      // This query goes out with parameter 0 instead of kRuleQuery, and an answer of 0 greys the
      // item.
      if (bSet) SwitchItem(53455, Ask(kBProbeFrq, 24500, 0) == 0);
      return;
    case 53705: {
      // Comes before the B test because mode 20 is in both sets and must be greyed whatever zoom
      // and range say.
      if (ProbeType() == 0 || NoSteeredScan(scanMode)) {
        SwitchItem(53705, true);
        return;
      }
      if (!bSet && !IsColourBox(scanMode)) return;
      const bool zoom = bSet && zoomOn();
      const bool range = bSet && Ask(kBScanRange, 24350, kRuleQuery) == 3;
      const bool sameWidth = IsColourBox(scanMode) && Ask(kBCSameWidth, 24389, kRuleQuery) != 0;
      // Any one reason greys the item, so it is released only when zoom is off, the range answer
      // is not 3 and no same-width setting applies.
      SwitchItem(53705, zoom || range || sameWidth);
      return;
    }
    case 53264:
    case 53268:
    case 53269:
    case 53486:
      if (ProbeType() == 2 || NoSteeredScan(scanMode)) SwitchItem(functionId, true);
      return;
    case 53356:
      if (scanMode != 5) SwitchItem(53356, true);
      return;
    case 53492: {
      const intptr_t steer = Ask(kBSteer, 24396, kRuleQuery);
      Ask(kBTrapezia, 24355, kRuleQuery);  // asked; its answer decides nothing
      const bool zoom = zoomOn();
      const bool compounding = Ask(kBFrameComp, 24535, kRuleQuery) != 0;
      const int32_t type = ProbeType();
      // Steering, zoom, compounding, or a probe type other than 0 and 1 is each enough to grey the
      // item.
      SwitchItem(53492, compounding || (type != 0 && type != 1) || steer != 0 || zoom);
      // The ECG setting holds compounding on while it is on.
      if (Ask(kEcgFeParamSet, 24365, kRuleQuery) != 0) {
        // The first run with the ECG setting on sends the switch-on once; later runs find the flag
        // set and grey the item whatever was decided above.
        if (!s_frameCompOverride) {
          Ask(kBFrameComp, 24535, kRuleSet, 1);
          s_frameCompOverride = true;
        } else {
          SwitchItem(53492, true);
        }
      } else if (s_frameCompOverride) {
        // The flag limits this to the first run after the ECG setting goes off; where it was never
        // on, compounding is not touched.
        Ask(kBFrameComp, 24535, kRuleSet, 0);
        s_frameCompOverride = false;
      }
      // Intended: no dependency entry names 53301, so a steering, trapezium or zoom change reaches
      // its rule through this case.
      [[fallthrough]];
    }
    case 53301:
      // Works as above with a flag of its own: correlation greys the item, and the ECG setting
      // holds correlation on.
      SwitchItem(53301, Ask(kBFrameCorre, 24534, kRuleQuery) != 0);
      if (Ask(kEcgFeParamSet, 24365, kRuleQuery) != 0) {
        if (!s_frameCorreOverride) {
          Ask(kBFrameCorre, 24534, kRuleSet, 1);
          s_frameCorreOverride = true;
        } else {
          SwitchItem(53301, true);
        }
      } else if (s_frameCorreOverride) {
        Ask(kBFrameCorre, 24534, kRuleSet, 0);
        s_frameCorreOverride = false;
      }
      return;
    case 53293: {
      const bool off = Ask(kBTeq, 24476, kRuleQuery) == 0;
      SwitchItem(53293, off);
      // 53294 stands in none of the tables, so it is switched here together with 53293.
      SwitchItem(53294, off);
      return;
    }
    case 53255:
      if (bSet) {
        const auto teq = static_cast<int32_t>(Ask(kBTeq, 24476, kRuleQuery));
        // Flags are mailed on a change only. Going from 0 to 2 clears the flag of all three items;
        // a further run that reads 2 sends nothing.
        if (teq == s_teqState) return;
        MarkItem(53255, teq == 0);
        s_teqState = teq;
        MarkItem(53293, teq == 0);
        MarkItem(53294, teq == 0);
      } else if (s_teqState != 0) {
        MarkItem(53255, true);
        // Back to 0, so that a return to a B mode with equalisation on counts as a change and
        // clears the flags again.
        s_teqState = 0;
      }
      return;
    case 53750:
      // Released in mode 0 with a nonzero answer and greyed in every other case; outside mode 0
      // the setting is not asked.
      SwitchItem(53750, !(scanMode == 0 && Ask(kBThi, 24429, kRuleQuery) != 0));
      return;
    default:
      // Listed without a rule of their own (53291, 53296, 53357, 53578,
      // 53579) or not this switch's.
      return;
  }
}
