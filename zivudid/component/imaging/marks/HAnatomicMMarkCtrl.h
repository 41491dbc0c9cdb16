#pragma once
// The controller of the anatomical M lines (object 3891): while an
// anatomical M display is shown it holds a copy of the current anatomical M
// image's lines, places them on the B image the first time, moves the
// edited line with the trackball (its centre follows, the line keeps its
// angle and runs from edge to edge of the scan) and turns it with the knob
// (a degree a step, about its centre), and hands each edited set
// back to the image and reports it to the views. Each line is switched on
// and off by its own parameter (2366 to 2368); the one switched on last is
// edited, and each line on has its own trackball claim and cursor-bar
// button, so that the trackball's key hands the editing to the next line on.
// "Display" (2369) samples all the lines on, or the edited one alone.
// Application thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"

class HMouseResApplicant;
class HMultiEncoderResApplicant;

class HAnatomicMMarkCtrl : public HObject, public HChangeObserver {
 public:
  static constexpr int32_t kObjectId = AM_MARK_CONTROL_ID;
  // The image and the trace take an edit this long after its last step; the
  // drawn line follows each step at once.
  static constexpr uint32_t kSettleMicroseconds = 500000;
  // Change reports: the lines (the views read them from the image), and the
  // anatomical M switch's state in the operation field.
  static constexpr int32_t kLinesChange = 2364, kStateChange = 2365;
  explicit HAnatomicMMarkCtrl(HObject* parent);
  ~HAnatomicMMarkCtrl() override;
  const char* GetClassName() const override { return "HAnatomicMMarkCtrl"; }
  void OnMail(HMessage& record) override;
  // The pointer manager hands the trackball's mails to its holder here.
  intptr_t RouteMailA(HMessage& record) override {
    OnMail(record);
    return record.result;
  }
  // The trackball lost (A) and gained (B) by one of the lines' claims.
  void DelegateCallA(intptr_t other, intptr_t otherTag, intptr_t ownTag) override;
  void DelegateCallB(intptr_t other, intptr_t otherTag, intptr_t ownTag) override;
  // The knob's steps, while the edited line holds the trackball.
  void OnBroadcast(HMessage& record) override;
  // The end of a change batch in which the anatomical M image took a scan
  // moved under the lines: the B image's scan stands by then.
  void OnChange(const HChangeSet* changes) override;

  // The copy being edited, none outside anatomical M.
  const HAnatomicMMarkModelPack* GetLines() const { return m_set; }
  bool OwnsTrackball() const;
  // An edit waits to reach the image.
  bool IsSettling() const { return m_settle.IsActive(); }
  // Imaging starts over: the trackball and knob given back and the copy
  // dropped, the image's own lines left as they are.
  void Shutdown();

 private:
  class Applicant;
  // The edited line, still, reaches the image and the trace.
  class Settle : public HAsyncTimerForUISC {
   public:
    explicit Settle(HAnatomicMMarkCtrl& owner) : m_owner(owner) {}
    void OnTimer() override { m_owner.OnSettled(); }

   private:
    HAnatomicMMarkCtrl& m_owner;
  };
  void OnSettled();
  // A turn of the knob, or its equivalent mail: parameter 2 turns one
  // way, any other the other, by the mail's steps.
  void OnKnob(const HMessage& record);
  // The B image's scan as the lines are placed on it; false without one.
  bool LoadGeometry();
  HAnatomicMMarkModelPack* QueryImageSet();
  void EnterLines();
  void LeaveLines();
  void PlaceDefaultLines(HAnatomicMMarkModelPack& set);
  void PushLines(int32_t kind, int32_t index);
  void PublishLines();
  void ReportAMState();
  void Acquire();
  void ApplyKnob();
  void Release();
  void MoveBy(int32_t dx, int32_t dy);
  void RotateBy(int32_t degrees);
  // True when the solo value or any line's inclusion changed.
  bool SetSolo(uint8_t value);
  void OnHolderChange();
  // A line on or off; the last line on stays on (false).
  bool SwitchLine(int32_t index, bool on);
  // The chord of the scan through the centre at the angle (degrees from
  // the x axis) becomes the model; false when there is none.
  bool PlaceLine(HAnatomicMMarkModel& model, MarkPoint centre, double angleDeg);
  bool InsideScan(double x, double y);
  bool WellInsideScan(double x, double y);
  void FitLines();
  static bool IsScanMail(int32_t mailId);
  // The B image's scan moved: both sets are marked for fitting.
  void MarkStale();
  void Resync();
  void FitLine(HAnatomicMMarkModel& model);

  HAnatomicMMarkModelPack* m_set = nullptr;
  // One trackball claim per line on, none for a line off.
  std::array<std::unique_ptr<Applicant>, HAnatomicMMarkModelPack::kLines> m_claims;
  HTrackballKeys m_keys;
  // Claims being made or given up: what the manager reports meanwhile
  // changes no line.
  bool m_busy = false;
  std::unique_ptr<HMultiEncoderResApplicant> m_knob;
  bool m_adjusting = false;
  // The lines wait for the batch's end to follow the scan.
  bool m_resyncPending = false;
  HScanGeometry m_geometry;
  HCoordiConvert m_convert{&m_geometry};
  Settle m_settle{*this};
  // The lines as last reported to the views (change 2364).
  AnatomicMMarkInfo m_reported;
};
