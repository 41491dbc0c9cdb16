/*
 * Turns parameter records into labelled text on a caller's stream. Each Write function puts the
 * stream into the classic locale, sets an HParamText on it, writes its fields in a fixed order and
 * returns the stream. A nested record is a Nested label followed by another Write function on the
 * same stream; this works because HParamText keeps nothing but the stream reference and ends each
 * line before the next writer starts. Only the locale is set here, so precision and number-base
 * flags stay as the caller left them.
 */
#include "zivudid/component/ultrasys/src/algorithm/HParamText.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>
#include <locale>
#include <vector>

HParamText::HParamText(std::ostream& out) : m_out(out) {}
// The stream belongs to the caller: it is flushed here, never closed.
HParamText::~HParamText() { m_out.flush(); }

// Every line goes out through here. Called when the previous line is already ended, it leaves an
// empty line, which is how the array frames are made.
void HParamText::End() { m_out << "\r\n" << std::flush; }

// The first End gives the empty line before the block, so the caller must have ended its own line.
// Nested writes the same label without that empty line.
void HParamText::Open(const char* name) {
  End();
  m_out << name << ":";
  End();
}

void HParamText::Int(const char* name, int64_t value) {
  m_out << name << " = " << value;
  End();
}

void HParamText::Real(const char* name, double value) {
  m_out << name << " = " << value;
  End();
}

// Any nonzero byte becomes 1, so a flag stored as 255 reads the same as one stored as 1.
void HParamText::Flag(const char* name, uint8_t value) { Int(name, value != 0 ? 1 : 0); }

// Shared body of Ints, Flags and Reals. A count of 0 or less still writes the label and its empty
// lines, so the field remains visible in the dump. The caller vouches for count readable elements.
template <class T>
void HParamText::Array(const char* name, const T* values, int32_t count, bool flags) {
  Open(name);
  for (int32_t i = 0; i < count; ++i) {
    m_out << name << "[" << i << "] = ";
    // The unary plus in the other branch promotes uint8_t to int; without it the stream would
    // write the byte 65 as the letter A.
    if (flags)
      m_out << (values[i] != 0 ? 1 : 0);
    else
      m_out << +values[i];
    End();
  }
  End();
}

void HParamText::Ints(const char* name, const int32_t* values, int32_t count) { Array(name, values, count, false); }
void HParamText::Ints(const char* name, const uint32_t* values, int32_t count) { Array(name, values, count, false); }
void HParamText::Ints(const char* name, const uint16_t* values, int32_t count) { Array(name, values, count, false); }
void HParamText::Ints(const char* name, const uint8_t* values, int32_t count) { Array(name, values, count, false); }
void HParamText::Flags(const char* name, const uint8_t* values, int32_t count) { Array(name, values, count, true); }
void HParamText::Reals(const char* name, const float* values, int32_t count) { Array(name, values, count, false); }

// Counts like an odometer: the last index is raised, and one that reaches its size goes back to 0
// and carries to the left. With dims {3, 2, 2}, {0, 1, 1} becomes {1, 0, 0}; {2, 1, 1} wraps to
// all zeros and returns false. A count of 0 returns false at once.
bool HParamText::NextIndex(int32_t* index, const int32_t* dims, int32_t count) {
  for (int32_t d = count - 1; d >= 0; --d) {
    if (++index[d] < dims[d]) return true;
    index[d] = 0;
  }
  return false;
}

// Shared body of both Grid overloads. The values lie flat with the last index fastest, the same
// order NextIndex steps in, so a plain running position finds each element: with dims {3, 2},
// [2][1] is values[5].
template <class T>
void HParamText::Many(const char* name, const T* values, std::initializer_list<int32_t> dims) {
  const std::vector<int32_t> sizes(dims);
  std::vector<int32_t> index(sizes.size(), 0);
  const auto count = static_cast<int32_t>(sizes.size());
  // The loop below writes an element before it first tests the index, so an empty dimension has to
  // be caught here. Such a grid writes nothing at all, not even its label, unlike an empty array.
  for (int32_t d : sizes)
    if (d <= 0) return;
  Open(name);
  int32_t at = 0;
  do {
    m_out << name;
    for (int32_t i : index) m_out << "[" << i << "]";
    m_out << " = " << values[at++];
    End();
  } while (NextIndex(index.data(), sizes.data(), count));
  End();
}

void HParamText::Grid(const char* name, const double* values, std::initializer_list<int32_t> dims) {
  Many(name, values, dims);
}
void HParamText::Grid(const char* name, const float* values, std::initializer_list<int32_t> dims) {
  Many(name, values, dims);
}

// The label and the empty lines around the block follow Array's form; only the element text
// differs, with both members of an entry on one line.
void HParamText::Pairs(const char* name, const HVolumeAngleEntry* values, int32_t count) {
  Open(name);
  for (int32_t i = 0; i < count; ++i) {
    m_out << name << "[" << i << "] = " << values[i].index << " , " << values[i].angle;
    End();
  }
  End();
}

// The stride counts floats, not bytes, and serves both pointers. For interleaved pairs it is 2:
// point 3 is then cols[6] and rows[6], with rows starting one float after cols.
void HParamText::Points(const char* name, const float* cols, const float* rows, int32_t count, int32_t stride) {
  Open(name);
  for (int32_t i = 0; i < count; ++i) {
    m_out << name << "[" << i << "] = col:" << cols[i * stride] << " , row:" << rows[i * stride];
    End();
  }
  End();
}

// Uses Nested, so no empty lines surround a rectangle as they do an array.
void HParamText::Rect(const char* name, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Nested(name);
  RectLine(left, top, right, bottom);
}

// The sides alone, for a caller that has already written the label, as WriteEcgBackEndText does.
void HParamText::RectLine(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  m_out << "left:" << left << " , top:" << top << " , right:" << right << " , bottom:" << bottom;
  End();
}

void HParamText::RectF(const char* name, float left, int32_t top, float right, int32_t bottom) {
  Nested(name);
  m_out << "left:" << left << " , top:" << top << " , right:" << right << " , bottom:" << bottom;
  End();
}

// Uses Open, so an empty line comes before the label, but none follows the values. Changing it to
// Nested would alter the dump's layout.
void HParamText::Range(const char* name, int32_t start, int32_t end) {
  Open(name);
  m_out << "nStart:" << start << " , nEnd:" << end;
  End();
}

// Writes no more than the label; the caller must write the record's lines straight after it, since
// nothing else marks where the nested record begins or ends.
void HParamText::Nested(const char* name) {
  m_out << name << ":";
  End();
}

// ------------------------------------------------------------ the records

namespace {
// The dump is read by people and by tools: the same digits on every host.
struct ClassicLocale {
  // imbue returns the locale it replaces, so one call both switches the stream and keeps the old
  // locale for the destructor. When writers nest, the inner one saves and restores the classic
  // locale, and the outer one still restores the caller's.
  explicit ClassicLocale(std::ostream& out) : m_out(out), m_old(out.imbue(std::locale::classic())) {}
  ~ClassicLocale() { m_out.imbue(m_old); }
  std::ostream& m_out;
  std::locale m_old;
};
}  // namespace

std::ostream& WriteSpatCompText(std::ostream& out, const HBSpatCompPara& r) {
  // Declared before the text writer, so it is destroyed after it: the last flush happens first,
  // then the caller's locale returns. The other writers keep this order too.
  ClassicLocale c(out);
  HParamText t(out);
  t.Flag("m_bSpatComp", r.m_bSpatComp);
  t.Int("m_nScanAngleNum", r.m_nScanAngleNum);
  t.Int("m_SpatCompType", r.m_SpatCompType);
  t.Reals("m_ScanAngle", r.m_ScanAngle, 3);
  t.Ints("m_Win_Len_L", r.m_Win_Len_L, 3);
  t.Ints("m_Win_Len_R", r.m_Win_Len_R, 3);
  t.Reals("m_Frame_Weight", r.m_Frame_Weight, 3);
  t.Int("m_SSR", r.m_SSR);
  t.Int("m_C", r.m_C);
  t.Real("m_ElePitch", r.m_ElePitch);
  t.Int("m_Density", r.m_Density);
  // The cast shows the count as an unsigned halfword: a stored -1 reads 65535. The same holds for
  // the next field.
  t.Int("m_LineCount", static_cast<uint16_t>(r.m_LineCount));
  t.Int("m_DotPerLine", static_cast<uint16_t>(r.m_DotPerLine));
  return out;
}

std::ostream& WritePersistText(std::ostream& out, const HPersistPara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Int("m_ucBlockRow", r.m_ucBlockRow);
  t.Int("m_ucBlockCol", r.m_ucBlockCol);
  t.Int("m_ucK", r.m_ucK);
  t.Int("m_ucS", r.m_ucS);
  t.Int("m_ucT", r.m_ucT);
  t.Flag("m_bBAPersitnOn", r.m_bBAPersitnOn);
  return out;
}

std::ostream& WriteGapFillText(std::ostream& out, const HGapFillPara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  // The filler's settings in their order: the projection length, the
  // offsets past the filter's transient, the extrema search, the
  // neighbours' distance, the taper's kind, half length and span divisor.
  t.Real("m_InitPoint", r.projection);
  t.Real("m_WFTran", r.baseOffset);
  t.Real("m_nRemove", r.extraOffset);
  t.Real("m_MaxPeak", r.searchLength);
  t.Real("m_DiffRank", r.neighbourDistance);
  t.Real("m_MethodWl", r.adaptiveTaper);
  t.Real("m_HalfWinLen", r.halfTaper);
  t.Real("m_KWin", r.spanDivisor);
  // The three filter sections as the two 3 x 3 matrices, each section's
  // state transition and input as the filler runs it (state w1, w2: w1
  // takes x - a1 w1 - a2 w2, w2 the old w1), and the sections' start-state
  // projections as the [3][2][40] one.
  double a[9], b[9], f[12], g[6];
  // Copied into double arrays, so that all the matrices pass through the same Grid overload.
  for (int32_t k = 0; k < 9; ++k) {
    a[k] = r.a[k];
    b[k] = r.b[k];
  }
  // Each section takes three entries of a, the first of which is not used here. A section with a1
  // = -1.5 and a2 = 0.7 gives the rows {1.5, -0.7} and {1, 0} of m_MatrixF, and {1, 0} of
  // m_MatrixG.
  for (int32_t s = 0; s < 3; ++s) {
    // (0 - a: a section without a filter shows 0, not -0.)
    f[4 * s] = 0.0 - a[3 * s + 1];
    f[4 * s + 1] = 0.0 - a[3 * s + 2];
    f[4 * s + 2] = 1.0;
    f[4 * s + 3] = 0.0;
    g[2 * s] = 1.0;
    g[2 * s + 1] = 0.0;
  }
  t.Grid("m_A", a, {3, 3});
  t.Grid("m_B", b, {3, 3});
  t.Grid("m_MatrixF", f, {3, 2, 2});
  t.Grid("m_MatrixG", g, {3, 2});
  // Grid needs one contiguous block, so the six projection rows are laid end to end here.
  std::vector<double> v(6 * HGapFillPara::kMaxProjection);
  // Row i becomes section i / 2, state i % 2: row 3 is written as m_MatrixV[1][1][k]. The rows
  // must stay in this order for the indices in the text to be right.
  for (int32_t i = 0; i < 6; ++i)
    for (int32_t k = 0; k < HGapFillPara::kMaxProjection; ++k) v[i * HGapFillPara::kMaxProjection + k] = r.projections[i][k];
  t.Grid("m_MatrixV", v.data(), {3, 2, HGapFillPara::kMaxProjection});
  return out;
}

std::ostream& WriteBcFrontEndText(std::ostream& out, const HBcFePara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Int("BLineCount", r.BLineCount);
  t.Int("BFrmK", r.BFrmK);
  t.Int("BDynamicRange", r.BDynamicRange);
  t.Int("BFrmAveThre", r.BFrmAveThre);
  t.Int("BFrmAveThreRange", r.BFrmAveThreRange);
  t.Int("BGainLevel", r.BGainLevel);
  t.Int("BDotInRect", r.BDotInRect);
  t.Flag("BLineComplex", r.BLineComplex);
  t.Int("CScanMode", r.CScanMode);
  t.Int("CLineCount", r.CLineCount);
  t.Int("CDotInRect", r.CDotInRect);
  t.Int("BCActiveCine", r.BCActiveCine);
  t.Nested("BCompPara");
  // The compounding values are not part of r: they are fetched from the HFeImgParam instance while
  // the dump is being written, so they show its state at that moment rather than when r was
  // filled.
  WriteSpatCompText(out, HFeImgParam::GetInstance().GetCompounding(nullptr));
  t.Real("BUploadFrmRate", r.BUploadFrmRate);
  t.Int("BDisplayFrmRate", r.BDisplayFrmRate);
  t.Int("BStartLineNo", r.BStartLineNo);
  t.Int("BStartDotNo", r.BStartDotNo);
  t.Int("CStartLineNo", r.CStartLineNo);
  t.Int("CStartDotNo", r.CStartDotNo);
  t.Int("CEndDotNo", r.CEndDotNo);
  t.Nested("BAPersistPara");
  // The nested writer works on the same stream through its own HParamText; t can go on afterwards
  // because it holds no text of its own.
  WritePersistText(out, r.BAPersistPara);
  t.Flag("BContrastTimeOn", r.BContrastTimeOn);
  t.Int("BContrastFrameTime", r.BContrastFrameTime);
  t.Int("BLineSmoothParaA", r.BLineSmoothParaA);
  t.Ints("BLineSmoothParaKH", r.BLineSmoothParaKH, 3);
  t.Ints("BLineSmoothParaKB", r.BLineSmoothParaKB, 3);
  t.Real("BcZoomRate", r.BcZoomRate);
  return out;
}

std::ostream& WriteMFrontEndText(std::ostream& out, const HMFePara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Int("ScanDotPerLine", r.ScanDotPerLine);
  t.Int("ReadLineCount", r.ReadLineCount);
  t.Int("LineCoefft", r.LineCoefft);
  t.Int("LineUpSpeed", r.LineUpSpeed);
  // Read through load(), so the line shows the one value found at this moment.
  t.Int("LineUpCount", r.LineUpCount.load());
  return out;
}

namespace {
// Sets each field that WriteGapFillText reads, so the text does not depend on how a new
// HGapFillPara starts out. A field added to that writer needs its zero here as well. The constant
// ones in m_MatrixF and m_MatrixG still appear, as the writer supplies them itself.
HGapFillPara UnsetGapFill() {
  HGapFillPara r;
  r.projection = r.baseOffset = r.extraOffset = r.searchLength = 0;
  r.neighbourDistance = r.adaptiveTaper = r.halfTaper = r.spanDivisor = 0;
  std::fill(std::begin(r.a), std::end(r.a), 0.0f);
  std::fill(std::begin(r.b), std::end(r.b), 0.0f);
  for (auto& projection : r.projections) std::fill(std::begin(projection), std::end(projection), 0.0f);
  return r;
}
}  // namespace

std::ostream& WriteZivudidFrontEndText(std::ostream& out, const HZivudidFePara& r, const HGapFillPara* gapFill) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Int("ReadDotCount", r.ReadDotCount);
  t.Int("ContinueDotCount", r.ContinueDotCount);
  t.Int("BGapDotCount", r.BGapDotCount);
  t.Int("CGapDotCount", r.CGapDotCount);
  t.Int("TotalDotCount", r.TotalDotCount);
  t.Real("Prf", r.Prf);
  t.Int("DownSampRate", r.DownSampRate);
  t.Real("IQSoundGain", r.IQSoundGain);
  t.Reals("WallFiltA", r.WallFiltA, 9);
  t.Reals("WallFiltB", r.WallFiltB, 9);
  t.Int("SampleGateSize", r.SampleGateSize);
  t.Int("DataClearLineCount", r.DataClearLineCount);
  // Only PW fills gaps: a record without a gap filler (CW) shows its model
  // as the block starts the fields it gives no value, all zero.
  t.Nested("GapFillPara");
  // The conditional yields a temporary in either case; it lives until the call has returned, which
  // is long enough for the writer's reference.
  WriteGapFillText(out, gapFill ? *gapFill : UnsetGapFill());
  t.Int("HilbertFilterRank", r.HilbertFilterRank);
  t.Real("HannWinWidth", r.HannWinWidth);
  t.Flag("TeqSwitch", r.TeqSwitch);
  t.Reals("TeqPara", r.TeqPara, 8);
  return out;
}

std::ostream& WriteEcgFrontEndText(std::ostream& out, const HEcgFePara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Int("FrameNo", r.FrameNo);
  t.Real("TimeSyncCoef", r.TimeSyncCoef);
  t.Int("ReadDotCount", r.ReadDotCount);
  return out;
}

// The volume rate is not taken from the record: the caller passes it, and it is written last under
// its own label.
std::ostream& WriteVolumeFrontEndText(std::ostream& out, const HVolumeFePara& r, float volumeRate) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Flag("NonlinearAdjustFlag", r.NonlinearAdjustFlag);
  t.Pairs("SplayAngleTable", r.SplayAngleTable, HVolumeFePara::kSplayEntries);
  t.Pairs("AnglePositionTable", r.AnglePositionTable, HVolumeFePara::kPositionEntries);
  t.Int("ProbeSplayAngle", r.ProbeSplayAngle);
  t.Real("AngleStepMotor", r.AngleStepMotor);
  t.Real("GearRatioLinear", r.GearRatioLinear);
  t.Int("DivNum", r.DivNum);
  t.Real("m_VolRate", volumeRate);
  return out;
}

std::ostream& WriteCmFrontEndText(std::ostream& out, const HCmFePara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Int("ScanDotPerCMLine", r.ScanDotPerCMLine);
  t.Int("ReadLineCount", r.ReadLineCount);
  t.Real("InterpTimes", r.InterpTimes);
  t.Int("LineTimeInterval", r.LineTimeInterval);
  t.Reals("LineCorrelateCoeff", r.LineCorrelateCoeff, 3);
  t.Flag("FlagVTP", r.FlagVTP);
  t.Int("VTPVelThre", r.VTPVelThre);
  t.Reals("SmoothCoeff", r.SmoothCoeff, 15);
  t.Int("PowerFrmThre", r.PowerFrmThre);
  t.Int("VelFrmThre", r.VelFrmThre);
  t.Flag("FlagPower", r.FlagPower);
  return out;
}

namespace {
// Reads a T at a byte offset. The copy through memcpy needs no alignment and breaks no aliasing
// rule, as a pointer cast might. The bytes are taken in the host's order, and the caller must keep
// at + sizeof(T) within the block.
template <class T>
T WordAt(const uint8_t* bytes, size_t at) {
  T v;
  std::memcpy(&v, bytes + at, sizeof v);
  return v;
}
}  // namespace

// A map area that is not null must hold four maps end to end: 1,024 entries for maps1D and 16,384
// for maps2D.
std::ostream& WriteColourMapSetText(std::ostream& out, const uint32_t* maps1D, const uint32_t* maps2D) {
  ClassicLocale c(out);
  HParamText t(out);
  // One zero block sized for the larger maps serves the smaller ones too.
  const std::vector<uint32_t> none(4096, 0u);
  // k advances only when the area exists and picks the map by the label's place: CMapVar is third,
  // so it starts at entry 512. The order of the labels is therefore the order of the maps in
  // memory.
  int32_t k = 0;
  for (const char* name : {"CMapVel", "CMapPower", "CMapVar", "CMapDirPower"})
    t.Ints(name, maps1D ? maps1D + 256 * k++ : none.data(), 256);
  // The second area is counted from its own start, so k must return to 0.
  k = 0;
  for (const char* name : {"CMapVelVar", "CMapVelGray", "CMapPowGray", "CMapDirPowGray"})
    t.Ints(name, maps2D ? maps2D + 4096 * k++ : none.data(), 4096);
  return out;
}

std::ostream& WriteBEnhanceText(std::ostream& out, const HBePostParams::Block2& block) {
  ClassicLocale c(out);
  HParamText t(out);
  // The order is the block's layout: name i belongs to the four bytes at 4 * i, so a name cannot
  // be moved or inserted without shifting the values behind it.
  static constexpr const char* kNames[27] = {
      "ZoomRatioX",     "ZoomRatioY",     "SegmtGradThre",  "SegmtStrucRatio", "SegmtInputSmthX", "SegmtInputSmthY",
      "SegmtGradStatX", "SegmtGradStatY", "SegmtGradSmthX", "SegmtGradSmthY",  "SharpRate",       "SharpDevident",
      "SharpLowerLimit", "SharpUpperLimit", "IsotSmthX",    "IsotSmthY",       "IsotSmthTimes",   "AnisSmthTimes",
      "SharpVarianceX", "SharpVarianceY", "MergeSmthRate",  "MergeNoiseRate",  "GammaBias",       "GammaPos",
      "AdjustAnisThre", "AdjustInputThre", "AdjustIsotThre"};
  for (size_t i = 0; i < 27; ++i) {
    // These three words, SegmtStrucRatio, GammaBias and GammaPos, hold floats and the rest
    // integers. GammaBias, at index 22, is read from bytes 88 to 91. Read as the wrong type, a
    // word would show its bit pattern as a meaningless number.
    const bool real = i == 3 || i == 22 || i == 23;
    if (real) t.Real(kNames[i], WordAt<float>(block.data(), 4 * i));
    else t.Int(kNames[i], WordAt<int32_t>(block.data(), 4 * i));
  }
  // The 27 words end at byte 108, so the two switches are the single bytes after them and the
  // block must hold at least 110 bytes.
  t.Flag("m_bEnhance", block[108]);
  t.Flag("m_bBefDsc", block[109]);
  return out;
}

std::ostream& WriteBcBackEndText(std::ostream& out, const HBeImgRecord& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Flag("m_WindowOn", r.active);
  t.Int("m_CineNum", r.imageId);
  t.Flag("m_ColorOn", r.colourOn);
  t.Int("m_ColorImgType", r.colourMapMode);
  t.Int("m_TrigType", r.trigType);
  t.Flag("m_BOn", r.greyUnderColour);
  t.Flag("m_bTrans", r.colourTransparent);
  t.Rect("m_DisplayRect", r.imageRect.left, r.imageRect.top, r.imageRect.right, r.imageRect.bottom);
  t.Int("m_BScanStartLineNo", static_cast<uint16_t>(r.lineRange.first));
  t.Int("m_BScanEndLineNo", static_cast<uint16_t>(r.lineRange.last));
  // The B picture converts every dot of its lines.
  t.RectF("m_BPostImgRect", r.lineRange.firstLine, 0, r.lineRange.lastLine, r.bSamplesPerLine - 1);
  t.Int("m_BDotPerLine", r.bSamplesPerLine);
  // The colour lines in use are those the colour window reaches into.
  const HColourWindow& w = r.colourWindow;
  // A NaN or infinite side becomes 0, and the rest is held to 0..65535 before the cast, since
  // casting a double outside the integer's range is undefined.
  const auto line = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, 0.0, 65535.0)) : 0; };
  // The first line is rounded down and the last one up, so that lines only partly covered count as
  // in use: a window from 12.3 to 40.2 gives 12 and 41. The rectangle below keeps the unrounded
  // sides.
  t.Int("m_CScanStartLineNo", line(std::floor(w.firstLine)));
  t.Int("m_CScanEndLineNo", line(std::ceil(w.lastLine)));
  t.RectF("m_CPostImgRect", w.firstLine, w.firstSample, w.lastLine, w.lastSample);
  t.Real("m_B_Degree", r.bDegree);
  t.Int("m_ColorType", r.colorBarType);
  t.Nested("m_BGrayStretchPara");
  t.Flag("m_bSpatComp", r.grayStretch.on);
  t.Real("m_fSlope", r.grayStretch.slope);
  t.Real("m_fIntercept", r.grayStretch.intercept);
  t.Flag("m_CurCineDataValid", r.cineValid);
  t.Flag("m_bZoomDsc", r.zoomed);
  t.Flag("m_ColorMode", r.powerDisplay);
  t.Ints("m_BlackMap", r.blackMap.data(), 256);
  // The record's colour-map area holds the display map alone.
  std::vector<uint32_t> maps1D(4 * 256, 0u);
  std::copy(r.displayMap.begin(), r.displayMap.end(), maps1D.begin());
  t.Nested("m_ColorMap");
  WriteColourMapSetText(out, maps1D.data(), nullptr);
  t.Flags("m_PriorityLut", r.priorityLut.data(), static_cast<int32_t>(r.priorityLut.size()));
  t.Ints("m_Priority_Ind", r.priorityInd.data(), static_cast<int32_t>(r.priorityInd.size()));
  t.Int("m_BCCineSize", r.cineBytes);
  t.Nested("m_Shift");
  // k ties each label to its place in dataShift, and after the reset below to its place in
  // dataOffset, so labels and array entries must keep the same order.
  int32_t k = 0;
  for (const char* name : {"VelShift", "CMapPower", "CMapVar", "CMapDirPower"}) t.Int(name, r.dataShift[static_cast<size_t>(k++)]);
  t.Nested("m_Offset");
  k = 0;
  for (const char* name : {"VelOffset", "PowerOffset", "VarOffset", "BOffset"}) t.Int(name, r.dataOffset[static_cast<size_t>(k++)]);
  // The record's value of change kind 1, as its accessors hold it (a
  // halfword, sign-extended).
  t.Int("m_CUploadDotPerLine", static_cast<int16_t>(r.postParams.value1));
  t.Nested("m_BEnhancePara");
  WriteBEnhanceText(out, r.postParams.block2);
  t.Nested("m_BSpatCompPara");
  WriteSpatCompText(out, r.spatCompPara);
  t.Int("m_DspTimeInter", r.displayTimeInterval);
  // Only the first of the B line-count tables is written. Both tables are written to their full
  // DSC_MAX_LINES length, whatever number of lines is in use.
  t.Ints("m_B_ClcNumPerLine", r.bLineCounts[0].data(), DSC_MAX_LINES);
  t.Ints("m_C_ClcNumPerLine", r.colourLineCounts.data(), DSC_MAX_LINES);
  // The row tables are one span a display row, held with the size tables.
  const bool bHeld = r.bTableCapacity > 0, cHeld = !r.colourTable.empty();
  t.Int("m_BLastHeight", bHeld ? DSC_HEIGHT : 0);
  t.Int("m_BLastSize", r.bTableCapacity);
  t.Int("m_CLastHeight", cHeld ? DSC_HEIGHT : 0);
  t.Int("m_CLastSize", static_cast<int64_t>(r.colourTable.size()));
  uint8_t sequent[3];
  // Each index is cut to its low byte, so 257 would read 1 and -1 would read 255. The byte
  // overload of Ints then writes them as numbers.
  for (size_t i = 0; i < 3; ++i) sequent[i] = static_cast<uint8_t>(r.subFrameIndex[i]);
  t.Ints("m_SequentNo", sequent, 3);
  return out;
}

std::ostream& WriteMBackEndText(std::ostream& out, const HRealMImgBePara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Ints("ColorMap", r.ColorMap, 256);
  t.Rect("DisplayRect", r.DisplayRect.left, r.DisplayRect.top, r.DisplayRect.right, r.DisplayRect.bottom);
  t.Flag("WindowOn", r.WindowOn);
  t.Int("DisplayDotPerLine", r.DisplayDotPerLine);
  t.Int("DisplayDotStart", r.DisplayDotStart);
  t.Int("DisplayDotEnd", r.DisplayDotEnd);
  t.Flag("ImageEnhanceSwitch", r.ImageEnhanceSwitch);
  // The table is written flat as 768 entries with a single index.
  t.Ints("ImageEnhanceCoefTable", r.ImageEnhanceCoefTable, 768);
  t.Real("Gain", r.Gain);
  t.Real("DynamicRange", r.DynamicRange);
  t.Ints("DynaRangeCoef", r.DynaRangeCoef, 256);
  return out;
}

std::ostream& WriteZivudidBackEndText(std::ostream& out, const HRealDImgBePara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Ints("ColorMap", r.ColorMap, 256);
  t.Flag("MaxVelTrace", r.MaxVelTrace);
  t.Flag("AvgVelTrace", r.AvgVelTrace);
  t.Int("TraceRng", r.TraceRng);
  t.Flag("ReverseImg", r.ReverseImg);
  t.Int("BaseLine", r.BaseLine);
  t.Flag("AutoTraceSwitch", r.AutoTraceSwitch);
  t.Flag("IsPlayBackSound", r.IsPlayBackSound);
  t.Int("Speed", r.Speed);
  t.Real("Fn", r.Fn);
  t.Real("IQSpecGain", r.IQSpecGain);
  t.Real("ThSpec", r.ThSpec);
  t.Real("NoiseDecayCoef", r.NoiseDecayCoef);
  t.Real("NoiseThresh", r.NoiseThresh);
  t.Real("NoiseUpLimit", r.NoiseUpLimit);
  t.Real("NoiseGain", r.NoiseGain);
  // The array lengths are written out here as plain numbers, so they must follow the record's
  // declarations if those change.
  t.Reals("LogCoef", r.LogCoef, 6);
  t.Flag("ProcSound", r.ProcSound);
  t.Flag("SmoothEdge", r.SmoothEdge);
  t.Reals("SmoothEdgeCoef", r.SmoothEdgeCoef, 3);
  t.Real("PrevNoiseInit", r.PrevNoiseInit);
  t.Real("PrevNoiseLimit", r.PrevNoiseLimit);
  t.Real("EdgeDispThreshold", r.EdgeDispThreshold);
  t.Reals("DownNoiseSNR", r.DownNoiseSNR, 3);
  t.Reals("DownNoiseCoef", r.DownNoiseCoef, 3);
  t.Real("SoundGain", r.SoundGain);
  t.Real("Prf", r.Prf);
  return out;
}

std::ostream& WriteCmBackEndText(std::ostream& out, const HRealCMImgBePara& r) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Int("ColorRenderingMode", r.ColorRenderingMode);
  t.Int("DisplayDotPerLine", r.DisplayDotPerLine);
  t.Int("CMDispStartDotNum", r.CMDispStartDotNum);
  t.Int("CMDispEndDotNum", r.CMDispEndDotNum);
  t.Int("m_ColorImgType", r.m_ColorImgType);
  // The record keeps both map areas in one block, the 4 x 256 maps first. They are copied into
  // word arrays because the colour-map writer takes two separate uint32_t areas.
  std::vector<uint32_t> maps1D(4 * 256), maps2D(4 * 4096);
  std::memcpy(maps1D.data(), r.ColorMap, maps1D.size() * sizeof(uint32_t));
  std::memcpy(maps2D.data(), r.ColorMap + HRealACMImgBePara::kColorMap1DBytes, maps2D.size() * sizeof(uint32_t));
  // Stops the build if the second area's size no longer matches the 4 * 4096 * 4 = 65,536 bytes
  // copied above, which would otherwise read the wrong range.
  static_assert(4 * 4096 * sizeof(uint32_t) == HRealACMImgBePara::kColorMap2DBytes);
  t.Nested("ColorMap");
  WriteColourMapSetText(out, maps1D.data(), maps2D.data());
  t.Int("m_C_Priority_Th", r.m_C_Priority_Th);
  t.Flags("m_bPriority", r.m_bPriority, 16);
  t.Flag("m_bColorOn", r.m_bColorOn);
  t.Flag("m_bMDisplay", r.m_bMDisplay);
  t.Int("m_FSLevel", r.m_FSLevel);
  t.Int("m_TDIM_Mixer_KValue", r.m_TDIM_Mixer_KValue);
  t.Int("m_TDIM_Mixer_Th1", r.m_TDIM_Mixer_Th1);
  t.Int("m_TDIM_Mixer_Th2", r.m_TDIM_Mixer_Th2);
  return out;
}

std::ostream& WriteAmBackEndText(std::ostream& out, const HRealAMImgBePara& r, const HAMSamplePoint* points600) {
  ClassicLocale c(out);
  HParamText t(out);
  // With no point table the field is left out entirely, label included. The stride of 2 relies on
  // HAMSamplePoint being exactly two floats, line and sample; another member would shift every
  // later point. The table must hold kDots points.
  if (points600) t.Points("SampleDotCoord", &points600[0].line, &points600[0].sample, HRealAMImgBePara::kDots, 2);
  t.Ints("ColorMap", r.ColorMap, 256);
  t.Int("DisplayDotPerLine", r.DisplayDotPerLine);
  t.Int("BCineNum", r.BCineNum);
  t.Real("BFrameRate", r.BFrameRate);
  t.Int("Interval", r.Interval);
  t.Range("m_PageRange", r.m_PageRange.nStart, r.m_PageRange.nEnd);
  t.Int("BScanStartLineNo", r.BScanStartLineNo);
  t.Int("BScanEndLineNo", r.BScanEndLineNo);
  t.Flag("bReBuildCine", r.bReBuildCine);
  t.Flag("bFrmMode", r.bFrmMode);
  return out;
}

// Takes a record number instead of a record: each value is fetched by its own HBaseImgParam call,
// so sn must be one those calls accept.
std::ostream& WriteEcgBackEndText(std::ostream& out, int32_t sn) {
  ClassicLocale c(out);
  HParamText t(out);
  const HImgRect window = HBaseImgParam::GetEcgRect(sn);
  t.Nested("Window");
  // Together with the label above, this gives the same text as Rect.
  t.RectLine(window.left, window.top, window.right, window.bottom);
  t.Flag("IsOn", HBaseImgParam::IsEcgShow(sn));
  t.Int("m_nCineNum", HBaseImgParam::GetEcgCineNum(sn));
  t.Int("YZoomOutRate", HBaseImgParam::GetEcgYZoomOutRate(sn));
  t.Flag("XZoomOutOn", HBaseImgParam::GetEcgXZoomOutOn(sn));
  t.Real("PositionGrade", HBaseImgParam::GetEcgPos(sn));
  return out;
}

// A null map drops the m_BlackMap block from the text, whereas WriteColourMapSetText writes zeros
// for a null area. Otherwise blackMap256 must hold 256 entries.
std::ostream& WriteVolumeBackEndText(std::ostream& out, bool windowOn, const uint32_t* blackMap256) {
  ClassicLocale c(out);
  HParamText t(out);
  t.Flag("m_windowOn", windowOn);
  if (blackMap256) t.Ints("m_BlackMap", blackMap256, 256);
  return out;
}
