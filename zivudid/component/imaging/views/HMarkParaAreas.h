#pragma once
// The small value panels beside the B image while a Zivudid mark shows: the
// PW gate's depth and size, the CW gate's depth, in millimetres. They follow
// the gate parameters as they change.
#include <cstdint>

#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/imaging/views/HParaAreaSpecs.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

// Gate changes of the mark images.
constexpr int32_t MARK_CHANGE_LINE_POS = 1916;
constexpr int32_t MARK_CHANGE_PW_GATE_POS = CURSOR_PW_GATE_POS_CHANGED;
constexpr int32_t MARK_CHANGE_PW_GATE_SIZE = CURSOR_PW_GATE_SIZE_CHANGED;
constexpr int32_t MARK_CHANGE_PW_HPRF_GATES = 1961;
constexpr int32_t MARK_CHANGE_CW_GATE_POS = CURSOR_CW_GATE_POS_CHANGED;
// The catalogue function of the sample-volume size.
constexpr int32_t FUNC_PW_SAMPLE_VOLUME = 53482;
// Asked of the current B image with parameter 9: its Zivudid kind.
constexpr int32_t IMG_QUERY_ZIVUDID_KIND = 25046;

class HPwMarkParaArea : public HParaArea {
 public:
  HPwMarkParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy, const HPwMarkParaAreaSpec& desc,
                  HDockGraphGroup* dock);
  ~HPwMarkParaArea() override;
  const char* GetClassName() const override { return "HPwMarkParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  // "[PW]" for a spectral image, "TVD" for a tissue-velocity one.
  void RefreshTitle();

  HValueItem* GetDepthItem() const { return m_depth; }
  HImageParameterItem* GetSizeItem() const { return m_size; }

 private:
  void ShowDepth();
  void ShowSize();

  HValueItem* m_depth = nullptr;
  HImageParameterItem* m_size = nullptr;
  HPwMarkParaAreaSpec m_desc;
  const HMarkImgQuery* m_proxy;
};

class HCwMarkParaArea : public HParaArea {
 public:
  HCwMarkParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy, const HCwMarkParaAreaSpec& desc,
                  HDockGraphGroup* dock);
  ~HCwMarkParaArea() override;
  const char* GetClassName() const override { return "HCwMarkParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;

  HValueItem* GetDepthItem() const { return m_depth; }

 private:
  void ShowDepth();

  HValueItem* m_depth = nullptr;
  HCwMarkParaAreaSpec m_desc;
  const HMarkImgQuery* m_proxy;
};

// Asked of the current mark control (data: HMarkParaAreaRequest*): a new
// parameter area of the current mark under the request's parent, or none.
constexpr int32_t MARK_CREATE_PARA_AREA = 25051;

struct HMarkParaAreaRequest {
  HObject* parent = nullptr;
  int32_t pwImageId = 0, cwImageId = 0;
};

// The area a mark control of that kind makes for a request: the PW gate's
// or the CW gate's, each over its mark image; the M mark makes none.
HParaArea* CreateMarkParaArea(int32_t kind, const HMarkParaAreaRequest& request);

// Asked of the current mark control (data: the B image's id): whether the
// mark shows on that image.
constexpr int32_t MARK_QUERY_SHOW_LINE = 25049;

// What a B image shows of the current mark (its line, its parameter area):
// the mark control says whether the mark shows on the image and makes the
// object; the showing holds it, drops it and has it made anew.
class HMarkShowing : public HObject {
 public:
  HMarkShowing(HObject* parent, int32_t id, int32_t bImageId) : HObject(parent, id), m_bImageId(bImageId) {}
  // Drops the shown object and, while the mark shows on the image, shows
  // the one the mark control makes.
  virtual void Refresh() {
    Destroy();
    if (IsShownOn()) Create();
  }

 protected:
  bool IsShownOn() { return SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_SHOW_LINE, 0, m_bImageId) != 0; }
  virtual void Create() = 0;
  virtual void Destroy() = 0;

 private:
  int32_t m_bImageId;
};

// The current mark's parameter area beside a B image, and the Doppler angle
// row that goes with it; the showing owns the area, the view the row.
class HMarkParaAreaShowing : public HMarkShowing {
 public:
  HMarkParaAreaShowing(HObject* parent, int32_t id, int32_t bImageId, int32_t pwImageId, int32_t cwImageId,
                       HDockGraphGroup* dock, HImageParameterItem* angleItem);
  ~HMarkParaAreaShowing() override;
  const char* GetClassName() const override { return "HMarkParaAreaShowing"; }
  // 2264 (the angle) shows the angle; the rest goes to the area.
  void OnMail(HMessage& record) override;
  // The angle row shows only with an area.
  void Refresh() override {
    HMarkShowing::Refresh();
    UpdateAngleItem();
  }
  HParaArea* GetArea() const { return m_area; }

 protected:
  void Create() override;
  void Destroy() override;

 private:
  void UpdateAngleItem();

  HMarkParaAreaRequest m_request;
  HDockGraphGroup* m_dock;
  HImageParameterItem* m_angle;
  HParaArea* m_area = nullptr;
};
