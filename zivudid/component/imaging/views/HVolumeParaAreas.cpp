/*
 * Shows the settings of a volume capture as rows of text, once for the preview and once for the
 * rendered image, and keeps the rendered image's colour bar on the right map. Each area registers
 * for change mails in its constructor; OnMail turns a mail into line numbers, and RefreshLine
 * reads the current values again and rewrites those rows. The mail serves only as a signal, since
 * its contents are not used for the new value. The preview asks other objects by mail, while the
 * rendered area reads through the image's query face. Line numbers are positions in m_rows and tie
 * constructor, mail tables and RefreshLine together.
 */
#include "zivudid/component/imaging/views/HVolumeParaAreas.h"

#include <algorithm>
#include <initializer_list>

#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderPackages.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "src/kernel/HMail.h"

namespace {
using namespace VolumePreviewMail;
// Each mail registered here has its own case in HVolumePreviewParaArea::OnMail; one added here
// alone would fall through to the base class.
constexpr int32_t kChanges[] = {kCaptureModeChanged, kPackageChanged,    kSurfaceAChanged,
                                kSurfaceBChanged,    kSwingTypeChanged,  kSwingAngleChanged,
                                kSwingRangeChanged,  kSplayChanged,      kQualityChanged};
constexpr int32_t kFreehand = VolumeRenderMail::kFreehandCapture;
// The degree sign of the font's code page.
constexpr char kDegree[] = "\x0c";
}  // namespace

HVolumePreviewParaArea::HVolumePreviewParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy,
                                               const HVolumePreviewParaAreaSpec& spec, HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_volumeSpec(spec) {
  (void)proxy;
  const HValueItemLayout* layouts[] = {&m_volumeSpec.valueItem1, &m_volumeSpec.cItem,      &m_volumeSpec.bItem,
                                       &m_volumeSpec.mItem,      &m_volumeSpec.valueItem2, &m_volumeSpec.valueItem3};
  for (int32_t i = 0; i < 6; ++i) EnsureValueItem(this, m_rows[i], *layouts[i]);
  for (int32_t change : kChanges) AddInterest(change, VolumeRenderMail::kPreviewTransmitterId);
}

// The loop variable is a reference to the pointer, so the slot in m_rows itself is cleared and
// keeps no dangling row while the base class is destroyed.
HVolumePreviewParaArea::~HVolumePreviewParaArea() {
  for (HValueItem*& row : m_rows) {
    delete row;
    row = nullptr;
  }
}

// Counts the rows that exist, so the result can be below 6; an empty slot is also skipped by
// RefreshLine.
int32_t HVolumePreviewParaArea::GetRowCount() const {
  int32_t n = 0;
  for (const HValueItem* row : m_rows) n += row != nullptr;
  return n;
}

intptr_t HVolumePreviewParaArea::Ask(int32_t mail) const {
  const int32_t to = mail == kPackage ? VolumePreviewMail::kPackageSelectId : VolumeRenderMail::kPreviewTransmitterId;
  auto* self = const_cast<HVolumePreviewParaArea*>(this);
  if (!FindObjectById(to)) return 0;
  return self->SendMail(to, mail, 9, 0);
}

void HVolumePreviewParaArea::RefreshAll() {
  for (int32_t line = 0; line < 6; ++line) RefreshLine(line);
}

void HVolumePreviewParaArea::RefreshLine(int32_t line) {
  HValueItem* row = m_rows[line];
  if (!row) return;
  // Guards the name tables against values outside them: with a count of 3, value 2 gives the last
  // name, while 3 or -1 gives an empty text.
  const auto name = [](const std::string* names, int32_t count, intptr_t v) {
    return v >= 0 && v < count ? names[v].c_str() : "";
  };
  const intptr_t mode = Ask(kCaptureMode);
  switch (line) {
    case 0: row->SetStringValue(name(m_volumeSpec.volumeKindNames, 3, mode)); return;
    case 1: row->SetIntValue(static_cast<int32_t>(Ask(kSurfaceA))); return;
    case 2: row->SetIntValue(static_cast<int32_t>(Ask(kSurfaceB))); return;
    // This row changes its meaning with the mode, so the caption is set again each time: scan
    // quality under "Q" normally, the swing type's name without a caption for a freehand capture.
    case 3:
      if (mode != kFreehand) {
        row->SetLabel("Q ", "");
        row->SetStringValue(name(m_volumeSpec.qualityNames, 5, Ask(kScanQuality)));
      } else {
        row->SetLabel("", "");
        row->SetStringValue(name(m_volumeSpec.scanShapeNames, 2, Ask(kSwingType)));
      }
      return;
    // Modes 0 and 1 show the splay angle. A freehand capture shows the swing angle in degrees when
    // the swing type is 1, otherwise the swing range in mm.
    case 4:
      if (mode == 0 || mode == 1) {
        row->SetLabel("A ", kDegree);
        row->SetIntValue(static_cast<int32_t>(Ask(kSplayAngle)));
      } else if (mode == kFreehand && Ask(kSwingType) == 1) {
        row->SetLabel("A ", kDegree);
        row->SetIntValue(static_cast<int32_t>(Ask(kSwingAngle)));
      } else if (mode == kFreehand) {
        row->SetLabel("L ", "mm");
        row->SetIntValue(static_cast<int32_t>(Ask(kSwingRange)));
      } else {
        // An unknown mode keeps the caption.
        row->SetIntValue(0);
      }
      return;
    case 5:
      row->SetStringValue(HVolumePresetProxy::PackageName(static_cast<int32_t>(Ask(kPackage))).c_str());
      return;
    default: return;
  }
}

void HVolumePreviewParaArea::OnMail(HMessage& record) {
  static constexpr int32_t kModeLines[] = {0, 3, 4}, kShapeLines[] = {3, 4}, kAngleLines[] = {4},
                           kSurfaceLines[] = {1, 2, 5}, kPackageLines[] = {5};
  switch (record.mailId) {
    case kCaptureModeChanged: for (int32_t l : kModeLines) RefreshLine(l); return;
    case kSwingTypeChanged:
    case kQualityChanged: for (int32_t l : kShapeLines) RefreshLine(l); return;
    case kSwingAngleChanged:
    case kSwingRangeChanged:
    case kSplayChanged: for (int32_t l : kAngleLines) RefreshLine(l); return;
    // The texture's settings, by their mails or their changes.
    case kSurfaceA:
    case kSurfaceB:
    case kSurfaceAChanged:
    case kSurfaceBChanged: for (int32_t l : kSurfaceLines) RefreshLine(l); return;
    case kPackageChanged: for (int32_t l : kPackageLines) RefreshLine(l); return;
    default: HParaArea::OnMail(record);
  }
}

namespace {
// The changes of the rendered image's values, from its transmitter, and the
// lines each one moves.
struct HRenderChange {
  // The list does not own its numbers. It works for the constant table below because the arrays
  // behind it live as long as the table; a list copied out of a temporary record would dangle.
  int32_t mail;
  std::initializer_list<int32_t> lines;
};
const HRenderChange kRenderChanges[] = {
    {VolumeRenderMail::kCapturedModeChanged, {0, 3, 4, 6}},
    {VolumeRenderMail::kCapturedQualityChanged, {3, 4}},
    {VolumePreviewMail::kSwingTypeChanged, {3, 4}},
    {VolumeRenderMail::kCapturedSplayChanged, {4}},
    {VolumePreviewMail::kSwingAngleChanged, {4}},
    {VolumePreviewMail::kSwingRangeChanged, {4}},
    {VolumeRenderMail::kCapturedRateChanged, {6}},
    {VolumeRenderMail::kRenderTextureChanged, {1, 2, 5}},
    {VolumePreviewMail::kSurfaceAChanged, {1}},
    {VolumePreviewMail::kSurfaceBChanged, {2}},
    {VolumeRenderMail::kRenderZoomChanged, {7}},
};
constexpr int32_t k4D = 1;
}  // namespace

HVolumeRenderParaArea::HVolumeRenderParaArea(HObject* parent, int32_t id, const HVolumeRenderParaAreaSpec& spec,
                                             HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_volumeSpec(spec) {
  const HValueItemLayout* layouts[kRows] = {&m_volumeSpec.valueItem1, &m_volumeSpec.cItem,      &m_volumeSpec.bItem,
                                            &m_volumeSpec.mItem,      &m_volumeSpec.valueItem3, &m_volumeSpec.valueItem2,
                                            &m_volumeSpec.valueItem4, &m_volumeSpec.zItem};
  for (int32_t i = 0; i < kRows; ++i) EnsureValueItem(this, m_rows[i], *layouts[i]);
  for (const HRenderChange& c : kRenderChanges) AddInterest(c.mail, VolumeRenderMail::kRenderTransmitterId);
}

HVolumeRenderParaArea::~HVolumeRenderParaArea() {
  for (HValueItem*& row : m_rows) {
    delete row;
    row = nullptr;
  }
}

// The index picks the word before translation, so 3 gives the translation of "X-Ray"; a mode
// outside 0 to 3 gives an empty text.
const char* HVolumeRenderParaArea::RenderModeText(int32_t mode) {
  static const char* const kModes[] = {"Surface", "Min", "Max", "X-Ray"};
  return mode >= 0 && mode < 4 ? Translate(kModes[mode]) : "";
}

// The face is fetched anew for each use and not kept, so no pointer outlasts the image. The mail's
// answer is a plain integer, and the cast holds only because kProxyKind asks for exactly this type
// of face.
const IVolumeRenderQuery* HVolumeRenderParaArea::Query() {
  if (!FindObjectById(VolumeRenderMail::kRenderImageId)) return nullptr;
  return reinterpret_cast<const IVolumeRenderQuery*>(
      SendMail(VolumeRenderMail::kRenderImageId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
}

int32_t HVolumeRenderParaArea::Value(const IVolumeRenderQuery& q, int32_t mail) const {
  // Starts at 0 so that a query that leaves the output untouched reads as 0.
  int32_t v = 0;
  q.QueryValue(mail, &v);
  return v;
}

void HVolumeRenderParaArea::RefreshValues() {
  for (int32_t line = 0; line < kRows; ++line) RefreshLine(line);
}

void HVolumeRenderParaArea::RefreshLine(int32_t line) {
  HValueItem* row = m_rows[line];
  const IVolumeRenderQuery* q = row ? Query() : nullptr;
  // Without a face the row keeps its last text, unlike the preview area, where a missing object
  // reads as 0.
  if (!q) return;
  const auto name = [](const std::string* names, int32_t count, int32_t v) {
    return v >= 0 && v < count ? names[v].c_str() : "";
  };
  const int32_t mode = q->GetCaptureMode();
  switch (line) {
    case 0: row->SetStringValue(name(m_volumeSpec.volumeKindNames, 3, mode)); return;
    case 1: row->SetIntValue(Value(*q, kSurfaceA)); return;
    case 2: row->SetIntValue(Value(*q, kSurfaceB)); return;
    case 3:
      if (mode != kFreehand) {
        row->SetLabel("Q ", "");
        row->SetStringValue(name(m_volumeSpec.qualityNames, 5, Value(*q, VolumeCaptureMail::kQualityMail)));
      } else {
        row->SetLabel("", "");
        row->SetStringValue(name(m_volumeSpec.scanShapeNames, 2, Value(*q, kSwingType)));
      }
      return;
    // The choice of angle or range matches the preview's, but an unknown mode leaves both caption
    // and value as they were.
    case 4:
      if (mode == 0 || mode == k4D) {
        row->SetLabel("A ", kDegree);
        row->SetIntValue(Value(*q, VolumeCaptureMail::kSplayMail));
      } else if (mode == kFreehand && Value(*q, kSwingType) == 1) {
        row->SetLabel("A ", kDegree);
        row->SetIntValue(Value(*q, kSwingAngle));
      } else if (mode == kFreehand) {
        row->SetLabel("L ", "mm");
        row->SetIntValue(Value(*q, kSwingRange));
      }
      return;
    case 5: row->SetStringValue(RenderModeText(Value(*q, VolumeRenderMail::kTextureMode))); return;
    // Outside 4D both caption and text are blanked, or the rate of an earlier 4D capture would
    // stay on the screen.
    case 6:
      if (mode == k4D) {
        row->SetLabel("FR ", "");
        row->SetFloatValue(q->GetCaptureRate());
      } else {
        row->SetLabel("", "");
        row->SetStringValue("");
      }
      return;
    // The zoom is held in percent and shown as a factor: 150 appears as 1.5, and 100 hides the
    // row.
    case 7: {
      const int32_t zoom = q->GetZoom();
      row->SetFloatValue(static_cast<float>(zoom) / 100.0F);
      // Kept hidden at 100 % when the area is shown again.
      row->SetVisibleFlag(zoom != 100);
      if (zoom == 100)
        row->Hide();
      else
        row->Show();
      return;
    }
    default: return;
  }
}

void HVolumeRenderParaArea::OnMail(HMessage& record) {
  for (const HRenderChange& c : kRenderChanges)
    if (record.mailId == c.mail) {
      for (int32_t line : c.lines) RefreshLine(line);
      return;
    }
  HParaArea::OnMail(record);
}

namespace {
// Constructor, destructor and OnMail all walk this list, so each interest that is added is also
// removed and answered.
constexpr int32_t kBarChanges[] = {VolumeRenderMail::kArrangementChanged, VolumeRenderMail::kRenderSelectChanged,
                                   VolumeRenderMail::kLayoutSelectChanged, VolumeRenderMail::kPseudoColourChanged};
}  // namespace

HVolumeRenderPseudoColorBar::HVolumeRenderPseudoColorBar(HObject* parent, int32_t id, int32_t x, int32_t y,
                                                         int32_t width, int32_t height)
    : HChangeInterested<HColorMapBar>(parent, id, x, y, width, height) {
  for (int32_t change : kBarChanges) AddInterest(change, VolumeRenderMail::kRenderTransmitterId);
  // The zero parameter stands for view 0; the view actually shown is picked once ReloadShownMap
  // runs.
  SetSource({VolumeRenderMail::kRenderImageId, IMG_MAIL_CURRENT_MAP, 0, 0});
}

HVolumeRenderPseudoColorBar::~HVolumeRenderPseudoColorBar() {
  for (int32_t change : kBarChanges) RemoveInterest(change, VolumeRenderMail::kRenderTransmitterId);
}

void HVolumeRenderPseudoColorBar::OnMail(HMessage& record) {
  for (int32_t change : kBarChanges)
    if (record.mailId == change) {
      ReloadShownMap();
      return;
    }
  HChangeInterested<HColorMapBar>::OnMail(record);
}

void HVolumeRenderPseudoColorBar::ReloadShownMap() {
  const IVolumeRenderQuery* q = nullptr;
  if (FindObjectById(VolumeRenderMail::kRenderImageId))
    q = reinterpret_cast<const IVolumeRenderQuery*>(
        SendMail(VolumeRenderMail::kRenderImageId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
  // Single shows the selected view's colours; the others the 3D view's.
  const int32_t view = q && q->GetLayoutSelect() == 0 ? std::clamp(q->GetRenderSelect(), 0, 3) : 0;
  HMapSource source = GetSource();
  // The view number goes into the high byte of the parameter, so view 2 gives 512. The source must
  // be set before ReloadMap, which would otherwise load for the previous view.
  source.param = static_cast<int16_t>(view << 8);
  SetSource(source);
  ReloadMap();
}
