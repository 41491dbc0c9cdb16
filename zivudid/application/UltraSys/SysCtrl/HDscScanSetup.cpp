/*
 * Carries a scan-conversion area's values to and from a flat array of 32-bit words. One field
 * walk, Visit, serves counting, packing and unpacking, so the word order agrees in both
 * directions. Capture encodes the live area under the engine's lock; ApplyTo first decodes into a
 * scratch area to check the whole set-up, then decodes again into the live one. The words carry no
 * field names, so moving a field in the walk changes what stored set-ups mean.
 */
#include "zivudid/application/UltraSys/SysCtrl/HDscScanSetup.h"

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

// The values of a set-up, in their stored order: what the area keeps, and
// the samples per B line that the engine's record keeps for it.
template <typename Area, typename Samples, typename F>
constexpr void Visit(Area& a, Samples& samples, F&& f) {
  f(a.m_BGeometry);
  f(a.m_CGeometry);
  f(a.m_BLineCount);
  f(a.m_CLineCount);
  f(a.m_CSampleCount);
  f(samples);
  f(a.m_bMirrorH);
  f(a.m_bMirrorV);
  f(a.m_BRadius);
  f(a.m_CRadius);
  f(a.m_BHalfSpan);
  f(a.m_CHalfSpan);
  f(a.m_BWidth);
  f(a.m_CWidth);
  f(a.m_BSteerAngle);
  f(a.m_CSteerAngle);
  f(a.m_ZoomY);
  f(a.m_ZoomX);
  f(a.m_Scale);
  f(a.m_Rotation);
  f(a.m_PixelSize);
  f(a.m_BSampleSpacing);
  f(a.m_CSampleSpacing);
  f(a.m_FaceOffset);
  for (float& v : a.m_Radii) f(v);
  for (float& v : a.m_LinePitch) f(v);
  f(a.m_BStartDepth);
  f(a.m_CStartDepth);
  f(a.m_StartCircleShift);
}

constexpr int32_t CountValues() {
  DscAreaParam a{};
  uint16_t samples = 0;
  int32_t n = 0;
  Visit(a, samples, [&n](auto&) { ++n; });
  return n;
}
// Each visited field takes one word, array elements included. The walks index values by a running
// counter with no bound test, so this check keeps them inside the array.
static_assert(CountValues() == HDscScanSetup::kValues);

template <typename T>
uint32_t Encode(T v) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::bit_cast<uint32_t>(v);
  } else {
    // Going through int32_t extends the sign: an int16_t of -1 is stored as 0xFFFFFFFF, and Decode
    // reads -1 again.
    return static_cast<uint32_t>(static_cast<int32_t>(v));
  }
}

// False when the stored value does not fit the field.
template <typename T>
bool Decode(uint32_t v, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    out = std::bit_cast<float>(v);
    return std::isfinite(out);
  } else {
    const auto n = static_cast<int32_t>(v);
    // The limits are widened to 64 bits so that an unsigned T compares correctly: for uint16_t,
    // 65535 passes, while 70000 and -1 are refused with out untouched.
    if (n < static_cast<int64_t>(std::numeric_limits<T>::min()) || n > static_cast<int64_t>(std::numeric_limits<T>::max()))
      return false;
    out = static_cast<T>(n);
    return true;
  }
}

// The set-up as an area and a sample count; false when a value does not
// fit its field or the whole cannot draw.
bool Unpack(const HDscScanSetup& s, DscAreaParam& a, uint16_t& samples) {
  size_t i = 0;
  bool fits = true;
  // Decode stands left of && so that a failure does not skip the fields after it; fits cannot turn
  // true again.
  Visit(a, samples, [&](auto& field) { fits = Decode(s.values[i++], field) && fits; });
  const auto shape = [](int32_t g) { return g >= 0 && g <= 2; };
  const auto lines = [](int32_t n) { return n >= 1 && n <= DSC_MAX_LINES; };
  return fits && shape(a.m_BGeometry) && shape(a.m_CGeometry) && lines(a.m_BLineCount) && lines(a.m_CLineCount) &&
         a.m_CSampleCount >= 1 && a.m_CSampleCount <= DSC_LINE_PITCH && samples >= 1 && samples <= DSC_LINE_PITCH &&
         a.m_bMirrorH <= 1 && a.m_bMirrorV <= 1 && a.m_PixelSize > 0 && a.m_BSampleSpacing > 0 &&
         a.m_CSampleSpacing >= 0 && a.m_Scale > 0 && a.m_ZoomX > 0 && a.m_ZoomY > 0;
}

}  // namespace

bool HDscScanSetup::Capture(int32_t area, HDscScanSetup& out) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgRecord* record = engine->GetRecord(area);
  if (!record) return false;
  HBeImgParamLock lock(engine);
  DscAreaParam& a = HDscCoefParam::GetInstance()->Area(area);
  // The negated test refuses a NaN pixel size along with zero and negatives.
  if (!(a.m_PixelSize > 0)) return false;
  size_t i = 0;
  Visit(a, record->bSamplesPerLine, [&](auto& field) { out.values[i++] = Encode(field); });
  return true;
}

bool HDscScanSetup::IsValid() const {
  DscAreaParam a{};
  uint16_t samples = 0;
  return Unpack(*this, a, samples);
}

bool HDscScanSetup::ApplyTo(int32_t area) const {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgRecord* record = engine->GetRecord(area);
  DscAreaParam taken{};
  uint16_t samples = 0;
  if (!record || !Unpack(*this, taken, samples)) return false;
  {
    HBeImgParamLock lock(engine);
    HDscCoefParam* params = HDscCoefParam::GetInstance();
    DscAreaParam& a = params->Area(area);
    size_t i = 0;
    // The results can be ignored because Unpack has accepted these same words for the same field
    // types.
    Visit(a, record->bSamplesPerLine, [&](auto& field) { Decode(values[i++], field); });
    params->SetScale(area, a.m_Scale);
    params->SetChanged(area, true);
    params->SetDirty(area, true);
  }
  // The lock's scope has ended, so UpdateArea runs without this call's hold on it.
  HDscCoefCtrl::GetInstance()->UpdateArea(area);
  return true;
}
