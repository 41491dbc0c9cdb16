#include "zivudid/component/imaging/views/HEcgImageArea.h"

#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"

namespace {
// An outlined triangle pointing down: the top row whole, then in to a point.
constexpr HPatternPoint kSyncTriangle[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                       {6, 0}, {1, 1}, {5, 1}, {2, 2}, {4, 2}, {3, 3}};
// A new ECG image's highest sample.
constexpr int32_t kEcgHighestSample = 127;
}  // namespace

int32_t EcgSyncMarkRow(float scale, int32_t imageY, int32_t imageHeight, int32_t position, int32_t sample) {
  const auto span = static_cast<int32_t>(-kEcgHighestSample * scale);
  const int32_t rows = 10 - span;
  // The highest sample's row, where the engine keeps the band in the image.
  const float fromTop = 1.0f - static_cast<float>(position) / 20.0f;
  const int32_t base = HRealEcgImg::BandTop(imageY, imageHeight, rows, fromTop) + HRealEcgImg::kHighestRow;
  return base - imageY - span - static_cast<int32_t>(static_cast<float>(sample) * scale);
}

HEcgSyncMark::HEcgSyncMark(HGraphObject* area, bool shown) : HObject(area, -1) {
  m_triangle = new HSinglePtn(area, -1, 0, 0, kWidth, kHeight);
  m_triangle->SetColor(kColour);
  const HRect& r = m_triangle->GetRect();
  for (HPatternPoint p : kSyncTriangle) m_triangle->AppendPoint(r.left + p.x, r.top + p.y);
  if (shown)
    m_triangle->Show();
  else
    m_triangle->Hide();
}

HEcgSyncMark::~HEcgSyncMark() { delete m_triangle; }

void HEcgSyncMark::OnMail(HMessage& record) {
  if (record.mailId != HEcgArea::kShown) {
    HObject::OnMail(record);
    return;
  }
  if (record.data != 0)
    m_triangle->Show();
  else
    m_triangle->Hide();
}

HEcgArea::HEcgArea(HObject* parent, int32_t id, const HViewImgQuery* proxy) : HImageArea(parent, id, proxy) {
  for (int32_t change : {kCineCursor, kPlayerFrame, kShown, kPlaceAgain}) AddInterest(change, GetImgId());
}

HEcgArea::~HEcgArea() { DeleteMark(); }

void HEcgArea::DeleteMark() {
  delete m_mark;
  m_mark = nullptr;
}

const HPhysioPlayer* HEcgArea::Player() const {
  const auto* image = dynamic_cast<const HImg*>(FindObjectById(GetImgId()));
  return image ? dynamic_cast<const HPhysioPlayer*>(image->GetCinePlayer()) : nullptr;
}

void HEcgArea::PlaceMark() {
  const HPhysioPlayer* player = Player();
  const auto* ecg = dynamic_cast<const HECGImgQueryProxy*>(ImgQueryProxyOf(GetProxy()));
  if (!m_mark || !player || !ecg) return;
  // The window is drawn to end at the band's right edge, and a window of
  // fewer records than the band is wide counts its marker from there too:
  // the marker is the record's column.
  const int32_t column = player->GetTraceWindow().marker;
  // The cine's records give the mark no sample: it stands on the zero line.
  const int32_t row = EcgSyncMarkRow(ecg->GetTraceScale(), GetProxy()->GetRectY(), GetProxy()->GetRectHeight(),
                                     ecg->GetWinPos(), 0);
  m_mark->MoveTo(column - 2, row);
}

void HEcgArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kCineCursor: {
      DeleteMark();
      if (record.param == 0) return;
      const auto* image = dynamic_cast<const HImg*>(FindObjectById(GetImgId()));
      m_mark = new HEcgSyncMark(this, image && image->IsActive());
      PlaceMark();
      return;
    }
    case kPlayerFrame:
      if (record.param == 0) PlaceMark();
      return;
    case kPlaceAgain:
      PlaceMark();
      return;
    case kShown:
      if (m_mark) m_mark->OnMail(record);
      return;
    default:
      HImageArea::OnMail(record);
  }
}
