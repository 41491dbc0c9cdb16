/*
 * Turns requests for result widgets into concrete objects. A plain factory makes the basic
 * widgets, and a derived one overrides the makers it wants different, so a request it leaves
 * alone, such as the result view, still ends in the base class. The plain factory's maker is
 * handed to the factory holder while the program's statics are initialised. The two free functions
 * at the end ask the holder for the installed factory, check the kind of what it made, and
 * otherwise build the assigned widget themselves.
 */
#include "zivudid/component/measure/results/HMeasResultFactory.h"

#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/component/measure/results/HAssignedResultPanels.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"
#include "zivudid/component/measure/results/HCustomNewItemDialog.h"
#include "zivudid/component/measure/results/HGraphResultWindow.h"
#include "zivudid/component/measure/results/HKT30GraphResultWindow.h"
#include "zivudid/component/measure/results/HResultGroupPanel.h"
#include "zivudid/component/measure/results/HResultView.h"
#include "zivudid/component/measure/results/HResultWindow.h"

namespace {
// The manager installs this kind when no model installed its own first.
const bool kDefaultRegistered = [] {
  // This stores a maker, not a factory: nothing is allocated until the holder calls it. The
  // constant exists for the side effect of its initialiser.
  HMeasFactoryHolder::SetDefaultMaker([]() -> HMeasFactoryImp* { return new HMeasDefaultFactory; });
  return true;
}();
}  // namespace

HObject* HMeasDefaultFactory::CreateResultView(HObject* parent, int32_t id, int32_t x, int32_t y) {
  // The position is narrowed to 16 bits, so it must lie within -32768 to 32767 to arrive
  // unchanged; an x of 40000 would come out as -25536.
  return new HResultView(parent, id, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
}

HObject* HMeasDefaultFactory::CreateResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) {
  return new HResultWindow(parent, id, x, y);
}

HObject* HMeasDefaultFactory::CreateGraphResultWindow(HObject* parent, int32_t, int32_t x, int32_t y) {
  return new HGraphResultWindow(parent, GRAPH_RESULT_WINDOW_ID, x, y);
}

HObject* HMeasDefaultFactory::CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t) {
  // The panel gets -1 and 0, 0 where the other makers pass an id and a position; the group id
  // tells panels apart, and the definition id is not used here.
  return new HResultGroupPanel(parent, -1, 0, 0, groupId);
}

HObject* HMeasDefaultFactory::CreateResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* name) {
  return new HResultRow(parent, id, x, y, name);
}

HObject* HKT30MeasFactory::CreateGraphResultWindow(HObject* parent, int32_t, int32_t x, int32_t y) {
  return new HKT30GraphResultWindow(parent, GRAPH_RESULT_WINDOW_ID, x, y);
}

// The compiler cannot check what `item` points to: it must be an int32_t, because the cast takes
// any address as one. A null stays null and reaches the dialog as such.
HObject* HKT30MeasFactory::CreateCustomNewItemDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                                     int32_t height, void* item) {
  // The caller's record is the id of the operation the item goes under.
  return new HKT30CustomNewItemDialog(parent, id, x, y, width, height, static_cast<const int32_t*>(item));
}

HObject* HKT30MeasFactory::CreateResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) {
  return new HAssignedResultWindow(parent, id, x, y);
}

HObject* HKT30MeasFactory::CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) {
  // The same call is the fallback of MakeAssignedGroupPanel, so a panel comes out alike whether or
  // not this factory is installed.
  return CreateAssignedGroupPanel(parent, groupId, definitionId);
}

HObject* HKT30MeasFactory::CreateResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* name) {
  return new HAssignedResultRow(parent, id, x, y, name);
}

HObject* HKT30MeasFactory::CreateHRInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                               int32_t height) {
  return new HHRMenuInputDlg(parent, id, x, y, width, height);
}

// The id is dropped, since this dialog's constructor takes none; the heart rate dialog above does
// receive its id.
HObject* HKT30MeasFactory::CreateRAPInputDialog(HObject* parent, int32_t, int32_t x, int32_t y, int32_t width,
                                                int32_t height, int32_t initial) {
  return new HRAPMenuInputDlg(parent, x, y, width, height, initial);
}

HAssignedResultWindow* MakeAssignedResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) {
  HMeasFactoryImp* factory = GetMeasFactoryHolder().Get();
  // Without a factory KeepMade is given null, and the line below then builds the window, so the
  // caller gets a window in either case.
  if (HAssignedResultWindow* w = KeepMade<HAssignedResultWindow>(factory ? factory->CreateResultWindow(parent, id, x, y) : nullptr))
    return w;
  return new HAssignedResultWindow(parent, id, x, y);
}

HResultGroupPanel* MakeAssignedGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) {
  HMeasFactoryImp* factory = GetMeasFactoryHolder().Get();
  if (HResultGroupPanel* p =
          KeepMade<HResultGroupPanel>(factory ? factory->CreateResultGroupPanel(parent, groupId, definitionId) : nullptr))
    return p;
  return CreateAssignedGroupPanel(parent, groupId, definitionId);
}
