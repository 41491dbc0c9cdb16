/*
 * Keeps the overlays of a B image in step with the imaging changes that move them. The constructor
 * asks the parent for the converter and the mark images' ids, then registers interest in each
 * change; OnMail sorts the incoming changes and calls the update of the overlays concerned. Most
 * overlays are made on demand by an Ensure or Update method and deleted when their condition ends,
 * so their pointers are null in between and are tested before use. RefreshOverlay runs through the
 * overlays after a layout, using the same methods.
 */
#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HPunctureChart.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"

namespace {

// Changes of the B image and of the neighbours that move an overlay.
enum : int32_t {
  CH_TRAPEZIA = B_TRAPEZIA_CHANGED,
  CH_B_LINE_RANGE = 1913,
  CH_B_DENSITY = B_LINE_DENSITY_CHANGED,
  CH_C_DENSITY = COLOUR_DENSITY_CHANGED,
  CH_C_LINE_RANGE = COLOUR_LINE_RANGE_CHANGED,
  CH_C_STEER = 1924,
  CH_PW_STEER = HPwImgQueryProxy::kSteerChange,
  CH_B_STEER = B_STEER_CHANGED,
  CH_C_POINT_RANGE = COLOUR_POINT_RANGE_CHANGED,
  CH_ZOOM_BOX_MOVED = SCAN_ZOOM_MAIL_BOX_CHANGED,
  CH_BIOPSY_1 = HPunctureShelf::kBracketTarget,
  CH_TEE_ANGLE = 2063,
  CH_VOLUME_VOI_CURVE = VolumeRenderMail::kCaptureBoxCurveChanged,
  CH_VOLUME_ROI = 2189,
  // The preview's view direction, which decides the VOI's curved side.
  CH_VOLUME_VIEW_DIRECTION = 2202,
  CH_BIOPSY_2 = 2281,
  CH_BIOPSY_3 = 2282,
  // The colour kind the front end gives the image; nothing publishes the
  // back end's colour mode yet, so the box follows this one too.
  CH_COLOR_KIND = FE_COLOUR_KIND_SHOWN,
  CH_GEOMETRY = 2337,
  CH_AM_LINES = 2364,
  CH_AM_SWITCH = 2365,
};

// Registered against this area's own image id, so the same change sent for another image does not
// match these entries.
constexpr int32_t kImageChanges[] = {HImgIds::kLiveChanged, HDepth::kTargetMailId, CH_B_STEER, CH_B_DENSITY, CH_B_LINE_RANGE,
                                     CH_TRAPEZIA, CH_C_STEER, CH_C_DENSITY, CH_C_LINE_RANGE, CH_C_POINT_RANGE,
                                     CH_BIOPSY_1, CH_GEOMETRY, CPARA_CHANGE_IMAGE_SET, CH_BIOPSY_2, CH_BIOPSY_3,
                                     IMG_CHANGE_CURRENT, HBCImg::kZoomBoxMail, CH_ZOOM_BOX_MOVED, CH_COLOR_KIND};
// The volume changes are taken from whichever object sends them; EnsureVolumeBoxFinder then asks
// whether the box belongs to this image.
constexpr int32_t kAnySenderChanges[] = {CH_VOLUME_BOX_OFF, CH_VOLUME_BOX_ON, CH_VOLUME_ROI, CH_VOLUME_VOI_CURVE};
constexpr int32_t kVolumePreviewId = VolumeRenderMail::kPreviewTransmitterId;

}  // namespace

// The parent must be able to answer these notifications while the area is being built, because the
// ids and the converter are passed straight on to the mark lines and the valid icon. The converter
// comes back as an integer and is cast to its pointer type, so the parent has to return exactly
// that pointer.
HBImageArea::HBImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy)
    : HImageArea(parent, id, proxy), m_proxy(MarkQueryOf(proxy)) {
  m_mImageId = static_cast<int32_t>(NotifyParent(VIEW_NOTIFY_M_IMAGE, 0, 0));
  m_pwImageId = static_cast<int32_t>(NotifyParent(VIEW_NOTIFY_PW_IMAGE, 0, 0));
  m_cwImageId = static_cast<int32_t>(NotifyParent(VIEW_NOTIFY_CW_IMAGE, 0, 0));
  m_convert = reinterpret_cast<HCoordiConvert*>(NotifyParent(VIEW_NOTIFY_B_CONVERT, 0, 0));
  m_markLines = new HMarkLineShowing(this, -1, this, m_proxy, m_mImageId, m_pwImageId, m_cwImageId);

  const int32_t image = GetImgId();
  for (int32_t change : kImageChanges) AddInterest(change, image);
  // The PW and CW marks are drawn on this image but their steer and angle changes are sent under
  // the ids of their own images.
  for (int32_t mark : {m_pwImageId, m_cwImageId}) {
    AddInterest(CH_PW_STEER, mark);
    AddInterest(HDAngle::kTargetMailId, mark);
  }
  for (int32_t change : kAnySenderChanges) AddInterest(change, CHANGE_ANY_OBJECT);
  AddInterest(CH_AM_SWITCH, AM_MARK_CONTROL_ID);
  AddInterest(CH_AM_LINES, AM_MARK_CONTROL_ID);
  AddInterest(HAMImg::kLinesChange, CHANGE_ANY_OBJECT);
  AddInterest(CH_C_POINT_RANGE, m_mImageId);
  AddInterest(CH_VOLUME_VIEW_DIRECTION, kVolumePreviewId);
  AddInterest(CH_TEE_ANGLE, image);

  m_validIcon = new HBValidIcon(this, -1, this, m_proxy, m_convert);
}

// The overlays go before the group's children: each deletes its own parts
// (patterns, pictures) that hang under this group.
HBImageArea::~HBImageArea() {
  delete m_markLines;
  delete m_validIcon;
  DeleteColorBoxFinder();
  DeleteZoomBoxFinder();
  DeleteVolumeBoxFinder();
  delete m_teeChart;
  delete m_amLines;
  delete m_punctureChart;
}

void HBImageArea::EnsureAmLines() {
  if (!m_amLines) m_amLines = new HAnatomicMMarkLineGroup(this, -1, this);
  m_amLines->UpdateFromProxy();
}

// Asks the switch for its state and makes the lines only on the answer 1. Another answer makes
// nothing but still updates lines that exist; removing them is left to the CH_AM_SWITCH mail.
void HBImageArea::UpdateAmLines() {
  if (SendMail(AM_ON_OFF_ID, HAMOnOff::kMail, 9, 0) == 1) EnsureAmLines();
  if (m_amLines) m_amLines->UpdateFromProxy();
}

// Clearing the pointer after the delete matters: Ensure tests it to decide whether to make a new
// finder, and UpdateFinders to decide whether there is one to update.
void HBImageArea::DeleteColorBoxFinder() {
  delete m_colorBoxFinder;
  m_colorBoxFinder = nullptr;
}

void HBImageArea::DeleteZoomBoxFinder() {
  delete m_zoomBoxFinder;
  m_zoomBoxFinder = nullptr;
}

void HBImageArea::EnsureColorBoxFinder() {
  if (!m_colorBoxFinder) {
    // The colour box has its own converter, apart from m_convert, and it is asked for only when
    // the finder is made. An existing finder therefore keeps the one it was given until it is
    // deleted and made again.
    auto* convert = reinterpret_cast<HCoordiConvert*>(NotifyParent(VIEW_NOTIFY_COLOR_CONVERT, 0, 0));
    m_colorBoxFinder = new HColorBoxFinder(this, -1, this, m_proxy, convert, COLOR_BOX_FINDER_ID);
  }
  m_colorBoxFinder->Update();
}

void HBImageArea::EnsureZoomBoxFinder() {
  if (!m_zoomBoxFinder) m_zoomBoxFinder = new HZoomBoxFinder(this, -1, this, m_proxy, m_convert, ZOOM_BOX_FINDER_ID);
  m_zoomBoxFinder->Update();
}

void HBImageArea::DeleteVolumeBoxFinder() {
  delete m_volumeRoiFinder;
  m_volumeRoiFinder = nullptr;
}

// Serves both to show and to remove the box: without a proxy, without the finding object, or when
// the finding answers 0 for this image's id, an existing finder is deleted. Calling it again is
// harmless, since an existing finder is only redrawn.
void HBImageArea::EnsureVolumeBoxFinder() {
  // Only the image the box's finding is on shows the box.
  if (!m_proxy || !FindObjectById(VOLUME_BOX_FINDING_ID) ||
      SendMail(VOLUME_BOX_FINDING_ID, FINDER_STATE_QUERY, 0, m_proxy->GetImgId()) == 0) {
    DeleteVolumeBoxFinder();
    return;
  }
  if (!m_volumeRoiFinder)
    m_volumeRoiFinder = new HVolumeRoiViewFinder(this, -1, this, m_proxy, m_convert, VOLUME_BOX_FINDING_ID);
  m_volumeRoiFinder->Redraw();
}

// Follows the probe: with a probe code that is not reported as transesophageal the chart is
// deleted, so a probe change needs no separate clean-up. The chart's place is taken from the image
// width only when it is made, 125 pixels in from the right edge.
void HBImageArea::UpdateTeeChart() {
  if (!m_proxy || !FrontEndReportsTeeProbe(m_proxy->GetProbeCode())) {
    delete m_teeChart;
    m_teeChart = nullptr;
    return;
  }
  if (!m_teeChart) {
    m_teeChart = new HBTEEAngleChart(this, -1, m_proxy->GetRectWidth() - 125, 10, m_proxy);
    m_teeChart->SetVisibleFlag(true);
  }
  m_teeChart->Update();
  m_teeChart->Show();
}

// Touches only finders that already exist and makes none, so a mail about geometry or density
// cannot bring up a box that is switched off.
void HBImageArea::UpdateFinders(bool colourBox, bool zoomBox) {
  if (colourBox && m_colorBoxFinder) m_colorBoxFinder->Update();
  if (zoomBox && m_zoomBoxFinder) m_zoomBoxFinder->Update();
  // The capture box lies on the B scan's lines and samples as the zoom box.
  if (zoomBox && m_volumeRoiFinder) m_volumeRoiFinder->Redraw();
}

void HBImageArea::MarkUpdate() {
  if (m_markLines) m_markLines->Update();
}

void HBImageArea::UpdateValidIcon() {
  if (m_validIcon) m_validIcon->Update();
}

void HBImageArea::RefreshOverlay() {
  UpdateValidIcon();
  // The colour box is rebuilt rather than updated, so that after a layout it asks the parent for
  // the colour converter afresh. With colour off it stays deleted. The zoom box is only updated
  // here; it is made and removed by its own mail.
  DeleteColorBoxFinder();
  if (m_proxy && m_proxy->IsColorOn()) EnsureColorBoxFinder();
  m_markLines->Refresh();
  UpdateFinders(false, true);
  EnsureVolumeBoxFinder();
  UpdateAmLines();
  UpdateTeeChart();
  UpdatePunctureChart();
}

// The cast gives null when the proxy is not that of a B/colour image, and the chart is then
// removed as it is when the guide is hidden or there is no bracket.
void HBImageArea::UpdatePunctureChart() {
  const auto* image = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(GetProxy()));
  // The chart lives while the image shows its guide.
  if (!image || !image->IsGuideShown() || !image->GetBracket()) {
    delete m_punctureChart;
    m_punctureChart = nullptr;
    return;
  }
  // ShowAll runs only for a chart just made, and after Refresh, so that its parts have been
  // refreshed before they are first shown. Later calls only refresh it.
  const bool made = !m_punctureChart;
  if (made) m_punctureChart = new HPunctureChart(this, image, m_convert);
  m_punctureChart->Refresh();
  if (made) m_punctureChart->ShowAll();
}

// Each case updates just the overlays that depend on the change, and mails not listed go to the
// base class. A new change needs both a case here and an AddInterest in the constructor.
void HBImageArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HDepth::kTargetMailId:
      UpdateValidIcon();
      MarkUpdate();
      UpdateFinders(true, true);
      UpdatePunctureChart();
      return;
    case CH_TRAPEZIA:
    case CH_B_LINE_RANGE:
    case CH_B_DENSITY:
      MarkUpdate();
      UpdateValidIcon();
      UpdateFinders(false, true);
      return;
    case CH_C_DENSITY:
    case CH_C_LINE_RANGE:
    case CH_C_STEER:
    case CH_PW_STEER:
    case CH_C_POINT_RANGE:
      UpdateFinders(true, false);
      MarkUpdate();
      return;
    case CH_B_STEER:
      UpdateFinders(false, true);
      MarkUpdate();
      return;
    case MARK_CHANGE_CW_GATE_POS:
      MarkUpdate();
      return;
    case CH_ZOOM_BOX_MOVED:
      UpdateFinders(false, true);
      return;
    case CH_TEE_ANGLE:
      UpdateTeeChart();
      return;
    case HDAngle::kTargetMailId:
    case HImgIds::kLiveChanged:
      // Handed on whole, since the mark lines sort out these two mails themselves.
      m_markLines->OnMail(record);
      return;
    case CPARA_CHANGE_IMAGE_SET:
    case CH_COLOR_KIND:
      // The image's colour-kind mail carries its new kind; the record the
      // query reads may take the kind only after the mail went out.
      if (m_proxy && (record.mailId == CH_COLOR_KIND ? record.data != 0 : m_proxy->IsColorOn())) {
        // A box that already exists is left as it is; these mails only decide whether there is
        // one.
        if (!m_colorBoxFinder) EnsureColorBoxFinder();
      } else {
        DeleteColorBoxFinder();
      }
      return;
    case IMG_CHANGE_CURRENT:
      UpdateValidIcon();
      return;
    case HBCImg::kZoomBoxMail:
      // The mail's data is a flag here: nonzero makes or updates the box, zero removes it.
      if (record.data)
        EnsureZoomBoxFinder();
      else
        DeleteZoomBoxFinder();
      return;
    case CH_GEOMETRY:
      UpdateValidIcon();
      UpdateFinders(true, false);
      MarkUpdate();
      UpdateFinders(false, true);
      UpdateAmLines();
      UpdatePunctureChart();
      return;
    // The lines as their controller edits them, drawn at once.
    case CH_AM_LINES:
      // The data is the address of the controller's line record, not a value. Without a line group
      // the report is dropped.
      if (m_amLines) m_amLines->UpdateFromReport(reinterpret_cast<const AnatomicMMarkInfo*>(record.data));
      return;
    // The image took the lines over: its set travels with it (a cine kept,
    // a file opened).
    case HAMImg::kLinesChange:
      if (m_amLines) {
        // The held report has to go before the update, or the last edit would still stand in front
        // of the image's own set.
        m_amLines->ForgetReport();
        m_amLines->UpdateFromProxy();
      }
      return;
    case CH_AM_SWITCH:
      // Here param carries the switch state, zero meaning off.
      if (record.param) {
        EnsureAmLines();
      } else {
        delete m_amLines;
        m_amLines = nullptr;
      }
      return;
    case CH_VOLUME_BOX_ON:
      // The box being on does not say for which image, so the finding is asked again.
      EnsureVolumeBoxFinder();
      return;
    case CH_VOLUME_BOX_OFF:
      DeleteVolumeBoxFinder();
      return;
    case CH_VOLUME_ROI:
    case CH_VOLUME_VOI_CURVE:
    case CH_VOLUME_VIEW_DIRECTION:
      if (m_volumeRoiFinder) m_volumeRoiFinder->Redraw();
      return;
    // The bracket, whether its guide is shown and the dots' size.
    case CH_BIOPSY_1:
    case CH_BIOPSY_2:
    case CH_BIOPSY_3:
      UpdatePunctureChart();
      return;
    default:
      HImageArea::OnMail(record);
  }
}
