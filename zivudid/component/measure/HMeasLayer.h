#pragma once
// The layer of the measurement graphics (object 2139) and the processor that
// routes the image's mails to it (object 2140). The calipers and result views
// draw into the layer; until they exist it keeps the pad moves and confirms
// of the measurement touch panel so that they are not lost unseen.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HMeasRuler.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/framework/simulator/HLayer.h"

constexpr int32_t IMG_TO_MEAS_PROCESSOR_ID = 2140;

enum HMeasLayerMail : int32_t {
  // From the measurement manager: measuring resumes with the menu, or
  // starts in the kind of the data.
  MEAS_MAIL_RESUMED = 3462,
  MEAS_MAIL_KIND = 3463,
  MEAS_LAYER_MAIL_PAD_MOVE = 26619,
  MEAS_LAYER_MAIL_PAD_MOVE_FINE = 26620,
  MEAS_LAYER_MAIL_PAD_CONFIRM = 26622,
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
  // To the result window, data a std::vector<HMeasResultGroup>*: with
  // parameter 0 it takes a copy of the groups shown, with 1 they are shown.
  MEAS_MAIL_RESULT_GROUPS = 26485,
  // The finished calipers of the group in the parameter take the colour in
  // the data.
  MEAS_MAIL_GROUP_COLOUR = 26691,
  // The exam's fetuses grew in number (to the manager: data the count; the
  // layer hands parameter 1 with the fetus number to the result view).
  MEAS_MAIL_FETUS_COUNT = 26439,
};

class HElement;
class HMeasLayer;
// Makes the layer's result view (object 2148) as its child; the application
// installs it, the view living in an area above the layer's.
using HMeasResultViewMaker = HObject* (*)(HMeasLayer* layer);
void SetMeasResultViewMaker(HMeasResultViewMaker maker);

class HMeasLayer : public HLayer {
 public:
  HMeasLayer(HObject* parent, int32_t id);
  ~HMeasLayer() override;
  const char* GetClassName() const override { return "HMeasLayer"; }
  void OnMail(HMessage& record) override;
  // The pad mails taken so far, {mail, data}.
  const std::vector<std::pair<int32_t, intptr_t>>& PadMails() const { return m_padMails; }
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
  // The ruler being drawn, and the finished ones that stay on the image.
  HRuler* GetCaliper() const { return m_caliper.get(); }
  const std::vector<std::unique_ptr<HRuler>>& GetFinishedRulers() const { return m_finished; }
  // Drops the finished rulers from the image.
  void ClearRulers();
  // The finished rulers measured for the result group take the colour;
  // answers how many did.
  int32_t ColourGroupRulers(int32_t group, uint32_t colour);

 private:
  intptr_t StartRuler(const HRulerRequest* request);
  bool SaveGraphics(HElement* dataSet);
  bool RestoreGraphics(HElement* dataSet);
  std::vector<std::pair<int32_t, intptr_t>> m_padMails;
  std::deque<float> m_script;
  std::unique_ptr<HScriptedRuler> m_ruler;
  int32_t m_lastMethod = -1;
  HObject* m_resultView = nullptr;  // a child
  class Keeper;
  std::unique_ptr<HRulerView> m_view;
  std::unique_ptr<HRulerView> m_spectrumView;
  std::unique_ptr<HRulerView> m_mView;
  std::unique_ptr<Keeper> m_keeper;
  std::unique_ptr<HRuler> m_caliper;
  std::vector<std::unique_ptr<HRuler>> m_finished;
};

class HImg2MeasLayerMsgProcessor : public HObject {
 public:
  HImg2MeasLayerMsgProcessor(HObject* parent, int32_t id, HMeasLayer* subject)
      : HObject(parent, id), m_subject(subject) {}
  const char* GetClassName() const override { return "HImg2MeasLayerMsgProcessor"; }
  HMeasLayer* GetSubject() const { return m_subject; }

 private:
  HMeasLayer* m_subject;  // the parent; not owned
};
