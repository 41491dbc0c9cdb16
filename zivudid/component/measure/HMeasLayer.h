#pragma once
// The layer of the measurement graphics (object 2139) and the processor that
// routes the image's mails to it (object 2140). The calipers and result views
// draw into the layer. Over each image area the image side describes the
// layer keeps a measurement view, and a joint view over the two halves of a
// matching dual layout; the pad's moves go to the view that last took a
// touch.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "src/kernel/HStateMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HMeasRuler.h"
#include "zivudid/component/measure/HMeasView.h"
#include "zivudid/component/measure/HPWAutoCalcEngine.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/framework/simulator/HLayer.h"

constexpr int32_t IMG_TO_MEAS_PROCESSOR_ID = 2140;

// Parameters of MEAS_MAIL_RESULT_GROUPS.
constexpr uint16_t kTakeResultGroups = 0, kTakeAssignedResults = 1, kShowResultGroups = 2;

enum HMeasLayerMail : int32_t {
  // From the measurement manager: measuring resumes with the menu, or
  // starts in the kind of the data.
  MEAS_MAIL_RESUMED = 3462,
  MEAS_MAIL_KIND = 3463,
  MEAS_LAYER_MAIL_PAD_MOVE = 26619,
  MEAS_LAYER_MAIL_PAD_CONFIRM = 26622,
  // The next ruler request chooses its view afresh (data non-zero).
  MEAS_MAIL_LAYER_ALLOW_RULER = 26369,
  // Whether a view of the method's kind is on the screen (data: method).
  MEAS_LAYER_MAIL_VIEW_TAKES_METHOD = 26392,
  // The view that would take the method in the data comes to the top and,
  // while no ruler is being drawn, the cursor to its middle.
  MEAS_MAIL_RULER_METHOD = 26381,
  // A finished ruler drawn again from the record in the data (result: the
  // ruler, null when none), and the record filled from the ruler of its
  // measurement (its area -1 when the joint view holds it).
  MEAS_LAYER_MAIL_RESTORE_RULER = 26396,
  MEAS_LAYER_MAIL_DESCRIBE_RULER = 26397,
  // The views are made afresh over the areas shown, measuring or not.
  MEAS_MAIL_LAYER_RESTART = 26418,
  // The view at the point the data points to (int16 x, y).
  MEAS_LAYER_MAIL_VIEW_AT = 26479,
  // Rulers stay as results; no view starts another.
  MEAS_MAIL_LAYER_SUSPEND = 26585,
  // To the manager: the area the layout changed is grey (data 0) or colour
  // (data 2) B now; the grey area dropped the ruler being drawn (param 1).
  MEAS_MAIL_REFRESH_MENU = 26371,
  MEAS_MAIL_END_CONTROLLER = 26413,
  // Whether a finished ruler of the measurement in the data stands.
  MEAS_LAYER_MAIL_HAS_FINISHED_RULER = 26405,
  // The rulers of a measurement take a colour: data int32 words, word 0 the
  // measurement, word 4 the colour.
  MEAS_LAYER_MAIL_RULER_COLOUR = 26406,
  // The ruler that takes the input now; null when none.
  MEAS_LAYER_MAIL_ACTIVE_RULER = 26475,
  // 1 once the result view exists.
  MEAS_LAYER_MAIL_HAS_RESULT_VIEW = 26486,
  // Bit k for each image area of measurement kind k.
  MEAS_MAIL_VIEW_MASK = 26370,
  // Whether there is an image to measure in.
  MEAS_MAIL_CAN_MEASURE = 26422,
  // A ruler for the request in the data (method 0: none); result non-zero
  // when the request is taken.
  MEAS_MAIL_START_RULER = 26583,
  // Ends the ruler of the key in the data.
  MEAS_MAIL_END_RULER = 26584,
  // The user confirms the step being drawn.
  MEAS_MAIL_RULER_CONFIRM = 26393,
  // Data a std::vector<HMeasResultGroup>* to the result window: with
  // kTakeResultGroups it takes a copy of the groups shown, with
  // kShowResultGroups they are shown. Data a
  // std::vector<HMeasGraphResultGroup>* to the charts: with
  // kTakeAssignedResults they add what they show.
  MEAS_MAIL_RESULT_GROUPS = 26485,
  // To the measurement runtime (the manager, object 2141): the kind of the
  // study state measured in (0 the common one, 1 and 2 the charts').
  MEAS_MAIL_STUDY_STATE_TYPE = 26482,
  // To the measurement runtime: the measurements start over (the layer's
  // views refreshed, every controller dropped, the result window emptied)
  // in the study state whose kind is the data.
  MEAS_MAIL_RESTART_FROM_LAYER = 26483,
  // To the measurement runtime: one measurement of a saved still comes back
  // (data an HFrmControllerRecord; its rulers the layer restored already).
  MEAS_MAIL_FRAME_MEASUREMENTS = 26484,
  // To the measurement runtime: each measurement with rulers the layer
  // holds, as a record (data a std::vector<HFrmControllerRecord>*, its key
  // the controller's), its rulers described by the layer (26397).
  MEAS_MAIL_DESCRIBE_MEASUREMENTS = 26493,
  // The finished calipers of the group in the parameter take the colour in
  // the data.
  MEAS_MAIL_GROUP_COLOUR = 26691,
  // The exam's fetuses grew in number (to the manager: data the count; the
  // layer hands parameter 1 with the fetus number to the result view).
  MEAS_MAIL_FETUS_COUNT = 26439,
  // The values the result window shows are computed again (calculations
  // from the exam, the entered right atrial pressure); the manager passes
  // it to the layer, the layer to the result view.
  MEAS_MAIL_LAYER_FORWARD = 26581,
  // Values that stand elsewhere now (measured again, typed into a report):
  // data a vector of their records; the layer hands it to the result view,
  // the view to its window.
  MEAS_MAIL_APPLY_RESULTS = 26424,
  // Measuring has ended (published by the manager).
  MEAS_LAYER_MAIL_OFF = 3435,
  // Published with the key of a ruler the user took back.
  MEAS_MAIL_RULER_DELETED = 3424,
  // The image's Clear key while measuring (the record of mail 1282 passed
  // on): the newest finished measurement goes with its results. Non-zero
  // when the layer took the key.
  MEAS_LAYER_MAIL_RIGHT_BUTTON = 26474,
  // The state of the ruler of the key in the data: 0 it exists and has not
  // started, 1 it is being drawn, 2 finished, 3 no such ruler.
  MEAS_MAIL_RULER_STATE = 26591,
  // The ruler being drawn takes the label text in the data.
  MEAS_MAIL_REFRESH_RULER = 26383,
  // Drops every ruler, finished or not.
  MEAS_MAIL_LAYER_DROP_RULERS = 26500,
  // The measurement presets were reset: passed on to the result window.
  MEAS_MAIL_LAYER_CLEAR = 26400,
  // The measurements started over (or a still's did not come back): the
  // result window's values go.
  MEAS_MAIL_LAYER_RESTARTED = 26481,
  // To the measurement manager: the values the measurement of the number in
  // the data wrote into the exam are taken back.
  MEAS_MAIL_UNDO_RESULTS = 26692,
  // A controller's result group (data): shown, or removed with valid 0.
  MEAS_MAIL_RESULTS = 3460,
  // Whether the image measured on stands still (the joint view's while it
  // is in use, else the first view's); non-zero lets the methods that read
  // the frozen picture run. Unanswered (0) without views.
  MEAS_MAIL_FROZEN = 26592,
};

class HElement;
class HMeasLayer;
class HMouseResApplicant;
// The measurement runtime takes back what the ruler measured: the exam
// forgets its values and the result windows its group.
void UndoRulerResults(HObject& from, const HRuler& ruler);
// Makes the layer's result view (object 2148) as its child; the application
// installs it, the view living in an area above the layer's.
using HMeasResultViewMaker = HObject* (*)(HMeasLayer* layer);
void SetMeasResultViewMaker(HMeasResultViewMaker maker);
// Lays the result view's window out for a new image layout.
using HMeasResultLayoutReset = void (*)(HObject* resultView);
void SetMeasResultLayoutReset(HMeasResultLayoutReset reset);

class HMeasLayer : public HLayer {
 public:
  HMeasLayer(HObject* parent, int32_t id);
  ~HMeasLayer() override;
  const char* GetClassName() const override { return "HMeasLayer"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // Lengths the scripted ruler gives its steps, in order.
  void ScriptLengths(const std::vector<float>& lengths) { m_script.insert(m_script.end(), lengths.begin(), lengths.end()); }
  const HScriptedRuler* GetRuler() const { return m_ruler.get(); }
  // The method of the last ruler request, empty ones included; -1 before any.
  int32_t GetLastRequestedMethod() const { return m_lastMethod; }
  // The result view, made once when measuring first starts and kept.
  HObject* EnsureResultView();
  HObject* GetResultView() const { return m_resultView; }
  // The view the calipers measure on; the layer owns it.
  void SetRulerView(HRulerView* view);
  // The view of the spectrum the calipers measure on while a spectral
  // display is on the screen; the layer owns it.
  void SetSpectrumRulerView(HRulerView* view);
  // The view of the M strip, for the rulers of an M display.
  void SetMRulerView(HRulerView* view);
  // A new ruler of the request's method on the view; null when the method
  // has none. The caller owns it.
  static HRuler* CreateRuler(HObject* parent, HRulerView* view, const HRulerRequest& request);
  // The ruler being drawn (a view's when the layer has views), and the
  // finished ones that stay on the image, the layer's own first, then the
  // views', oldest first.
  HRuler* GetCaliper() const { return ActiveRuler(); }
  std::vector<HRuler*> GetFinishedRulers() const;
  // Drops the finished rulers from the image, the views' too.
  void ClearRulers();
  // The images are about to change: every ruler goes, and the one being
  // drawn is announced (MEAS_MAIL_RULER_REMOVED).
  void ClearAllRulers();
  // What the joint view and the views over the area hold goes; a ruler
  // being drawn on them is announced.
  void ClearAreaRulers(int32_t areaId);
  // The finished rulers measured for the result group take the colour;
  // answers how many did.
  int32_t ColourGroupRulers(int32_t group, uint32_t colour);
  // The newest finished measurement leaves the image, the result windows
  // and the exam; false when there is none.
  bool UndoLastResult();
  // Whether measuring is on (between the manager's start and its end).
  bool IsMeasuring() const { return m_measuring; }
  // 0 not measuring, 1 measuring, 2 results only.
  int32_t GetMeasState() const { return m_state; }
  // Measuring starts (the views over the areas take the mouse), ends, or
  // only shows its results.
  void EnterMeasureWithMenu(bool withMenu);
  void ExitMeasure();
  void ShowResultsOnly();
  // The image's Clear key; true when it took back a measurement.
  bool OnRightButtonKey();
  // The view that would take the method comes to the top; while no ruler
  // is being drawn the cursor goes to the middle of the view of that kind
  // (the joint view's, for a method the joint image takes). False when no
  // view would take it.
  bool FocusViewForRequest(int32_t methodCode);
  // The cursor to the request's point, or to the view's middle when the
  // pointer is not over it yet (or the view is chosen afresh); the view
  // then counts the pointer as inside.
  struct ViewRequest;
  void CenterCursorInView(HMeasView* view, const ViewRequest* request);
  // A finished ruler from its record, in the view of its area (the joint
  // view's for area -1); null without a record or such a view.
  HRuler* RestoreRuler(const HMeasRulerRecord* record);
  // Fills the record from the views' ruler of its measurement; false when
  // none holds it.
  bool DescribeRuler(HMeasRulerRecord* record);
  // A finished ruler on the joint view that lies within one half goes to
  // that half's view; true when it moved.
  bool MoveRulerToView(HRuler* ruler);
  // The Update key while measuring: the ruler being drawn switches what it
  // moves, as the [Change] key does. True when a ruler took it.
  bool OnAdvanceKey(HMessage& record);
  // The answer to MEAS_MAIL_FROZEN; false (unanswered) without a view.
  bool AnswerFrozen(intptr_t& result) const;

  // --- the views over the image areas ---
  // The areas the image side shows now; false without the image interface
  // or a description of the areas.
  bool RefreshViews(bool forced);
  // Each area keeps a view that fits it, else gets a new one (only while
  // measuring, or forced); true when a view was made.
  bool SyncViews(const HMeasAreaList& list, bool forced);
  HMeasView* CreateView(const HMeasAreaDesc& entry);
  static void ApplyAreaSettings(HMeasView& view, const HMeasAreaDesc& entry) { view.ApplyArea(entry); }
  void UpdateJointView(const HMeasAreaList& list);
  // Two side-by-side grey B halves of one geometry, joint measuring allowed.
  bool IsJointLayout(const HMeasAreaList& list) const;
  void CreateJointView();
  void UpdateLiveFlags(const HMeasAreaList& list);
  void SwitchColourKind(HMeasView& view, const HMeasAreaDesc& entry);
  // What the image-to-layer processor calls on the imaging notices.
  void OnAreasReplaced(const HMeasAreaList& list);
  void OnLayoutChanged(const HMeasAreaList& list, int32_t changedArea);
  void OnImagesUnfrozen(const int32_t* ids, int32_t count);
  void OnCurrentImageChanged(const HMeasAreaList& list);
  void OnVolumeChanged(const HMeasAreaList& list);
  void ResetResultLayout();
  // The union of the views' rectangles.
  HRect GetViewsBounds() const;
  HMeasView* ViewAt(int16_t x, int16_t y) const;
  // A ruler request as the layer chooses its view by it.
  struct ViewRequest {
    int32_t methodCode = 0;
    bool pointGiven = false;
    int16_t x = 0, y = 0;
    bool joint = false;
  };
  HMeasView* ChooseView(const ViewRequest& request, bool anyMethod);
  // The view a request goes to while no pointer is over a view; null when a
  // pointer is, or no view takes the method.
  HMeasView* TrackballView(int32_t methodCode) const;
  bool CanViewMeasure(int32_t methodCode) const;
  // Bit k for each area view of kind k.
  uint32_t ViewKindMask() const;
  HMeasView* GetView(int32_t slot) const { return slot >= 0 && slot < kViewSlots ? m_views[slot] : nullptr; }
  HBMeasView* GetJointView() const { return m_joint; }
  bool IsJointViewActive() const { return m_jointActive; }
  HMeasView* GetTouchOwner() const { return m_touchOwner; }
  bool HasAnyView() const;
  bool HasFinishedRuler(int32_t key) const;
  // Every view's ruler being drawn stops (the joint view's first).
  void StopCurrentRulers();
  // With the joint view only its ruler goes, else every view's.
  void DiscardCurrentRulers();
  // The joint view's ruler and the first area view's take the trackball
  // again; false when no view has a ruler being drawn.
  bool ResumeCurrentRuler();
  // Whether a view has a ruler being drawn (the joint view alone decides
  // when there is one).
  bool ViewHasCurrentRuler() const;
  HRuler* ActiveRuler() const;
  static constexpr int32_t kViewSlots = 4;

 private:
  intptr_t StartRuler(const HRulerRequest* request);
  intptr_t StartRulerInView(const HRulerRequest& request);
  int32_t RulerState(int32_t key) const;
  bool SaveGraphics(HElement* dataSet);
  bool RestoreGraphics(HElement* dataSet);
  int32_t SlotOfArea(int32_t areaId) const;
  // Where the cursor goes for a view: the joint view's half being worked on
  // (the first area view marked current), else the view itself.
  HMeasView* CursorTarget(HMeasView* view) const;
  void DeleteView(int32_t slot);
  void DeleteJointView();
  void ForEachView(const std::function<void(HMeasView&)>& f) const;
  bool IsOwnView(const HObject* object) const;
  // The installed picture geometry a view of the kind measures with.
  HRulerView* ImageSourceOf(int32_t kind) const;
  // Deletes the finished rulers, the layer's and the views', that match.
  void DropFinishedRulers(const std::function<bool(const HRuler&)>& which);
  HMeasView* m_views[kViewSlots] = {};
  HGraphGroup* m_viewGroup = nullptr;  // a child
  HBMeasView* m_joint = nullptr;       // a child of the view group
  bool m_jointActive = false;
  int32_t m_state = 0;
  bool m_reselect = false;
  HMeasView* m_touchOwner = nullptr;
  std::deque<float> m_script;
  std::unique_ptr<HScriptedRuler> m_ruler;
  int32_t m_lastMethod = -1;
  HObject* m_resultView = nullptr;  // a child
  bool m_measuring = false;
  class Keeper;
  std::unique_ptr<HRulerView> m_view;
  std::unique_ptr<HRulerView> m_spectrumView;
  std::unique_ptr<HRulerView> m_mView;
  std::unique_ptr<Keeper> m_keeper;
  std::unique_ptr<HRuler> m_caliper;
  std::vector<std::unique_ptr<HRuler>> m_finished;
  // The cursor the layer moves into a view; it holds no claim of its own.
  std::unique_ptr<HMouseResApplicant> m_mouse;
};

// The image's Clear key (1282) and its Update key (1314) reach the layer
// while it measures; from the start of each measurement on this processor
// hears them before every other subscriber, so a measurement taken back is
// not also taken as a comment's or a body mark's, and the ends a ruler
// switches do not also switch the image's active side.
class HImg2MeasLayerMsgProcessor : public HObject {
 public:
  static constexpr int32_t kClearMail = CLEAR_MAIL_NEWEST;
  HImg2MeasLayerMsgProcessor(HObject* parent, int32_t id, HMeasLayer* subject);
  ~HImg2MeasLayerMsgProcessor() override;
  const char* GetClassName() const override { return "HImg2MeasLayerMsgProcessor"; }
  void OnMail(HMessage& record) override;
  HMeasLayer* GetSubject() const { return m_subject; }
  HPWAutoCalcEngine& GetEngine() { return m_engine; }

 private:
  // The image side tells no change of its automatic calculation's switch:
  // the engine takes it with every image notice.
  void SyncAutoSwitch();
  // A running screen has no views to measure on; the automatic calculation
  // takes its spectrum all the same, and lets it go when the screen shows
  // none.
  void FollowRunningSpectrum(HMeasImgInterface& image);
  HMeasLayer* m_subject;  // the parent; not owned
  HPWAutoCalcEngine m_engine;
};
