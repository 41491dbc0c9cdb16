#pragma once
// Fixed ids of the standing objects of the user interface that libraries in
// every layer address by number: the application, the bars, the clocks, the
// logger and the managers behind the soft keys. Their owners sit in the
// upper layers, which cannot be included from below, so the ids live here
// and the owners take them from here too.
#include <cstdint>

constexpr int32_t APPLICATION_OBJECT_ID = 1;
// The screen, root of the drawn tree (the kernel tells it of pointer
// activity).
constexpr int32_t SCREEN_OBJECT_ID = 2;
// The main view, which answers as the screen, hides and shows the
// application layer (the VCR's mode covers it).
constexpr int32_t VIEW_MAIL_HIDE_APP_LAYER = 20766;
constexpr int32_t VIEW_MAIL_SHOW_APP_LAYER = 20767;
// The patient application: the patient manager's queued sends and the
// measurement side's notices of changed items reach it.
constexpr int32_t PATIENT_APP_OBJECT_ID = 1660;
// Its sends to a USB disk: the still on screen, the cine as AVI.
constexpr int32_t PATIENT_MAIL_USB_STILL = 25878;
constexpr int32_t PATIENT_MAIL_USB_CINE = 25879;
// It closes the reviewed file and leaves the imaging frozen (answered 1):
// the imaging tree asks it so when it leaves a file for live imaging.
constexpr int32_t PATIENT_MAIL_CLOSE_REVIEW_FROZEN = 23858;
// The application answers 1 once it is up; the bars ask it before they
// read what the start-up writes.
constexpr int32_t APP_MAIL_IS_PRESENT = 1326;
// The exam-mode server manager: it routes a preset record to the store of
// the exam mode its parameter names (the measurement presets too).
constexpr int32_t EXAM_MODE_MANAGER_ID = 258;
constexpr int32_t HELP_BAR_MANAGER_ID = 17;
// The help bar lets a request go on its owner's behalf after a delay (the
// UI centre's help texts).
constexpr int32_t HELP_BAR_MAIL_DELAYED_RELEASE = 0x4026;
// The one modal choice dialog up at a time (the file dialog, the probe and
// exam choice) takes this id while it exists.
constexpr int32_t MODAL_CHOICE_DIALOG_ID = 8;
constexpr int32_t SYSTEM_TIMER_ID = 19;
// The progress bar manager and the two mails its senders in the lower
// layers (file copies, picture saves) use, so that a step reaches it.
constexpr int32_t PROGRESS_BAR_MANAGER_ID = 21;
constexpr int32_t PROGRESS_MAIL_STEP = 53;
constexpr int32_t PROGRESS_MAIL_SHOW = 61;
constexpr int32_t SYS_TOOL_BAR_ID = 24;
// The application layer's blank cover over the imaging area (data 1 on, 0
// off), which Setup puts up while it is open; the image list window's
// disable and enable around Setup and a cine's save.
constexpr int32_t APP_LAYER_MAIL_BLANK_COVER = 1311;
constexpr int32_t IMAGE_LIST_MAIL_DISABLE = 23040;
constexpr int32_t IMAGE_LIST_MAIL_ENABLE = 23041;
// The menu resource manager, and its answer of the active menu (the screen's
// system layer relays the system menu after a change of its size).
constexpr int32_t MENU_MANAGER_ID = 16;
constexpr int32_t MENU_MAIL_ACTIVE_MENU = 0x4076;
// The application layer's comment sub-layer, and the mails that move one of
// its sub-layers (the id as data) among its children: to the front of them,
// beneath the others' drawings, or to the back, the last child, drawn over
// them. The comment and body-mark tools send the second when their modes
// start.
constexpr int32_t COMMENT_LAYER_ID = 16401;
constexpr int32_t APP_LAYER_MAIL_TO_FRONT = 609;
constexpr int32_t APP_LAYER_MAIL_TO_BACK = 606;
// The USB device manager: the parameter layer's probe key reaches it, and
// so do the disc presence poller's changes.
constexpr int32_t USB_MANAGER_ID = 4322;
// A button of the imaging parameters asks for the USB probe's probe and
// patient dialog: the probe slots are told (mail 1941, data 255), and a
// mass-storage probe is woken with parameter 3 = 128.
constexpr int32_t USB_MAIL_PROBE_PATIENT = 4502;
// The power switch's question, published, whether everything may stop (a
// nonzero answer means "not yet"), and the request sent to the switch that
// raises it. Dialogs, the input methods and the cine saver in the lower
// layers answer it.
constexpr int32_t POWER_MAIL_OFF = 77;
// The switch itself: the sender of the question while a power-off is under
// way, which tells it from the same mail published for other reasons.
constexpr int32_t POWER_SWITCH_ID = 351;
// The main view's recording label (object 2): shown, hidden, and its text
// (data: the text); the video recorders' recording states send them.
constexpr int32_t VIEW_RECORD_MAIL_LABEL_ON = 20487;
constexpr int32_t VIEW_RECORD_MAIL_LABEL_OFF = 20489;
constexpr int32_t VIEW_RECORD_MAIL_TIME = 20719;
constexpr int32_t IMAGE_CLOCK_ID = 26;
constexpr int32_t IMAGE_BAR_ID = 28;
constexpr int32_t OPERATION_LOGGER_ID = 42;
// The operation logger's: upload the operation logs (param 0: an automatic
// upload), whether an automatic upload is due, the system has finished
// starting (the log's header is written).
constexpr int32_t OPLOG_MAIL_UPLOAD = 22573;
constexpr int32_t OPLOG_MAIL_UPLOAD_DUE = 22575;
constexpr int32_t OPLOG_MAIL_SYSTEM_READY = 22581;
constexpr int32_t BOARD_MONITOR_ID = 381;
constexpr int32_t SOFTKEY_BAR_ID = 865;
// The measurement manager: the runtime's root, which the measurement layer
// tells when a measurement's values go.
constexpr int32_t MEAS_MANAGER_OBJECT_ID = 2141;
// The Print View key's report mail: the measurement manager hands it to its
// report processor, and an open print preview ends on it.
constexpr int32_t REPORT_MAIL_PRINT_VIEW = 3467;
// Setup opens: the measurement layer is cleared.
constexpr int32_t MEAS_MAIL_CLEAR_LAYER = 26575;
// The measurement preset dialog (Setup's "Measure Preset").
constexpr int32_t MEAS_PRESET_DIALOG_ID = 2153;
// The soft-key bar shows its deliver tab again; the deliver panel's reset
// asks for it.
constexpr int32_t SK_MAIL_DELIVER_TAB = 807;
constexpr int32_t LOGIN_MANAGER_ID = 874;
// Mails of the session manager (LOGIN_MANAGER_ID).
enum HSessionMail : int32_t {
  SESSION_MAIL_CLEAR_ADMIN_PASSWORD = 22531,
  SESSION_MAIL_CURRENT_USER = 22535,
  SESSION_MAIL_STARTUP_LOGIN = 22536,
  SESSION_MAIL_HAS_RIGHT = 22546,
  SESSION_MAIL_SESSION_DIALOG = 22547,
  SESSION_MAIL_SET_LOGIN = 22567,
  SESSION_MAIL_SERVICE_LOGIN = 22569,
};
constexpr int32_t DELIVER_MANAGER_ID = 929;
constexpr int32_t WIRELESS_PROBE_ID = 930;
constexpr int32_t MEAS_LAYER_ID = 2139;
// To the measurement layer from the image file handler, data an HElement*:
// a still's save adds the image's measurement group to that data set; its
// load hands over the groups read from the file, every value in memory.
constexpr int32_t MEAS_MAIL_SAVE_GRAPHICS = 26626;
constexpr int32_t MEAS_MAIL_RESTORE_GRAPHICS = 26477;
// To the measurement layer (data: an image area's id): what was drawn on
// that area and on the joint picture goes, each ruler being drawn told.
constexpr int32_t MEAS_MAIL_CLEAR_AREA = 26476;
// What a caliper asks the object it is drawn on (a measurement view, an
// axis): the rectangle it may draw in (result: a rectangle's address) and
// the two display flags it draws by.
constexpr int32_t CALIPER_MAIL_DRAW_BOUNDS = 27360;
constexpr int32_t CALIPER_MAIL_FLAG_A = 27370;
constexpr int32_t CALIPER_MAIL_FLAG_B = 27377;
// The parameter layer of the main screen; the USB icon shell tells it about
// USB storage.
constexpr int32_t PARAM_LAYER_ID = 867;
