#pragma once
// The measurement factories of the result widgets. The default one makes
// the plain result view, window, chart window, group panels and rows and no
// dialogs; the product's makes the result window the measurement screen
// shows (class 2149) with a panel per result group (the IMT panel for an IMT
// operation's group), its rows, and the dialogs of typed values.
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

class HAssignedResultWindow;
class HResultGroupPanel;

constexpr int32_t kAssignedResultWindowClass = 2149;

class HMeasDefaultFactory : public HMeasFactoryImp {
 public:
  HObject* CreateResultView(HObject* parent, int32_t id, int32_t x, int32_t y) override;
  HObject* CreateResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) override;
  // The chart window always takes its fixed id (2134).
  HObject* CreateGraphResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) override;
  HObject* CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) override;
  HObject* CreateResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* name) override;
};

// The product's: the result view as the default factory makes it; the
// chart window with its charts low on the screen and their statistics in
// panels; the dialog naming a new item of the user's own.
class HKT30MeasFactory : public HMeasDefaultFactory {
 public:
  HObject* CreateGraphResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) override;
  HObject* CreateCustomNewItemDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                     void* item) override;
  HObject* CreateResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) override;
  HObject* CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) override;
  HObject* CreateResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* name) override;
  HObject* CreateHRInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
  HObject* CreateRAPInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t initial) override;
  bool HasIMTResultPanel() const override { return true; }
};

// What the installed factory builds; without one, or when it builds none of
// these kinds, the result window's own.
HAssignedResultWindow* MakeAssignedResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y);
HResultGroupPanel* MakeAssignedGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId);
