#pragma once
// The colour-flow values beside a colour image (gain, frequency, wall
// filter, processing preset, velocity scale; the colour kind in the
// caption), the same five beside a colour M trace (the pulse rate as its
// scale), and the zoom area of a B image, which shows the zoom factor and
// the tissue-equalisation mark and stands in the column only while it has
// one of them.
#include <cstdint>
#include <string>

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HParaAreaSpecs.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HBCImgQueryProxy;
class HMImgQueryProxy;

enum HColorParaChange : int32_t {
  CPARA_CHANGE_SCALE = 1922,
  CPARA_CHANGE_GAIN = COLOUR_GAIN_MAIL_SHOWN,
  CPARA_CHANGE_WALL_FILTER = COLOUR_WALL_FILTER_MAIL_SHOWN,
  CPARA_CHANGE_FREQUENCY = COLOUR_FREQUENCY_MAIL_SHOWN,
  CPARA_CHANGE_IP = COLOUR_IP_MAIL_SHOWN,
  // The image's colour set (its back end's colour mode): the caption here
  // and the B area's colour box both follow it.
  CPARA_CHANGE_IMAGE_SET = 2312,
};

// The colour M trace's changes: the front end's two words behind its pulse
// rate (its colour kind is MARK_CHANGE_COLOR_M_KIND).
enum HCMParaChange : int32_t {
  CMPARA_CHANGE_PRF_WORD = 2014,
  CMPARA_CHANGE_PRF_DIVISOR = 2015,
};

enum HZoomParaChange : int32_t {
  ZPARA_CHANGE_ZOOM_VALUE = HBeGeomTransPara::kZoomValueChange,
  ZPARA_CHANGE_ZOOM = HBeGeomTransPara::kZoomRowChange,
};

// Told to the parent when the zoom area comes (data 1) or goes (data 0).
constexpr int32_t PARA_NOTIFY_FOOTER = 4086;

// The five colour rows, each stepping its function while the image is live.
class HColorRowsParaArea : public HParaArea {
 public:
  // Functions the rows stand for.
  static constexpr int32_t kGainFunction = 53283;
  static constexpr int32_t kFrequencyFunction = 53483;
  static constexpr int32_t kWallFilterFunction = 53263;
  static constexpr int32_t kIPFunction = 53262;
  static constexpr int32_t kScaleFunction = 53467;

  ~HColorRowsParaArea() override;
  HImageParameterItem* GetGainItem() const { return m_gain; }
  HImageParameterItem* GetFrequencyItem() const { return m_frequency; }
  HImageParameterItem* GetWallFilterItem() const { return m_wallFilter; }
  HImageParameterItem* GetIPItem() const { return m_ip; }
  HImageParameterItem* GetScaleItem() const { return m_scale; }

 protected:
  HColorRowsParaArea(HObject* parent, int32_t id, const HColorParaAreaSpec& spec, HDockGraphGroup* dock);
  // The rows the layout shows.
  void CreateRows();
  // Rows are adjusted only on a live image; freezing ends an adjustment.
  void SetRowsAdjustable(bool live);
  // What each kind reads its own way.
  virtual void UpdateRowsAdjustable() = 0;
  virtual void ShowWallFilter() = 0;
  virtual void ShowScale() = 0;
  // A null caption leaves the one shown.
  void ShowCaption(const char* caption);
  void ShowInt(HImageParameterItem* row, int32_t value);
  void ShowFloat(HImageParameterItem* row, float value);
  void ShowText(HImageParameterItem* row, const std::string& text);
  // The gain, frequency or processing row by its change, read alike from
  // either image's proxy; false for any other change.
  template <class Proxy>
  bool ShowSharedRow(const Proxy* proxy, int32_t change) {
    switch (change) {
      case CPARA_CHANGE_GAIN:
        if (proxy) ShowInt(m_gain, proxy->GetCGain());
        return true;
      case CPARA_CHANGE_FREQUENCY:
        if (proxy) ShowText(m_frequency, proxy->GetCProbeFrqText());
        return true;
      case CPARA_CHANGE_IP:
        if (proxy) ShowInt(m_ip, proxy->GetCIP());
        return true;
      default:
        return false;
    }
  }
  template <class Proxy>
  void ShowAllRows(const Proxy* proxy) {
    if (!proxy) return;
    ShowSharedRow(proxy, CPARA_CHANGE_GAIN);
    ShowSharedRow(proxy, CPARA_CHANGE_FREQUENCY);
    ShowWallFilter();
    ShowSharedRow(proxy, CPARA_CHANGE_IP);
    ShowScale();
  }
  // The changes both kinds take alike; false for the others.
  template <class Proxy>
  bool TakeSharedChange(const Proxy* proxy, int32_t change) {
    if (ShowSharedRow(proxy, change)) return true;
    switch (change) {
      case CPARA_CHANGE_WALL_FILTER:
        ShowWallFilter();
        return true;
      case HImgIds::kLiveChanged:
        UpdateRowsAdjustable();
        return true;
      default:
        return false;
    }
  }

  HImageParameterItem* m_gain = nullptr;
  HImageParameterItem* m_frequency = nullptr;
  HImageParameterItem* m_wallFilter = nullptr;
  HImageParameterItem* m_ip = nullptr;
  HImageParameterItem* m_scale = nullptr;
  HColorParaAreaSpec m_colorSpec;
};

class HColorParaArea : public HColorRowsParaArea {
 public:
  HColorParaArea(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, const HColorParaAreaSpec& spec,
                 HDockGraphGroup* dock);
  const char* GetClassName() const override { return "HColorParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;

  // The larger end of the velocity range; a value just under the next whole
  // number above 100 shows as .9, never rounded up. 0 without colour.
  float GetVelocityScale() const;
  // "[C]", "[P]", "[TVI]", "[TEI]" by the colour kind; others leave it.
  static const char* CaptionOf(int32_t colorMode);

 private:
  void UpdateRowsAdjustable() override;
  void ShowCaption();
  void ShowScale() override;
  void ShowWallFilter() override;

  const HBCImgQueryProxy* m_proxy;
};

// Beside a colour M trace: its colour values, the pulse rate in kHz as the
// scale and the wall filter in Hz from it.
class HCMParaArea : public HColorRowsParaArea {
 public:
  HCMParaArea(HObject* parent, int32_t id, const HMImgQueryProxy* proxy, const HColorParaAreaSpec& spec,
              HDockGraphGroup* dock);
  const char* GetClassName() const override { return "HCMParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  // "C", "P", "TVI", "TEI" by the colour kind; others leave it.
  static const char* CaptionOf(int32_t colorMode);

 private:
  void UpdateRowsAdjustable() override;
  void ShowCaption();
  void ShowScale() override;
  void ShowWallFilter() override;

  const HMImgQueryProxy* m_proxy;
};

class HZoomParaArea : public HParaArea {
 public:
  HZoomParaArea(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, const HZoomParaAreaSpec& spec,
                HDockGraphGroup* dock);
  ~HZoomParaArea() override;
  const char* GetClassName() const override { return "HZoomParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;

  HValueItem* GetZoomItem() const { return m_zoom; }
  HValueItem* GetTeqItem() const { return m_teq; }
  bool IsInColumn() const { return m_inColumn; }

 private:
  float ZoomValue() const;
  void UpdateSolvaneRow();
  void UpdateZoomRow();
  void UpdateVisibility();

  HValueItem* m_zoom = nullptr;
  HValueItem* m_teq = nullptr;
  HZoomParaAreaSpec m_zoomSpec;
  const HBCImgQueryProxy* m_proxy;
  HDockGraphGroup* m_dock;
  bool m_inColumn = false;
};
