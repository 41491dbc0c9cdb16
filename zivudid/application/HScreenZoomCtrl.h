#pragma once
// Screen zoom (object 3900): the zoom key steps through full screen, a wide
// region around the image and the image area itself. The frame keeps its
// whole layout; only the rectangle the display presents changes, and the
// multi-button bar, the printer's print area and the zoom key's state follow.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HRegion.h"

constexpr int32_t SCREEN_ZOOM_ID = 3900;
constexpr int32_t ZOOM_MAIL_STEP = 25148;
constexpr int32_t ZOOM_MAIL_RESET = 79;
constexpr int32_t ZOOM_KEY_ITEM = 53576;

class HScreenZoomCtrl : public HObject {
 public:
  explicit HScreenZoomCtrl(HObject* parent);
  ~HScreenZoomCtrl() override;
  void OnMail(HMessage& record) override;

  void Step();
  void Reset();
  int32_t GetLevel() const { return m_level; }
  // The presented rectangle of the current level (right and bottom exclusive).
  HRect GetRect() const { return m_rect; }
  bool IsPrinterPrepared() const { return m_printerPrepared; }

 private:
  void ComputeLevel();
  void Present();
  void SendKeyState();
  void PreparePrinter();

  int32_t m_level = 0;
  HRect m_rect;
  int32_t m_printerMode = 0;
  bool m_printerPrepared = false;
};

// Hands a rectangle straight to display device 0.
void SetDisplaySourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
