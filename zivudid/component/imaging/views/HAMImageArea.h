#pragma once
// The area over the anatomical M image: one strip per shown sampling line,
// each with a small triangle under the newest sampled column.
#include <cstdint>

#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/views/HAMLineSet.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/framework/simulator/HBitPattern.h"


class HAMImageArea : public HImageArea {
 public:
  // The time-line strips' triangle, one per strip, strip-high.
  using HCurLineIndicator = H1DImageArea::HCurLineIndicator;

  HAMImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy);
  ~HAMImageArea() override;
  const char* GetClassName() const override { return "HAMImageArea"; }
  void OnMail(HMessage& record) override;
  void RefreshOverlay() override {}

  HCurLineIndicator* GetIndicator(int32_t line) const { return m_indicators[line]; }
  // Centres the indicator on the player's newest column, a sweep shorter
  // than the area drawn right-aligned.
  void PlaceIndicator(HCurLineIndicator* indicator, const HViewCinePlayer* player);

 private:
  void OnImageActiveChanged(const HMessage& record);
  void RebuildIndicators(bool onlyFrozen);
  void MoveIndicators(const HMessage& record);
  void DeleteIndicators();

  HCurLineIndicator* m_indicators[3] = {};
  const HAMImgQuery* m_proxy;
};
