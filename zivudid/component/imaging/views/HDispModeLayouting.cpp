#include "zivudid/component/imaging/views/HDispModeLayouting.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

int32_t Key(const std::string& name) { return ::Layout(name.c_str()); }

// The cine progress bar of a view at the two keys, sized by the shared keys.
void CineBarAt(HItemLayout& bar, const std::string& keyX, const std::string& keyY) {
  bar.Place(Key(keyX), Key(keyY), Key("CineBarWidth"), Key("CineBarHeight"));
}
void CineBarAt(HItemLayout& bar, const std::string& stem) { CineBarAt(bar, stem + "_X", stem + "_Y"); }

void AngleAt(HValueItemLayout& item, const std::string& stem) {
  item.x = static_cast<int16_t>(Key(stem + "_X"));
  item.y = static_cast<int16_t>(Key(stem + "_Y"));
}

void UsualB(HBImageViewLayout& b) {
  b.lateralAxis.visible = false;
  b.depthAxis.visible = true;
  b.depthAxis.optionA = false;
}

void Marks(HBImageViewLayout& b, int32_t m, int32_t pw, int32_t cw) {
  b.markMImageId = m;
  b.markPwImageId = pw;
  b.markCwImageId = cw;
}

void SetSelectors(HBImageViewLayout& b, int32_t value) {
  b.bParams.selector = b.colorParams.selector = b.statusParams.selector = value;
}

std::string Numbered(const char* format, int32_t number) {
  char text[32];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

// The image number of a B image, when it has a face to ask.
bool BImageNumber(int32_t imageId, int32_t& number) {
  const HViewImgQuery* proxy = QueryViewImage(imageId, IMG_PROXY_BC);
  if (proxy) number = proxy->GetImageNumber();
  return proxy != nullptr;
}

// The key part of an M/B-style layout variant; none for another value.
const char* VariantKey(int32_t variant) {
  switch (variant) {
    case 0: return "LR";
    case 1: return "UD11";
    case 2: return "UD12";
    default: return nullptr;
  }
}

// The left picture of a side-by-side display carries its depth scale on its
// left edge, with the numbers just outside it: the shared legend place, a
// few pixels left of the picture, would cover them. The legend moves
// across, as a whole, to the two-B left bar's place just inside the
// picture; a layout file without that place keeps the shared one.
void BesideLeftEdgeScale(HColorBarLayout& bars) {
  const int32_t x = Key("BBLeftColorLevelBarStartX");
  if (x <= 0) return;
  const int32_t shift = x - bars.colorBar.x;
  for (HItemLayout* item :
       std::initializer_list<HItemLayout*>{&bars.colorBar, &bars.grayBar, &bars.topLabel, &bars.bottomLabel})
    item->x = static_cast<int16_t>(item->x + shift);
}

// The legend's bars sized for a picture `height` high where the shared place
// is made for one `fullHeight` high: the bars shrink in proportion and the
// lower label follows their end, so the legend stays beside its picture
// rather than running on below it. Sizes the layout file leaves out keep
// the legend as it is.
void ForPictureHeight(HColorBarLayout& bars, int32_t height, int32_t fullHeight) {
  if (height <= 0 || fullHeight <= 0 || height >= fullHeight) return;
  const int32_t barHeight = bars.colorBar.height * height / fullHeight;
  bars.colorBar.height = bars.grayBar.height = static_cast<uint16_t>(barHeight);
  bars.bottomLabel.y = static_cast<int16_t>(bars.colorBar.y + barHeight);
}

bool HasSomethingToShow(const HViewImgQuery* proxy) { return proxy && !proxy->IsCineEmpty(); }

// --------------------------------------------------------------- formats

class HSingleBLayouting : public HDispModeLayouting {
 public:
  // The bi-plane single view reads its slots in another order and titles
  // its block with the plane.
  HSingleBLayouting(const HDispFormatInfo& info, bool biPlane) : HDispModeLayouting(info), m_biPlane(biPlane) {}

 protected:
  void PrepareViewLayouts() override {
    const int32_t markSlot = m_biPlane ? 3 : 2;
    m_b.bParams.title.text = "[B]";
    Marks(m_b, Slot(markSlot), Slot(markSlot + 1), Slot(markSlot + 2));
    m_b.lateralAxis.visible = false;
    m_b.depthAxis.visible = true;
    CineBarAt(m_b.cineBar, "CineBarPos_SingleB");
    AngleAt(m_b.angleItem, "D_ANGLE_LABLE");
    SetColorBarGeometry(m_b.colorBar, 0);
    if (!m_biPlane) return;
    if (const HViewImgQuery* proxy = QueryViewImage(Slot(1), IMG_PROXY_BC)) {
      if (proxy->GetPlane() == 1) m_b.bParams.title.text = Translate("Transverse");
      if (proxy->GetPlane() == 0) m_b.bParams.title.text = Translate("Sagittal");
    }
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, VIEW_ID_SINGLE_B, m_b, Slot(1), dock, true);
    CreateImageView(layer, VIEW_ID_ECG, HEcgImageViewLayout{}, Slot(m_biPlane ? 2 : 5), dock, true);
  }

 private:
  bool m_biPlane;
  HBImageViewLayout m_b;
};

class HBBLayouting : public HDispModeLayouting {
 public:
  HBBLayouting(const HDispFormatInfo& info, bool biPlane) : HDispModeLayouting(info), m_biPlane(biPlane) {}

 protected:
  void PrepareViewLayouts() override {
    const HDispFormatInfo& info = GetInfo();
    const int32_t markSlot = m_biPlane ? 5 : 3;
    // Two-B records keep PW before CW in their slots; bi-plane ones the other way round.
    const int32_t m = Slot(markSlot), pw = Slot(m_biPlane ? 6 : 5), cw = Slot(m_biPlane ? 7 : 4);
    int32_t number = 0;
    if (m_biPlane) {
      m_left.bParams.title.text = Translate("BiPlane");
    } else if (BImageNumber(Slot(1), number)) {
      m_left.bParams.title.text = Numbered("[B%d]", number);
    }
    if (Slot(2) != 0 && BImageNumber(Slot(2), number))
      m_right.bParams.title.text = Numbered(m_biPlane ? "B%d" : "[B%d]", number);
    for (HBImageViewLayout* b : {&m_left, &m_right}) {
      Marks(*b, m, pw, cw);
      UsualB(*b);
      SetSelectors(*b, m_biPlane ? 0 : 1);
      AngleAt(b->angleItem, "D_ANGLE_LABLE");
    }
    m_left.depthAxis.placement = true;
    m_left.textItem.value = true;
    m_left.colorBarShown = !m_biPlane;
    CineBarAt(m_left.cineBar, "CineBarPos_DualB_Left");
    SetColorBarGeometry(m_left.colorBar, 0);
    m_right.depthAxis.placement = false;
    m_right.textItem.value = false;
    CineBarAt(m_right.cineBar, "CineBarPos_DualB_Right");
    if (info.leftActive != 0) {
      m_left.watchBothBImages = true;
    } else {
      SetColorBarGeometry(m_right.colorBar, 0);
      m_right.colorBarShown = !m_biPlane;
    }
    BesideLeftEdgeScale(m_left.colorBar);
    // Where the right picture has its legend, it shares the left one's place.
    if (info.leftActive == 0) BesideLeftEdgeScale(m_right.colorBar);
    if (info.activeParamsOnly != 0) {
      const bool leftSide = m_biPlane || info.leftActive != 0;
      m_left.showParamAreas = leftSide;
      m_right.showParamAreas = !leftSide;
    }
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    const int32_t ecgLeft = Slot(m_biPlane ? 3 : 6), ecgRight = Slot(m_biPlane ? 4 : 7);
    const HEcgImageViewLayout ecg;
    CreateImageView(layer, VIEW_ID_DUAL_B_LEFT, m_left, Slot(1), dock, m_left.showParamAreas);
    CreateImageView(layer, VIEW_ID_ECG_LEFT, ecg, ecgLeft, dock, m_left.showParamAreas);
    if (Slot(2) != 0) CreateImageView(layer, VIEW_ID_DUAL_B_RIGHT, m_right, Slot(2), dock, m_right.showParamAreas);
    if (ecgRight != 0) CreateImageView(layer, VIEW_ID_ECG_RIGHT, ecg, ecgRight, dock, m_right.showParamAreas);
  }

 protected:
  bool m_biPlane;
  HBImageViewLayout m_left;
  HBImageViewLayout m_right;
};

class H4BLayouting : public HDispModeLayouting {
 public:
  using HDispModeLayouting::HDispModeLayouting;

 protected:
  void PrepareViewLayouts() override {
    static const char* const kCineBars[kViews] = {"CineBarPos_QuadB_LT", "CineBarPos_QuadB_RT",
                                                  "CineBarPos_QuadB_LD", "CineBarPos_QuadB_RD"};
    for (int32_t i = 0; i < kViews; ++i) {
      HBImageViewLayout& b = m_b[i];
      b.bParams.title.text = Numbered("[B%d]", i + 1);
      Marks(b, Slot(5), Slot(7), Slot(6));
      UsualB(b);
      b.colorBarShown = true;
      SetSelectors(b, 1);
      AngleAt(b.angleItem, "D_ANGLE_LABLE");
      SetColorBarGeometry(b.colorBar, 0);
      CineBarAt(b.cineBar, kCineBars[i]);
    }
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    for (int32_t i = 0; i < kViews; ++i) {
      CreateImageView(layer, VIEW_ID_QUAD_B_FIRST + i, m_b[i], Slot(1 + i), dock, true);
      CreateImageView(layer, VIEW_ID_ECG_LEFT + i, HEcgImageViewLayout{}, Slot(8 + i), dock, true);
    }
  }

 private:
  static constexpr int32_t kViews = 4;
  HBImageViewLayout m_b[kViews];
};

// One M/B pair of the M/B and the dual M/B formats.
struct HMBPair {
  HBImageViewLayout b;
  HMImageViewLayout m;

  // The single M/B format: variants 0 to 2.
  void Prepare(int32_t variant, int32_t markM, int32_t markPw, int32_t markCw) {
    const char* key = VariantKey(variant);
    if (!key) return;
    const std::string stem = std::string("CineBarPos_1D2D_") + key;
    Marks(b, markM, markPw, markCw);
    b.bParams.title.text = "[B]";
    m.mGainParams.title.text = "[M]";
    UsualB(b);
    if (variant == 0) b.depthAxis.rightOffset = -18;
    b.colorBar.colorBar.visible = false;
    CineBarAt(b.cineBar, stem + "_2D");
    SetColorBarGeometry(b.colorBar, 0);
    CineBarAt(m.cineBar, stem + "_1D");
    PrepareM(variant);
  }

  // A pair of the dual format: only the stacked variants 1 and 2.
  void PrepareDual(int32_t variant, const char* side, int32_t markM, int32_t markPw, int32_t markCw) {
    if (variant != 1 && variant != 2) return;
    const std::string stem = std::string("CineBarPos_Dual_1D2D_") + VariantKey(variant);
    Marks(b, markM, markPw, markCw);
    UsualB(b);
    // No Zivudid line in an M/B pair: the B view has no angle to show (its
    // layout gives it no place either).
    b.angleItem.visible = false;
    SetSelectors(b, 1);
    b.colorBar.colorBar.visible = false;
    b.bParams.title.text = "B";
    b.colorBarShown = true;
    SetColorBarGeometry(b.colorBar, 0);
    CineBarAt(b.cineBar, stem + "_2D_X_" + side, stem + "_2D_Y_" + side);
    m.mGainParams.title.text = "[M]";
    m.mParams.selector = 1;
    m.mGainParams.selector = true;
    m.colorParams.selector = 1;
    m.colorBarShown = true;
    PrepareM(variant);
    CineBarAt(m.cineBar, stem + "_1D_X_" + side, stem + "_1D_Y_" + side);
  }

 private:
  void PrepareM(int32_t variant) {
    m.mParams.visible = false;
    m.colorBar.grayBar.visible = false;
    m.colorBarFlag1 = true;
    if (variant != 0) m.lineItem.optionD = false;
    SetColorBarGeometry(m.colorBar, 0);
  }
};

class HMBLayouting : public HDispModeLayouting {
 public:
  using HDispModeLayouting::HDispModeLayouting;

 protected:
  void PrepareViewLayouts() override { m_pair.Prepare(Slot(5), Slot(1), Slot(4), Slot(3)); }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, VIEW_ID_MB_B, m_pair.b, Slot(2), dock, true);
    CreateImageView(layer, VIEW_ID_MB_M, m_pair.m, Slot(1), dock, true);
  }

 private:
  HMBPair m_pair;
};

class HMB_MBLayouting : public HDispModeLayouting {
 public:
  using HDispModeLayouting::HDispModeLayouting;

 protected:
  void PrepareViewLayouts() override {
    m_first.PrepareDual(Slot(9), "L", Slot(1), Slot(7), Slot(5));
    m_second.PrepareDual(Slot(10), "R", Slot(2), Slot(8), Slot(6));
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, VIEW_ID_MB_B, m_first.b, Slot(3), dock, true);
    CreateImageView(layer, VIEW_ID_MB_M, m_first.m, Slot(1), dock, true);
    CreateImageView(layer, VIEW_ID_MB_B_SECOND, m_second.b, Slot(4), dock, true);
    CreateImageView(layer, VIEW_ID_MB_M_SECOND, m_second.m, Slot(2), dock, true);
  }

 private:
  HMBPair m_first;
  HMBPair m_second;
};

class HAMBLayouting : public HDispModeLayouting {
 public:
  using HDispModeLayouting::HDispModeLayouting;

 protected:
  void PrepareViewLayouts() override {
    const int32_t variant = Slot(6);
    const char* key = VariantKey(variant);
    if (!key) return;
    const std::string stem = std::string("CineBarPos_1D2D_") + key;
    Marks(m_b, Slot(3), Slot(4), Slot(5));
    UsualB(m_b);
    int32_t number = 0;
    if (variant == 0) {
      if (BImageNumber(Slot(2), number)) m_b.bParams.title.text = Numbered("B%d", number);
      m_b.depthAxis.rightOffset = -18;
      m_b.depthAxis.leftOffset = 0;
    }
    CineBarAt(m_b.cineBar, stem + "_2D");
    SetColorBarGeometry(m_b.colorBar, 0);
    CineBarAt(m_am.cineBar, stem + "_1D");
    m_am.colorParams.visible = false;
    m_am.colorBar.barItem.visible = false;
    m_am.colorBar.grayBar.visible = false;
    // Beside the B picture the AM values show the sweep speed under the gain.
    m_am.amParams.spareItem.visible = true;
    if (variant != 0) m_am.lineItem.optionD = false;
    SetColorBarGeometry(m_am.colorBar, 0);
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, VIEW_ID_AMB_B, m_b, Slot(2), dock, true);
    CreateImageView(layer, VIEW_ID_AMB_AM, m_am, Slot(1), dock, true);
  }

 private:
  HBImageViewLayout m_b;
  HAMImageViewLayout m_am;
};

// The three value labels of a trace view sit over and under its trace.
template <class Trace>
void PlaceTraceLabels(Trace& t, const HViewImgQuery& proxy, int32_t x) {
  const int32_t left = proxy.GetRectX(), top = proxy.GetRectY(), height = proxy.GetRectHeight();
  t.label1.Place(x, top - 22, 42, 20);
  t.label2.Place(x + 43, top - 22, 42, 20);
  t.label3.Place(left + 8, top + height + 2, 42, 20);
}

// A PW or CW trace beside a B image. The trace image is itself the B view's
// PW or CW mark.
template <class Trace>
class HTraceBLayouting : public HDispModeLayouting {
 public:
  HTraceBLayouting(const HDispFormatInfo& info, bool cw) : HDispModeLayouting(info), m_cw(cw) {}

 protected:
  void PrepareViewLayouts() override {
    const int32_t variant = Slot(5);
    const char* key = VariantKey(variant);
    if (!key) return;
    const std::string stem = std::string("CineBarPos_1D2D_") + key;
    const HViewImgQuery* bProxy = QueryViewImage(Slot(1), IMG_PROXY_BC);
    const HViewImgQuery* traceProxy = QueryViewImage(Slot(2), m_cw ? IMG_PROXY_CW : IMG_PROXY_PW);
    // The stacked CW/B layout is written only for images with something to show.
    const bool writeB = !(m_cw && variant == 1) || HasSomethingToShow(bProxy);
    const bool writeTrace = !(m_cw && variant == 1) || HasSomethingToShow(traceProxy);
    if (m_cw)
      Marks(m_b, Slot(4), Slot(3), Slot(2));
    else
      Marks(m_b, Slot(3), Slot(2), Slot(4));
    if (writeB) {
      if (variant == 0) {
        m_b.lateralAxis.visible = false;
        m_b.depthAxis.visible = true;
        m_b.angleItem.visible = false;
        if (m_cw) {
          m_b.depthAxis.optionA = false;
          m_b.depthAxis.rightOffset = -18;
        }
      } else {
        UsualB(m_b);
        // Stacked PW/B hides the B angle; stacked CW/B shows it in 1:2.
        if (!m_cw) m_b.angleItem.visible = false;
        if (m_cw && variant == 2) m_b.angleItem.visible = true;
      }
      CineBarAt(m_b.cineBar, stem + "_2D");
      SetColorBarGeometry(m_b.colorBar, 0);
    }
    if (!writeTrace) return;
    static const char* const kAngleKeys[] = {"LR_D_ANGLE_LABLE", "UD2_D_ANGLE_LABLE", "UD_D_ANGLE_LABLE"};
    if (variant == 1) m_trace.traceAxis.scale.value3 = 18;
    if (variant == 2) m_trace.traceAxis.traceFlag = false;
    CineBarAt(m_trace.cineBar, stem + "_1D");
    if (traceProxy) PlaceTraceLabels(m_trace, *traceProxy, traceProxy->GetRectX() + (variant == 2 ? 40 : 8));
    m_trace.grayScale.visible = false;
    SetGrayScaleGeometry(m_trace.grayScale);
    AngleAt(m_trace.angleItem, kAngleKeys[variant]);
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, VIEW_ID_TRACE_B, m_b, Slot(1), dock, true);
    CreateImageView(layer, VIEW_ID_TRACE, m_trace, Slot(2), dock, true);
  }

 private:
  bool m_cw;
  HBImageViewLayout m_b;
  Trace m_trace;
};

class HSingleMLayouting : public HDispModeLayouting {
 public:
  using HDispModeLayouting::HDispModeLayouting;

 protected:
  void PrepareViewLayouts() override {
    m_m.lineItem.optionD = false;
    m_m.textItem.shown = true;
    CineBarAt(m_m.cineBar, "CineBarPos_Single1D");
    m_m.mParams.visible = true;
    m_m.mGainParams.title.text.clear();
    m_m.mGainParams.gainItem.visible = false;
    m_m.mGainParams.totalHeight = 20;
    m_m.endFlagB = true;
    SetColorBarGeometry(m_m.colorBar, 0);
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, VIEW_ID_SINGLE_M, m_m, Slot(1), dock, true);
  }

 private:
  HMImageViewLayout m_m;
};

class HSingleAMLayouting : public HDispModeLayouting {
 public:
  using HDispModeLayouting::HDispModeLayouting;

 protected:
  void PrepareViewLayouts() override {
    m_am.lineItem.optionD = false;
    m_am.textItem.shown = false;
    CineBarAt(m_am.cineBar, "CineBarPos_Single1D");
    m_am.colorParams.visible = false;
    m_am.amParams.totalHeight = 40;
    SetColorBarGeometry(m_am.colorBar, 0);
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, VIEW_ID_SINGLE_AM, m_am, Slot(1), dock, true);
  }

 private:
  HAMImageViewLayout m_am;
};

template <class Trace>
class HSingleTraceLayouting : public HDispModeLayouting {
 public:
  HSingleTraceLayouting(const HDispFormatInfo& info, int32_t viewId, uint16_t proxyKind)
      : HDispModeLayouting(info), m_viewId(viewId), m_proxyKind(proxyKind) {}

 protected:
  void PrepareViewLayouts() override {
    m_trace.traceAxis.traceFlag = false;
    CineBarAt(m_trace.cineBar, "CineBarPos_Single1D");
    if (const HViewImgQuery* proxy = QueryViewImage(Slot(1), m_proxyKind))
      PlaceTraceLabels(m_trace, *proxy, proxy->GetRectX() + 8);
    SetGrayScaleGeometry(m_trace.grayScale);
    AngleAt(m_trace.angleItem, "D_ANGLE_LABLE");
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, m_viewId, m_trace, Slot(1), dock, true);
  }

 private:
  int32_t m_viewId;
  uint16_t m_proxyKind;
  Trace m_trace;
};

// The volume rendering and the panoramic view: a gray scale and a cine bar.
template <class View>
class HGrayScaleViewLayouting : public HDispModeLayouting {
 public:
  HGrayScaleViewLayouting(const HDispFormatInfo& info, int32_t viewId, const char* cineBar)
      : HDispModeLayouting(info), m_viewId(viewId), m_cineBar(cineBar) {}

 protected:
  void PrepareViewLayouts() override {
    SetGrayScaleGeometry(m_view.grayScale);
    CineBarAt(m_view.cineBar, m_cineBar);
  }
  void CreateViews(HGraphObject* layer, HDockGraphGroup* dock) override {
    CreateImageView(layer, m_viewId, m_view, Slot(1), dock, true);
  }

 private:
  int32_t m_viewId;
  const char* m_cineBar;
  View m_view;
};

// Contrast imaging, both pictures side by side: the record names the
// tissue picture first and the contrast picture second, with the side the
// tissue picture stands on. The pictures carry the scales and values of a
// two-B display, the left one watching both.
class HContrastLayouting : public HBBLayouting {
 public:
  explicit HContrastLayouting(const HDispFormatInfo& info) : HBBLayouting(AsTwoB(info), false) {}

 private:
  // Slots 1 tissue, 2 contrast, 3 M, 4 PW, 5 CW, 6 ECG, 7 tissue on the
  // left, as the two-B record keeps them: left, right, M, CW, PW, ECG left.
  static HDispFormatInfo AsTwoB(const HDispFormatInfo& info) {
    const bool tissueLeft = info.slots[7] != 0;
    HDispFormatInfo b;
    b.slots[0] = info.slots[0];
    b.slots[1] = tissueLeft ? info.slots[1] : info.slots[2];
    b.slots[2] = tissueLeft ? info.slots[2] : info.slots[1];
    b.slots[3] = info.slots[3];
    b.slots[4] = info.slots[5];
    b.slots[5] = info.slots[4];
    b.slots[6] = info.slots[6];
    b.leftActive = 1;
    return b;
  }
};

// The frozen pair for the time-intensity review, both small in the upper
// half: each picture's cine bar stands under it, where the quad display
// puts the upper two.
class HContrastTICLayouting : public HContrastLayouting {
 public:
  using HContrastLayouting::HContrastLayouting;

 protected:
  void PrepareViewLayouts() override {
    HContrastLayouting::PrepareViewLayouts();
    CineBarAt(m_left.cineBar, "CineBarPos_QuadB_LT");
    CineBarAt(m_right.cineBar, "CineBarPos_QuadB_RT");
    ForPictureHeight(m_left.colorBar, Key("FourB_WinHeight"), Key("BBWinHeight"));
  }
};

// The contrast picture alone: its record is a single-B one.
class HContrastSingleTHILayouting : public HSingleBLayouting {
 public:
  explicit HContrastSingleTHILayouting(const HDispFormatInfo& info) : HSingleBLayouting(info, false) {}
};

// The bi-plane probe's two planes side by side, and one plane alone.
class HBiPlaneLayouting : public HBBLayouting {
 public:
  explicit HBiPlaneLayouting(const HDispFormatInfo& info) : HBBLayouting(info, true) {}
};

class HBiPSingleBLayouting : public HSingleBLayouting {
 public:
  explicit HBiPSingleBLayouting(const HDispFormatInfo& info) : HSingleBLayouting(info, true) {}
};

class HSinglePwLayouting : public HSingleTraceLayouting<HPwImageViewLayout> {
 public:
  explicit HSinglePwLayouting(const HDispFormatInfo& info)
      : HSingleTraceLayouting(info, VIEW_ID_SINGLE_PW, IMG_PROXY_PW) {}
};

class HSingleCwLayouting : public HSingleTraceLayouting<HCwImageViewLayout> {
 public:
  explicit HSingleCwLayouting(const HDispFormatInfo& info)
      : HSingleTraceLayouting(info, VIEW_ID_SINGLE_CW, IMG_PROXY_CW) {}
};

class HPwBLayouting : public HTraceBLayouting<HPwImageViewLayout> {
 public:
  explicit HPwBLayouting(const HDispFormatInfo& info) : HTraceBLayouting(info, false) {}
};

class HCwBLayouting : public HTraceBLayouting<HCwImageViewLayout> {
 public:
  explicit HCwBLayouting(const HDispFormatInfo& info) : HTraceBLayouting(info, true) {}
};

class HVolumeRenderModeLayouting : public HGrayScaleViewLayouting<HVolumeRenderImageViewLayout> {
 public:
  explicit HVolumeRenderModeLayouting(const HDispFormatInfo& info)
      : HGrayScaleViewLayouting(info, VIEW_ID_VOLUME, "CineBarPos_VR") {}
};

class HPansweepLayouting : public HGrayScaleViewLayouting<HPansweepImageViewLayout> {
 public:
  explicit HPansweepLayouting(const HDispFormatInfo& info)
      : HGrayScaleViewLayouting(info, VIEW_ID_PANSWEEP, "CineBarPos_SingleB") {}
};

}  // namespace

HDispModeLayouting::HDispModeLayouting(const HDispFormatInfo& info)
    : m_info(info),
      m_dockX(static_cast<int16_t>(Key("PARAM_AREA_POSI_X"))),
      m_dockY(static_cast<int16_t>(Key("PARAM_AREA_POSI_Y"))),
      m_dockWidth(static_cast<uint16_t>(Key("PARAM_AREA_DOCK_WIDTH"))) {}

HDockGraphGroup* HDispModeLayouting::CreateParamDock(HGraphObject* parent) {
  auto* dock = new HDockGraphGroup(parent, -1, m_dockX, m_dockY, m_dockWidth, 1);
  dock->Show();
  return dock;
}

void HDispModeLayouting::Layout(HGraphObject* layer) {
  PrepareViewLayouts();
  HDockGraphGroup* dock = CreateParamDock(layer);
  CreateViews(layer, dock);
  dock->Relayout();
}

std::unique_ptr<HDispModeLayouting> CreateDispModeLayouting(const HDispFormatInfo& info) {
  switch (info.Code()) {
    case 0: return std::make_unique<HSingleBLayouting>(info, false);
    case 1: return std::make_unique<HBBLayouting>(info, false);
    case 2: return std::make_unique<H4BLayouting>(info);
    case 3: return std::make_unique<HSingleMLayouting>(info);
    case 4: return std::make_unique<HSinglePwLayouting>(info);
    case 5: return std::make_unique<HSingleCwLayouting>(info);
    case 6: return std::make_unique<HMBLayouting>(info);
    case 7: return std::make_unique<HPwBLayouting>(info);
    case 8: return std::make_unique<HCwBLayouting>(info);
    case 9: return std::make_unique<HVolumeRenderModeLayouting>(info);
    case 11: return std::make_unique<HPansweepLayouting>(info);
    case 12: return std::make_unique<HContrastLayouting>(info);
    case 13: return std::make_unique<HContrastSingleTHILayouting>(info);
    case 14: return std::make_unique<HAMBLayouting>(info);
    case 15: return std::make_unique<HSingleAMLayouting>(info);
    case 16: return std::make_unique<HMB_MBLayouting>(info);
    case 17: return std::make_unique<HBiPlaneLayouting>(info);
    case 18: return std::make_unique<HBiPSingleBLayouting>(info);
    case 19: return std::make_unique<HContrastTICLayouting>(info);
    default: return nullptr;
  }
}

bool FormatHasBImage(int32_t code) {
  switch (code) {
    case 0: case 1: case 2: case 6: case 7: case 8: case 14: case 16: case 17: case 18: return true;
    default: return false;
  }
}
