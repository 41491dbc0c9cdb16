#pragma once
// The screen (object id 2): root of the drawn tree. It owns the invalid
// region every graph object adds to, repaints it on the loop's repaint tick
// (mail 0x4006) in tree order through painters over the frame device, then
// flushes the device; it keeps the object under the pointer and the pointer
// target, owns the cursor and the pattern manager, routes pointer and touch
// mails into the tree and answers the questions objects ask up the tree.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HRectView.h"

class HBackgroundSource;
class HFrameDevice;
class HPatternManager;

// The start-up's progress, from the application and the preset servers while
// they load: the start-up picture's line of text (data) and the steps its
// bar moves on by (param). The main view answers it, as the screen.
constexpr int32_t SCREEN_MAIL_STARTUP_STATUS = 53;
constexpr int32_t SCREEN_MAIL_REPAINT_TICK = 0x4006;
// Pointer activity / hover re-evaluation (data not 0 arms, 0 re-evaluates),
// and the pointer and touch mails that the input managers hand to the screen.
constexpr int16_t ScreenWidth = 1368;
constexpr int16_t ScreenHeight = 768;

class HAbstractScreen : public HRectView {
 public:
  HAbstractScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HAbstractScreen() override;

  const char* GetClassName() const override { return "HAbstractScreen"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  bool Repaint() override;
  void PaintAll() override;
  bool IsScreen() const override { return true; }
  HFrameDevice* GetDevice() override { return m_device; }
  const HRegion* GetScreenRegion() override { return &m_screenRegion; }
  HGraphObject* GetHoverObject() override { return m_hoverObject; }
  void SetHoverObject(HGraphObject* object) override { m_hoverObject = object; }
  HCursor* GetCursor() const override { return m_cursor.get(); }
  HPatternManager* GetPatternManager() override { return m_patterns.get(); }
  // What the frame device's text and anti-aliased points take as the colour
  // beneath them. None: the device does not blend, and a point that is less
  // than half covered keeps the pixel already there, which is what the
  // objects beneath painted before (the repaint goes in tree order). The
  // pattern layers cannot stand in for it: by the time an object paints on
  // the device its layer already holds the object itself, so its own
  // anti-aliased pixels would come back as its background, and where no
  // layer is up they answer black. The same text then drew outlined in
  // black at first and heavier once a pattern had brought the layers up.
  static HBackgroundSource* FrameBackground() { return nullptr; }
  bool CanShow() override { return true; }
  void Erase() override;
  void Paint(HPainter& painter) override;
  void AttachToParent() override { SetVisibleRegion(m_shape); }
  void RemoveOccluded() override {}
  void CoverBelow() override {}
  void ClipVisibleToParent() override {}
  void CoverParent() override {}
  void FocusNext(HChildMessage& record) override;
  void FocusPrevious(HChildMessage& record) override;
  void FocusChildRequest(HChildMessage& record) override;
  HObject* GetPointerTarget() const override { return m_pointerTarget; }
  void SetPointerTarget(HObject* target) override { m_pointerTarget = target; }

  virtual bool IsInvalidEmpty() const { return m_invalidRegion.IsEmpty(); }
  virtual void ShowScreen() { Show(); }
  virtual void RedisplayScreen() {
    Hide();
    Show();
  }
  virtual void CreateLayers() {}
  virtual void CreateApplicationLayer() {}
  virtual void ApplyPointerResources() {}
  virtual void ApplyFocusResource() {}
  virtual void SetMouseRange(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_mouseRange.Set(left, top, right, bottom);
  }

  // --- what the loop and the input managers use ---
  bool IsInvalidRegionEmpty() const { return IsInvalidEmpty(); }
  // Everything shown becomes invalid (the screen is shown first when needed),
  // then it is repainted.
  virtual void Redraw();
  int32_t GetRepaintCount() const { return m_repaints; }
  int32_t Width() const { return GetWidth(); }
  int32_t Height() const { return GetHeight(); }
  const HRegion& InvalidRegionOfScreen() const { return m_invalidRegion; }

  // Gives the screen its frame device: the cursor is handed to it as its
  // software cursor, and a pattern manager is made over it.
  void AttachDevice(HFrameDevice* device);
  // The cursor (owned).
  void SetCursor(HCursor* cursor);
  // Ends the pointer target's drag or press (its state's end-drag step).
  virtual void EndPointerInteraction(HObject* target);
  virtual void OnPointerActivity(bool moved) {}
  // A pointer move seen by an object's input state: the concrete screen's
  // mouse applicant hands it to the mouse arbiter.
  virtual void OnApplyPointer(int16_t x, int16_t y) {}
  void SetMouseArbiterId(int32_t id) { m_mouseArbiterId = id; }

 private:
  HFrameDevice* m_device = nullptr;
  std::unique_ptr<HPatternManager> m_patterns;
  HRect m_screenRect;
  HRegion m_screenRegion;
  HGraphObject* m_hoverObject = nullptr;
  std::unique_ptr<HCursor> m_cursor;
  HObject* m_pointerTarget = nullptr;
  int32_t m_mouseArbiterId = 13;
  bool m_armed = true;
  HRect m_mouseRange;
  HRegion m_invalidRegion;
  int32_t m_repaints = 0;
};

// The process-wide screen (none before one is built).
HAbstractScreen* GetTheScreen();
