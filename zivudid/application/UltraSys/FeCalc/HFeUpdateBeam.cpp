// The beam line tables of the current scan mode, made just before its scan
// sequence: the B lines for every mode that fires them, the colour lines
// beside them, the PW line alone.
#include <algorithm>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HBeamTxRx.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {
bool FiresBLines(int32_t mode) {
  return mode == 0 || mode == 16 || mode == 17 || mode == 14 || mode == 15 || mode == 8 || mode == 18 || mode == 9 || mode == 7 ||
         mode == 20;
}
bool FiresColour(int32_t mode) { return mode == 8 || mode == 18; }
bool FiresZivudid(int32_t mode) { return mode == 5 || mode == 7; }
// One way to a time of the round trip in 160-MHz clocks.
float RoundTripMm(int32_t clocks, float mmPerUs) { return static_cast<float>(clocks) / 160.0f * mmPerUs * 0.5f; }
}  // namespace

void HFeParamCalc::CalcBeamTables(HScanSeqInput& in, const HBTimingInput& t) {
  const FeParaInfo& p = *m_info;
  HFeRegImage& image = GetFeRegImage();
  const HFeRegImage::ScanSetup& s = image.Setup();
  HBeamChannels rx;
  rx.channels = IsSixteenChannelCase() ? 16 : 64;
  const uint16_t range[2] = {PodGetScanRangeHalf(4), PodGetScanRangeHalf(6)};
  rx.header = std::max(range[0] - 36, 0);
  const float depth = DisplayDepthMm();
  // M alone, with colour M or without, fires its line from the B line
  // table as well.
  if (!FiresBLines(in.mode) && in.mode != 1 && in.mode != 19) {
    CalcBTxTiming(image, t);
  } else {
    HBBeamInput b;
    b.geo = t;
    b.rx = rx;
    b.rx.focusMm = s.bFocusTimes[0] > 0 ? RoundTripMm(s.bFocusTimes[0], t.soundMmPerUs) : depth * 0.5f;
    // Every line of the density, as the sequence fires them, counted from
    // the centre line.
    const int32_t lines = CalcBLineCount();
    b.lineFirst = -FeKernel::Nearest(static_cast<float>(lines) / 2.0f);
    b.lineLast = b.lineFirst + lines - 1;
    b.lineStep = 1;
    b.recvMultiple = std::max(p.B_BeamNum, 1);
    b.compound = in.compound != 0;
    b.scanRange[0] = range[0];
    b.scanRange[1] = range[1];
    HBBeamResult r;
    CalcBScanRange(image, b, &r);
    // The sequence fires the transmit lines the tables were made for; the
    // M line, counted from the centre line as they are, is held on a line
    // the table has.
    if (r.scanEnd >= r.scanStart) {
      in.bScanStart = r.scanStart;
      in.bScanEnd = r.scanEnd;
      in.bLineStep = b.lineStep;
      in.mLinePos = std::clamp(in.mLinePos, r.scanStart, r.scanEnd);
    }
  }
  if (FiresColour(in.mode)) {
    HColourBeamInput c;
    c.geo = t;
    c.rx = rx;
    c.rx.focusMm = depth * p.C_FocusPosition_Rate;
    c.spacing = t.sub[1].spacing;
    c.apexMm = s.apexOffset;
    c.radiusMm = t.radiusMm;
    // The probe's deflection table: B, colour and PW rows by steer level.
    c.steer = PodGetDeflectAngle(1, p.C_SteerLevel);
    c.depthMm = depth;
    c.txFirst = s.cTxFirst;
    c.txLast = s.cTxLast;
    c.lineStep = ColourLineStep();
    c.recvFirst = p.C_RecvLineStart;
    c.recvLast = p.C_RecvLineEnd;
    HColourBeamResult r;
    // The colour words number the half-step transmit lines the tables
    // hold: two a colour line step, lines per packet of them a group.
    if (CalcColourTxRx(image, c, &r)) in.cTxLines = std::max(r.txLines, 1);
    HColourTimingInput ct;
    ct.geometry = t.geometry;
    ct.linearFormat = t.linearFormat;
    ct.elements = t.elements;
    ct.txElements = t.txElements;
    ct.pitchMm = t.pitchMm;
    ct.radiusMm = t.radiusMm;
    ct.soundMmPerUs = t.soundMmPerUs;
    ct.decimation = p.CSSRDown;
    ct.factor = s.cDiv;
    ct.r1 = s.cDiv4;
    ct.spacing = c.spacing;
    ct.steer = c.steer;
    ct.colourRadiusMm = t.radiusMm;
    ct.apexMm = s.apexOffset;
    ct.depthMm = depth;
    ct.bDepthMm = depth;
    ct.blindByte = PodGetBlindAreaByte(p.C_Freq);
    CalcColourTiming(image, ct);
  }
  if (FiresZivudid(in.mode)) {
    HZivudidBeamInput d;
    d.geo = t;
    d.rx = rx;
    d.rx.focusMm = p.PW_GatePos > 0 ? p.PW_GatePos * 10.0f : depth * 0.5f;
    d.spacing = t.sub[1].spacing;
    d.apexMm = s.apexOffset;
    d.radiusMm = t.radiusMm;
    d.line = p.D_TxLineNum;
    d.angle = PodGetDeflectAngle(2, p.PW_SteerLevel);
    CalcZivudidTxRx(image, d);
  }
}
