#pragma once
// The small value panels beside the B image while a Zivudid mark shows: the
// PW gate's depth and size, the CW gate's depth, in millimetres. They follow
// the gate parameters as they change.
#include <cstdint>

#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/imaging/views/HParaAreaSpecs.h"

// Gate changes of the mark images.
constexpr int32_t MARK_CHANGE_LINE_POS = 1916;
constexpr int32_t MARK_CHANGE_PW_GATE_POS = 1917;
constexpr int32_t MARK_CHANGE_PW_GATE_SIZE = 1918;
constexpr int32_t MARK_CHANGE_PW_HPRF_GATES = 1961;
constexpr int32_t MARK_CHANGE_CW_GATE_POS = 1984;
constexpr int32_t MARK_CHANGE_ANGLE = 2264;
constexpr int32_t IMG_CHANGE_LIVE = 2387;
// The catalogue function of the sample-volume size.
constexpr int32_t FUNC_PW_SAMPLE_VOLUME = 53482;
// Asked of the current B image with parameter 9: its Zivudid kind.
constexpr int32_t IMG_QUERY_ZIVUDID_KIND = 25046;

class HPwMarkParaArea : public HParaArea {
 public:
  HPwMarkParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy, const HPwMarkParaAreaSpec& spec,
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
  HCwMarkParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy, const HCwMarkParaAreaSpec& spec,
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
