#pragma once
// The B scan zoom (write zoom): while it is on the front end scans only the
// lines and depth points of a box inside the normal B field and the picture
// shows the box filled out. The parameter keeps the box, moves and sizes it
// on request, turns it into the B line range and the B and M point ranges
// when it is switched on, keeps the B state the zoom changes and gives it
// back when it is switched off, and applies a moved box 300 ms after the
// last move. Application thread only.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HChangeBatch.h"

class HScanZoom;

// Applies the box once the moves have paused; repeats until stopped.
class UScanZoomAlarmee : public HAsyncTimerForUISC {
 public:
  static constexpr uint32_t kPeriod = 300000;
  explicit UScanZoomAlarmee(HScanZoom& owner) : m_owner(owner) {}
  void OnTimer() override;

 private:
  HScanZoom& m_owner;
};

class HScanZoom : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = SCAN_ZOOM_PARAMETER_ID, kMailId = 24452;
  // The process-wide number of display points of a B line.
  static constexpr int32_t kPoints = 480;
  // Asked: the box lines and points packed (last << 16 | first), the
  // addresses of the start depth, of the parameter and of the factor.
  static constexpr int32_t kBoxLinesMail = SCAN_ZOOM_MAIL_BOX_LINES, kBoxPointsMail = SCAN_ZOOM_MAIL_BOX_POINTS,
                           kStartDepthMail = 24458, kSelfMail = 24459, kFactorMail = 24460;
  // Data dx (low int16), dy (high int16).
  static constexpr int32_t kResizeMail = 24438, kMoveMail = 24439;
  static constexpr int32_t kStateMail = 24341;
  // From the zoom key (its mail, 2248): data 0 the colour region itself, 1
  // the region with margins; while on, a stop.
  static const int32_t kZoomRequestMail;
  // Published: the box changed, a zoom from the colour region set up (the
  // holder's snapshot mail), the zoom switched off.
  static constexpr int32_t kBoxChangedMail = SCAN_ZOOM_MAIL_BOX_CHANGED;
  static const int32_t kZoomSetUpMail, kZoomOffMail;

  struct Box {
    int16_t lastLine = 0, firstLine = 0, lastPoint = 0, firstPoint = 0;
    uint32_t Lines() const { return PackPair(firstLine, lastLine); }
    uint32_t Points() const { return PackPair(firstPoint, lastPoint); }
    friend bool operator==(const Box&, const Box&) = default;
  };
  // What mail 24341 and op 82 carry.
  struct State {
    int32_t value = 0;
    float factor = 1.0f;
    float startDepth = 0.0f;
    Box box;
  };

  explicit HScanZoom(HObject* parent);
  ~HScanZoom() override;
  void OnMail(HMessage& record) override;
  void Apply() override;
  void Update() override;
  void ResetToDefault() override;
  void Recalculate() override;
  void SwitchOn() override;
  void SwitchOff() override;

  const Box& GetBox() const { return m_box; }
  const Box& GetAppliedBox() const { return m_appliedBox; }
  float GetFactor() const { return m_factor; }
  float GetStartDepth() const { return m_startDepth; }
  bool IsTimerRunning() const { return m_timerRunning != 0; }
  bool IsBStateSaved() const { return m_saved.valid != 0; }

  // The timer's action: a box that moved since it was last applied is
  // applied; the timer stops.
  void OnAlarm();

  // The zoom factor of a box of n points at that depth scale: the scale of
  // the deepest level that shows the box's points, at most twice the
  // picture (scales are those of the depth table, mm per point).
  static float FactorOf(int32_t points, float levelScale, const float scales[], int32_t levels);
  static uint32_t PackPair(int32_t first, int32_t last) {
    return static_cast<uint32_t>(static_cast<uint16_t>(last)) << 16 | static_cast<uint16_t>(first);
  }

 private:
  struct SavedB {
    uint8_t valid = 0;
    int32_t firstZone = 0, zoneCount = 0, lines = 0, density = 0;
  };
  int32_t Ask(int32_t object, int32_t mail, uint8_t op = 9, intptr_t data = 0);
  int32_t DepthLevel();
  float LevelScale(int32_t level);
  // The displayed line range [first, last] the box stays within.
  void DisplayedLines(int32_t& first, int32_t& last);
  void ComputeFactor();
  void Normalise();
  void MoveBy(int32_t dx, int32_t dy);
  void ResizeBy(int32_t dx, int32_t dy);
  void BoxChanged();
  void MakeDefaultBox();
  // Applying the box while on: the M line into it, factor and start depth,
  // the front end's zoom view, line and point ranges.
  void ApplyBox();
  void PutRanges();
  void SaveBState();
  void RestoreBState();
  void Enable(int32_t item, bool on);
  void TakeState(const State& state);
  void FromColourRegion(bool margins);
  // Entering a scan mode with colour while zoomed: the colour region (the
  // one the zoom was taken from, else the current one) is made to lie in
  // the box and sent as the zoomed picture shows it.
  void FitColourRegion();
  // The B and the colour box's steering made one for a change of scan mode
  // while zoomed (or zooming) over the box.
  void MatchSteering(int32_t from, int32_t to);
  // The colour region made to lie in the box: 83 % of the box's width and
  // height where the box is narrower or shorter than the region (at least
  // fewestLines wide and a tenth of the box's points high), else moved to
  // the box's centre where it does not lie inside it; both centred. Points
  // stay in the unzoomed picture's.
  static Box FitInto(const Box& region, const Box& box, int32_t fewestLines);
  void StopTimer();

  float m_factor = 1.0f;
  float m_startDepth = 0.0f;
  Box m_box;
  Box m_appliedBox;
  int32_t m_depthLevel = -1;
  uint8_t m_sameWidth = 0;
  int32_t m_scanMode = 0;
  int32_t m_density = -1;
  Box m_colourBox;
  uint8_t m_colourBoxValid = 0;
  SavedB m_saved;
  // The line range the box stays within while on: the one shown when the
  // zoom went on.
  int32_t m_shownFirst = 0, m_shownLast = 0;
  // The zoom's view and ranges are in force.
  uint8_t m_applied = 0;
  UScanZoomAlarmee m_timer{*this};
  uint8_t m_timerRunning = 0;
};
