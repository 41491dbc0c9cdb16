#pragma once
// The mails and fixed objects of the measurement runtime. The ids it shares
// with other areas (the layer's, the resources', the UI centre's, the
// widgets') come with the headers of the areas that own them.
#include <cstdint>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HWidget.h"

constexpr int32_t MEAS_MENU_MANAGER_ID = 2143;
constexpr int32_t MEAS_RESULT_VIEW_ID = 2148;
constexpr int32_t MEAS_REPORT_PRESET_ID = 2157;

// Function items of the two measurement keys' indicators.
constexpr int32_t MEAS_TRACE_INDICATOR_ITEM = 45000;
constexpr int32_t MEAS_CALIPER_INDICATOR_ITEM = 45001;
// The catalogue's Measure and Caliper keys.
constexpr int32_t MEAS_MEASURE_KEY_ITEM = 44984;
constexpr int32_t MEAS_CALIPER_KEY_ITEM = 44985;
constexpr int32_t MEAS_EXIT_KEY_ITEM = 45120;

enum HMeasRuntimeMail : int32_t {
  MEAS_MAIL_MODE_GRANTED = 3428,
  MEAS_MAIL_MODE_LEFT = 3429,
  MEAS_MAIL_OFF = MEAS_LAYER_MAIL_OFF,
  MEAS_MAIL_TRACE_KEY = 3437,
  MEAS_MAIL_CALIPER_KEY = 3438,
  MEAS_MAIL_DONE = 3440,
  MEAS_MAIL_GROWTH = 3449,
  MEAS_MAIL_STUDY_RESET = 3455,
  // Element mails a study answers: whether the exam has several fetuses,
  // the fetus new measurements are for (data: a new one), and the current
  // measurement's start again.
  MEAS_MAIL_MULTI_FETUS = 26368,
  MEAS_MAIL_SET_CURRENT_FETUS = 26372,
  MEAS_MAIL_CURRENT_FETUS = 26434,
  MEAS_MAIL_SUSPEND = 26376,
  MEAS_MAIL_IS_MEASURING = 26384,
  MEAS_MAIL_SELECT_PACKAGE = 26385,
  MEAS_MAIL_FINISH_ALL = 26386,
  MEAS_MAIL_SKIP_STEP = 26412,
  MEAS_MAIL_STATE_ACTIVE = 26414,
  MEAS_MAIL_GRAPH_ACTIVE = 26415,
  MEAS_MAIL_GRAPH_LEAVE = 26416,
  MEAS_MAIL_RENUMBER = 26419,
  // The studies mark their items again (a report closed with OK, a step done).
  MEAS_MAIL_REFRESH_MARKS = 26450,
  MEAS_MAIL_FIND = 26420,
  MEAS_MAIL_ACTIVE_PACKAGE = 26421,
  MEAS_MAIL_LAYER_PRESETS = 26430,
  MEAS_MAIL_SELECT_ITEM = 26435,
  // A menu entry's choice (data the item, parameter the chosen value).
  MEAS_MAIL_ITEM_CHOICE = 26375,
  MEAS_MAIL_SELECT_KIND = 26437,
  MEAS_MAIL_DB_FETUSES = 26440,
  MEAS_MAIL_LEAVE_SUBSTUDY = 26443,
  MEAS_MAIL_TRAVEL = 26458,
  MEAS_MAIL_REMOVE_CONTROLLERS = 26462,
  MEAS_MAIL_CLEAR_RESULTS = 26478,
  MEAS_MAIL_IGNORED = 26497,
  MEAS_MAIL_LAYER_RESET_DONE = 26499,
  MEAS_MAIL_REPORT_PRESETS = 26503,
  MEAS_MAIL_RELEASE_OR_FINISH = 26576,
  MEAS_MAIL_REBUILD = 26577,
  MEAS_MAIL_PRESETS_CHANGED = 26578,
  MEAS_MAIL_STARTED = 3453,
  // To the result window: data an HMeasResultGroup whose items name where
  // the exam keeps their values (the item's entry).
  MEAS_MAIL_STORED_ENTRIES = 26690,
  // After a result assignment (data the operation that took the values):
  // the running study goes on with the entry after it.
  MEAS_MAIL_ASSIGNED_RESULTS = 26451,
  MEAS_MAIL_ENDED = 3454,
  // A menu row that opens a sub-study (data the study).
  MEAS_MAIL_OPEN_STUDY = 26373,
  // The menu entry of a function item (data) is chosen on the study's menu;
  // parameter non-zero when it was posted.
  MEAS_MAIL_MENU_ENTRY = 26411,
  // Qualifier changes a study hears: the fetus, the side (data the new
  // side), the position and the wall.
  MEAS_MAIL_FETUS_CHANGED = 3436,
  MEAS_MAIL_SIDE = 3445,
  MEAS_MAIL_POSITION_CHANGED = 3447,
  MEAS_MAIL_WALL_CHANGED = 3457,
};

// The report keys, which the manager hands to its report processor.
enum HReportKeyMail : int32_t {
  REPORT_MAIL_KEY = 3441,
  // Parameter 5: the report of a stored exam. The data points to five
  // texts: the patient, study and series keys (decimal), the archive folder
  // and the exam mode (decimal, -1 the current one). Answers 1 when the
  // report ran.
  REPORT_MAIL_ARCHIVED = 26518,
};
constexpr int32_t REPORT_ARCHIVED_TEXTS = 5;

// The parameter of a settings mail to the manager that asks for the value
// (26436 with it: whether results are shown).
constexpr uint16_t MEAS_PARAM_QUERY_OP = 9;
// Told by the "Result" switch of the function package when it is switched.
constexpr int32_t MEAS_MAIL_RESULT_SWITCHED = 3439;

// Child queries of the tree.
enum HMeasTreeQuery : int32_t {
  MEAS_QUERY_REMOVE_CONTROLLER = 26630,
  MEAS_QUERY_FIND = 26631,
  MEAS_QUERY_STATE_CHANGED = 26639,
  // A controller gives its measurement number (parameter) back.
  MEAS_QUERY_RELEASE_NUMBER = 26643,
  MEAS_QUERY_MENU_APPLICANT = 26657,
  MEAS_QUERY_MENU_REFERENCE = 26658,
  MEAS_QUERY_IS_APPLICATION = 26659,
  MEAS_QUERY_IS_ACTIVE = 26674,
  // A step controller evaluates its calculation items again and passes the
  // notice on.
  MEAS_QUERY_EVALUATE = 26656,
  // A controller's prompt (parameter 1, data the text; 0 clears it).
  MEAS_QUERY_PROMPT = 26655,
  // A controller's measurement replaces an earlier one of its number (data).
  MEAS_QUERY_REPLACE_EARLIER = 26646,
  // A controller tells its parent its operation's result items (data the
  // id vector).
  MEAS_QUERY_ITEM_IDS = 26634,
  // Whether an item is one of the parent's operation's (data the item id).
  MEAS_QUERY_BELONGS = 26642,
  // A controller's life as its parent hears of it: gone (data the
  // controller), left open, its ruler's values withdrawn, one step back,
  // its drawn ruler taken back, its ruler removed by the layer, its first
  // ruler started, its step drawn (parameter the method), all steps done,
  // the records of its finished steps (data the record vector).
  MEAS_QUERY_CONTROLLER_GONE = 26624,
  MEAS_QUERY_CONTROLLER_OPEN = 26625,
  MEAS_QUERY_RULER_CLEARED = 26627,
  MEAS_QUERY_PREVIOUS_STEP = 26628,
  MEAS_QUERY_DRAWN_RULER_DELETED = 26650,
  MEAS_QUERY_RULER_REMOVED = 26644,
  MEAS_QUERY_RULER_STARTED = 26652,
  MEAS_QUERY_STEP_DONE = 26653,
  MEAS_QUERY_STEPS_DONE = 26651,
  MEAS_QUERY_STEP_RECORDS = 26668,
  // Whether the controller in the data may act on its ruler's events.
  MEAS_QUERY_MAY_ACT = 26638,
  // A ruler request is about to go (data the request).
  MEAS_QUERY_PREPARE_REQUEST = 26645,
  // A ruler asks for its operation to be checked.
  MEAS_QUERY_CHECK_OPERATION = 26647,
  // The operation's caliper size (data a float to write) and the fetus
  // measured for (the result).
  MEAS_QUERY_RULER_PARAMETER = 26664,
  MEAS_QUERY_FETUS_INDEX = 26665,
  // A result window's item is about to be completed (data the item).
  MEAS_QUERY_RESULT_WINDOW_ITEM = 26669,
};

// Picks a node of the run-time tree: the manager answers mail 26420 (data
// the functor) with the last controller it accepts, depth first.
class HFindFunctor {
 public:
  virtual ~HFindFunctor() = default;
  virtual bool Test(HObject* node) const = 0;
};

// Accepts a controller of the operation that holds a record measured on
// the side chosen now.
class HMeasControllerFindFunctorById : public HFindFunctor {
 public:
  explicit HMeasControllerFindFunctorById(int32_t operationId) : m_operationId(operationId) {}
  bool Test(HObject* node) const override;

 private:
  int32_t m_operationId;
};

// Study kinds: the image kind a study serves.
enum HMeasStudyKind : int32_t {
  MEAS_STUDY_B = 0,
  MEAS_STUDY_M = 1,
  MEAS_STUDY_COLOR = 2,
  MEAS_STUDY_DOPPLER = 3,
  MEAS_STUDY_NONE = 6,
};

// The first kind of the order 3, 1, 2, 0, 4, 5 whose bit the layer's view
// mask sets; 4 and 5 count as B, no bit gives none.
int32_t HMeasStudyKindFromMask(uint32_t mask);
