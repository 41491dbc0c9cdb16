#pragma once
// Object ids and mail ids of the preset stores.
#include <cstdint>

#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"


enum HPresetObjectId : int32_t {
  NET_ADAPTER_STORE_ID = 257,
  LOCALE_STORE_ID = 268,
  EXAM_LIBRARY_ID = 273,
  PERI_AND_NET_STORE_ID = 346,
  APP_LAYER_OBJECT = 833,
  MAINTENANCE_ID = 858,
  PRESET_DATA_MANAGER_PAGE_ID = 869,
  PRESET_MANAGER_ID = 870,
  SYSTEM_SERVER_ID = 876,
  EXAM_COMMON_DATA_ID = 896,
  IMG_KPM_STORE_ID = 900,
  OTHER_STORE_ID = 904,
  PANEL_CFG_STORE_ID = 905,
  SYSTEM_STORE_ID = 906,
  EXAM_POD_MAP_COMMON_ID = 914,
  LAW_STORE_ID = 916,
  NETWORK_STORAGE_STORE_ID = 919,
  SETUP_TREE_DIALOG_ID = 944,
  IMAGE_LIST_WINDOW_ID = 1404,
  MEAS_PROCESSOR_ID = 2142,
  BODYMARK_PRESET_PROXY_ID = 1355,
  MEAS_PRESET_PROXY_ID = 2137,
  COMMENT_PRESET_PROXY_ID = 2902,
  PUNCTURE_STORE_ID = 3564,
  CURRENT_EXAM_PARAM_ID = 3586,
  CURRENT_PROBE_PARAM_ID = 3662,
  RESTORE_DATA_SET_ID = 3729,
  DICOM_LOCAL_STORE_ID = 4240,
  DICOM_STORE_ID = 4241,
  PRINTER_STORE_ID = 4321,
};

enum HPresetMailId : int32_t {
  // To the maintenance (Setup opens): its model compatibility looked up again.
  MAINTENANCE_MAIL_REFRESH_COMPATIBILITY = 528,
  // To the general store: the unit system (0 metric, 1 imperial).
  MAIL_GENERAL_UNIT_SYSTEM = 23567,
  // To the general store: the screen layout (0 800 x 600, 1 1024 x 768,
  // 2 640 x 480), which also names the area saves capture.
  MAIL_GENERAL_SCREEN_LAYOUT = 23576,
  // To the general store: the comment font size (0..2), and whether
  // comments go when the exam mode or the probe changes.
  MAIL_GENERAL_COMMENT_FONT_SIZE = 23581,
  // To the general store: its other three-step comment size.
  MAIL_GENERAL_COMMENT_SECOND_SIZE = 23580,
  MAIL_GENERAL_CLEAR_COMMENTS = 23582,
  // To the exam-mode store (parameter: the exam mode): its comment store
  // read again, put back to its factory block, written.
  EXAM_MAIL_RELOAD_COMMENT = 27916,
  EXAM_MAIL_FACTORY_COMMENT = 27917,
  EXAM_MAIL_SAVE_COMMENT = 27918,
  // The same for its body-mark preset: saved, read again, put back to its
  // factory block.
  EXAM_MAIL_SAVE_BODYMARK = 27393,
  EXAM_MAIL_RELOAD_BODYMARK = 27490,
  EXAM_MAIL_FACTORY_BODYMARK = 27491,
  // To the restore data set: whether it answers the default queries now.
  MAIL_RESTORE_PHASE = 24340,
  MAIL_INSTALL_FACTORY = 527,
  // To the maintenance controller: Setup leaves the maintenance page.
  MAIL_LEAVE_MAINTENANCE = 568,
  MAIL_SETUP = 1026,
  MAIL_COPY_EXAM_MODE = 1027,
  MAIL_FACTORY_DATA_VERSION = 1063,
  MAIL_EXAM_MODES_CHANGED = 1099,
  // Broadcast when the Setup ends: the application reconfigures the machine.
  MAIL_END_SETUP = LOOP_MAIL_RECONFIGURE,
  MAIL_EXPORT_ALL = 1108,
  MAIL_EXPORT_IMAGE = 1109,
  MAIL_EXPORT_DICOM = 1110,
  MAIL_EXPORT_COMMON_CONFIG = 1111,
  MAIL_EXPORT_KEY_MENU = 1112,
  MAIL_EXPORT_EXAM_MODE = 1113,
  MAIL_EXPORT_PERIPHERAL = 1114,
  MAIL_EXPORT_SYSTEM = 1115,
  MAIL_IMPORT_ALL = 1119,
  MAIL_IMPORT_IMAGE = 1120,
  MAIL_IMPORT_DICOM = 1121,
  MAIL_IMPORT_COMMON_CONFIG = 1122,
  MAIL_IMPORT_KEY_MENU = 1123,
  MAIL_IMPORT_EXAM_MODE = 1124,
  MAIL_IMPORT_PERIPHERAL = 1125,
  MAIL_IMPORT_SYSTEM = 1126,
  MAIL_RESTORE_FACTORY = 1129,
  MAIL_LOCALE_FACTORY_STATE = 1130,
  MAIL_RELOAD_IMAGE_PRESETS = 1132,
  MAIL_RELOAD_EXAM_IMAGE = 1133,
  MAIL_OPEN_DATA_MANAGER = 1135,
  MAIL_OPEN_SETUP_PAGE = 1137,  // data: the function id of the page
  MAIL_RESTART_AFTER_SETUP = 1136,
  MAIL_SET_PROGRESS = 1140,
  MAIL_OPEN_EXAM_MODE_SETUP = 1201,
  // Image-preset keys of the colour blood-flow state (its mail id) and of
  // its rows of scale and wall filter per state (a colour kind in the high
  // byte of the query).
  IMG_PRESET_BLOOD_STATUS_MAIL = 24467,
  IMG_PRESET_IP_ROWS_MAIL = 24577,
  IMG_PRESET_BLOOD_ROWS_MAIL = 24578,
  // The contrast processing set's eight rows of six values.
  IMG_PRESET_CONTRAST_IP_ROWS_MAIL = 31155,
  MAIL_LOAD_PRESET = 4496,
  MAIL_SAVE_PRESET = 4497,
  MAIL_SETTINGS_SAVED = 4673,
  MAIL_REBUILD_PRESETS = 23820,
  MAIL_SETUP_ACTIVE = 23860,
  MAIL_IMAGING_STOPPED = IMAGING_MAIL_FROZEN_QUERY,
  MAIL_MARK_EXAM_MODES_CHANGED = 26531,
  MAIL_MEAS_PRESETS_CHANGED = 26561,
  MAIL_MEAS_LAYER_RELOAD = 26480,
};

// Answers of the transfer mails.
enum HTransferResult : int32_t {
  EXPORT_FAILED = 0,
  EXPORT_DONE = 1,
  EXPORT_NO_SPACE = 3,
  EXPORT_WRITE_PROTECTED = 4,
  IMPORT_NOT_OPENED = 0,
  IMPORT_WRONG_FORMAT = 1,
  IMPORT_WRONG_KIND = 2,
  IMPORT_UNPACK_FAILED = 3,
  IMPORT_DONE = 8,
  RESTORE_FAILED = 0,
  RESTORE_DONE = 1,
  RESTORE_NO_FACTORY_DATA = 2,
};
