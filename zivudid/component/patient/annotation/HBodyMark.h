#pragma once
// What the touch screen needs of the body marks so far: the table of body-mark
// pictures, the probe marker widget, and the face of the body-mark control
// that owns the real body mark on the image. The control's own drawing and
// its handling of knob turns and marker moves (23904) come with the
// body-mark library.
#include <cstdint>

#include "zivudid/framework/widgets/HWidget.h"

constexpr int32_t BODYMARK_MAIL_MARKER_AT = 23904;
constexpr int32_t BODYMARK_MAIL_MARKER_MOVE = 25078;

struct HBodyMarkDef {
  int32_t id;
  int32_t first, second;  // packed values of the library
  const char* largePicture;
  const char* smallPicture;
};

class HBodyMarkLibDef {
 public:
  // None for an id outside the table.
  static const HBodyMarkDef* FindDef(int32_t id);
  static int32_t Size();
};

// The probe marker: a small arrow shown in a colour and a direction. A move
// mail (25078, data dy << 16 | dx) moves it by that much.
class HBodyMarkProbeCtrl : public HWidget {
 public:
  static constexpr int32_t kSize = 24;
  HBodyMarkProbeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t state);
  const char* GetClassName() const override { return "HBodyMarkProbeCtrl"; }
  void OnMail(HMessage& record) override;
  void SetColor(uint32_t colour) { m_colour = colour; }
  uint32_t GetColor() const { return m_colour; }
  void SetDirection(int32_t direction) { m_direction = direction; }
  int32_t GetDirection() const { return m_direction; }

 private:
  uint32_t m_colour = 0xFFFFFF;
  int32_t m_direction;
};

// The body-mark control as the touch panel sees it: whether a body mark is
// shown, where it and its probe marker are, and the marker's direction.
class HBodyMarkCtrl : public HObject {
 public:
  HBodyMarkCtrl(HObject* parent, int32_t id) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HBodyMarkCtrl"; }
  virtual bool IsBodyMarkVisible() const { return m_visible; }
  virtual void GetBodyMarkPosition(int32_t& x, int32_t& y) const {
    x = m_markX;
    y = m_markY;
  }
  virtual void GetProbePosition(int32_t& x, int32_t& y) const {
    x = m_probeX;
    y = m_probeY;
  }
  virtual int32_t GetProbeDirection() const { return m_direction; }

  void SetBodyMark(bool visible, int32_t x, int32_t y) {
    m_visible = visible;
    m_markX = x;
    m_markY = y;
  }
  void SetProbe(int32_t x, int32_t y, int32_t direction) {
    m_probeX = x;
    m_probeY = y;
    m_direction = direction;
  }

 private:
  bool m_visible = false;
  int32_t m_markX = 0, m_markY = 0, m_probeX = 0, m_probeY = 0, m_direction = 0;
};
