#pragma once
// The layer of the measurement graphics (object 2139) and the processor that
// routes the image's mails to it (object 2140). The calipers and result views
// draw into the layer; until they exist it keeps the pad moves and confirms
// of the measurement touch panel so that they are not lost unseen.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HLayer.h"

constexpr int32_t IMG_TO_MEAS_PROCESSOR_ID = 2140;

enum HMeasLayerMail : int32_t {
  MEAS_LAYER_MAIL_PAD_MOVE = 26619,
  MEAS_LAYER_MAIL_PAD_MOVE_FINE = 26620,
  MEAS_LAYER_MAIL_PAD_CONFIRM = 26622,
  // Bit k for each image area of measurement kind k.
  MEAS_MAIL_VIEW_MASK = 26370,
  // Whether there is an image to measure in.
  MEAS_MAIL_CAN_MEASURE = 26422,
};

class HMeasLayer : public HLayer {
 public:
  HMeasLayer(HObject* parent, int32_t id) : HLayer(parent, id) {}
  const char* GetClassName() const override { return "HMeasLayer"; }
  void OnMail(HMessage& record) override;
  // The pad mails taken so far, {mail, data}.
  const std::vector<std::pair<int32_t, intptr_t>>& PadMails() const { return m_padMails; }

 private:
  std::vector<std::pair<int32_t, intptr_t>> m_padMails;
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
