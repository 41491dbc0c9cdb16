#!/usr/bin/env python3
"""Checks that every mail id, function id and fixed object id has one name.

A number that means one mail, one function item or one fixed object is
defined once, in the header of the area that owns it, and every other user
includes that header. A second definition of the same number (under the same
or another name) drifts from the first the day one of them changes, and the
two ends of a mail then stop hearing each other without any compiler noticing.

What counts as which kind is read from the code itself:
  mail id        a named constant whose name says Mail/MAIL, or that is the
                 mail argument of SendMail, PostMail, SendMailPackParam,
                 PublishMail*, SubscribeMail, UnsubscribeMail or of an
                 HMessage record, or that a handler compares with a mail id
                 (record.mailId ==, GetMailId() ==, case labels of a switch
                 on a mail id);
  function id    a named constant from 0x8000 to 0xFFFF whose name says
                 Func/FUNC/Function, or that is the item of PostUiInput* or is
                 compared with a function id;
  object id      a named constant from 1 to FIXED_ID_LIMIT whose name ends in
                 Id/_ID or says ObjectId/OBJECT_ID, or that is the receiver of
                 SendMail, PostMail or SendMailPackParam.
A use counts for the constants of the file it is in and of the headers that
file includes (directly or through one more header), so that a local kIdle
of a state machine is not taken for somebody else's idle mail. Names that
say a count, size, limit, kind or index are no ids. A constant is one kind
only, in this order. Named constants are constexpr and const definitions,
enumerators and #define lines whose value is an integer literal.

  scripts/check-ids.py           the check (exit 1, a line per finding)
  scripts/check-ids.py --list    every id it recognises, by kind and number

It also refuses a number written where an id is expected: the receiver and
the mail of SendMail, PostMail and SendMailPackParam (either end of a choice
too), the item of PostUiInput*, a case label of a switch on a mail id (not
of a switch nested in it). Sites written before this rule stand in
scripts/literal-ids-allowed.txt until they get their names.
"""
import argparse
import bisect
import os
import re
import sys
from collections import defaultdict

from program_sources import REPOSITORY, add_root_argument, chosen_root, source_files

ROOT = REPOSITORY
FIXED_ID_LIMIT = 8192

# Mails are answered per receiver, so two receivers may give one number two
# meanings in their private blocks. Each entry names the kind and the number,
# the one name each meaning has and whose each is; a number that gains
# another definition, even under a listed name, is reported again.
EXCEPTIONS = {
    ('mail', 2521): ('MAIL_KPM_EDITED_SET kSettingNotify', 'the menu preset panel\'s edited set; a volume '
                     'sub-preset page\'s notice to its dialog'),
    ('mail', 64): ('RES_MAIL_OWNER kDrivesChangedNotify', 'the resource manager\'s owner mail; the file dialogs\' '
                   'drive chooser\'s notice to its dialog'),
    ('mail', 1): ('LOOP_MAIL_IDLE WN_CHECK_TOGGLED', 'the message loop\'s idle broadcast; a check box\'s notice'),
    # Key mail 3 of the input managers; a graph object's notice to its children.
    ('mail', 3): ('INPUT_MAIL_KEY GN_PARENT_DISABLED', 'input key; parent disabled'),
    ('mail', 4): ('INPUT_MAIL_KEY2 WN_CLICK kMKey', 'second key mail of the input managers; a control\'s click '
                  'notice to its parent; an event of the display mode\'s state machine'),
    ('mail', 5): ('LOOP_MAIL_CLOSE_DIALOGS SN_SORT_COLUMN', 'the message loop\'s close of the dialogs; a scroll '
                  'view\'s notice'),
    ('mail', 6): ('DLG_MAIL_CLOSE_6 WN_NODE_MOVE kPwKey', 'a dialog\'s close code; a tree control\'s notice; a '
                  'display-mode event'),
    ('mail', 7): ('DLG_MAIL_CLOSE_7 WN_LEFT_PRESS', 'a dialog\'s close code; a control\'s press notice'),
    # A count of idle mails read as a mail by its name; a body-mark thumbnail's pick notice.
    ('mail', 300): ('kIdleMailsShown kNotifyPick', 'the front-end console\'s count of idle mails; a browser '
                    'thumbnail\'s notice to the browser'),
    ('mail', 8): ('INPUT_MAIL_CLOSE WN_POINTER_ENTERED kBodyMarksToImage', 'the close broadcast; a control\'s '
                  'notice to its parent; the patient application\'s own word to the body-mark layer'),
    ('mail', 9): ('WN_POINTER_LEFT SK_MAIL_PUBLISH_CHANGE kWideView', 'a control\'s notice to its parent; the soft '
                  'keys\' change broadcast; an event of the display mode\'s state machine'),
    ('mail', 13): ('COMBO_MAIL_OPENING UI_MAIL_OFF_STATES', 'the combo box\'s notice to its parent; the UI '
                   'centre\'s off states'),
    ('mail', 14): ('UI_MAIL_ITEM_STATES CALENDAR_MAIL_OUTSIDE COMBO_MAIL_CLOSED kMailPanelAction',
                   'the UI centre\'s item states; the calendar\'s, the combo box\'s and the TGC panel\'s own notices'),
    ('mail', 15): ('PANEL_MAIL_SET_TARGET WN_UP_DOWN', 'the logical panel\'s; an up/down control\'s notice'),
    ('mail', 61): ('PROGRESS_MAIL_SHOW kEnterNotice', 'the progress window\'s; the pressure edit\'s Enter notice '
                   'to its dialog'),
    ('mail', 16): ('PANEL_MAIL_RELEASE_TARGET WN_FOCUS_LOST', 'the logical panel\'s; a control\'s notice'),
    ('mail', 17): ('PANEL_MAIL_TARGET_RECORD WN_FOCUS_GAINED kSingleB', 'the logical panel\'s; a control\'s notice; '
                   'a display-mode event'),
    ('mail', 18): ('PANEL_MAIL_ADD_KEY_MAP WN_TEXT_CHANGED', 'the logical panel\'s; a control\'s notice'),
    ('mail', 19): ('PANEL_MAIL_REMOVE_KEY_MAP WN_SCROLL_POS', 'the logical panel\'s; a scroll bar\'s notice'),
    ('mail', 20): ('IV_CLICK_ON_NOTHING PSC_MAIL_BOX_OPENED', 'an item view\'s notice; the message box\'s '
                   'broadcast to the power-save controller'),
    ('mail', 21): ('MENU_MAIL_FOCUS WN_LEFT_RIGHT kMenu COMMENT_MAIL_MENU_SHOWN',
                   'the menu\'s; a control\'s notice; a cine state\'s event; the menu manager\'s notice the comment '
                   'board hears'),
    ('mail', 22): ('MEAS_TOUCH_MAIL_CHECKED UI_MAIL_MARK_STATE MENU_MAIL_CHECK_SIGN PAGE_SWITCHED',
                   'the measurement buttons\', the UI centre\'s, the menu\'s and the page control\'s own'),
    ('mail', 23): ('MEAS_TOUCH_MAIL_CURRENT GN_FOCUS_NEXT MENU_RES_SELECTION_CHOSEN',
                   'the measurement buttons\', the graph objects\' and the menu manager\'s own'),
    ('mail', 24): ('GN_FOCUS_PREV SCREEN_MAIL_REDRAWN', 'a graph object\'s focus move to its parent; the '
                  'screen\'s redraw broadcast'),
    ('mail', 32): ('PANEL_MAIL_CAPS_LOCK_STATE CALENDAR_MAIL_CHOSEN', 'the panel\'s caps lock broadcast; the '
                  'calendar\'s notice to its owner'),
    ('mail', 26): ('GN_FOCUS_LEFT IME_MAIL_SET_LANGUAGE', 'a graph object\'s focus move; the input-method manager\'s language'),
    ('mail', 27): ('GN_FOCUS_RIGHT IME_MAIL_ENGLISH', 'a graph object\'s focus move; the input-method manager\'s'),
    ('mail', 28): ('GN_FOCUS_UP IME_MAIL_PASS_THROUGH kVolumeSwitch', 'a graph object\'s focus move; the input-method '
                   'manager\'s; a display-mode event'),
    ('mail', 29): ('GN_FOCUS_DOWN IME_MAIL_TYPE', 'a graph object\'s focus move; the input-method manager\'s'),
    ('mail', 30): ('INPUT_MAIL_ERASE_COUNT GN_FOCUS_IGNORED', 'the input managers\'; a graph object\'s'),
    ('mail', 31): ('MAIL_LOCALE_LANGUAGE_QUERY GN_FOCUS_RELEASE', 'the locale store\'s; a graph object\'s'),
    ('mail', 35): ('MENU_RES_LEFT TV_ACTIVATED', 'the menu manager\'s; a tree view\'s notice'),
    ('mail', 36): ('MENU_RES_TOP SN_HORIZONTAL_OFFSET', 'the menu manager\'s; a scroll view\'s notice'),
    ('mail', 37): ('MENU_RES_SHOW MENU_NOTIFY_MAKE_CURRENT', 'the menu manager\'s; a menu\'s notice to its owner'),
    ('mail', 38): ('IV_ACTIVATED MENU_MAIL_QUERY_OPERABLE MENU_RES_IS_SHOWN', 'an item view\'s notice; the menu '
                   'strategies\' and the menu manager\'s own'),
    ('mail', 40): ('RES_MAIL_SUSPEND ITEM_MAIL_RIGHT_CLICK', 'the resource managers\'; an item\'s notice'),
    ('mail', 41): ('RES_MAIL_RESUME ITEM_MAIL_CLICK_OFF', 'the resource managers\'; an item\'s notice'),
    ('mail', 42): ('ITEM_MAIL_CLICK_ON MAIL_SORT_TREE', 'an item\'s notice; the tree view\'s own'),
    ('mail', 43): ('MAIL_KNOB_ACTIVATE MENU_MAIL_EXECUTED', 'the knob\'s activate broadcast to the scrolling '
                   'views; a menu row\'s notice to its menu'),
    ('mail', 44): ('DEVICE_MAIL_ARRIVAL WN_SCROLL_STATE', 'a device came; a control\'s notice'),
    ('mail', 45): ('DEVICE_MAIL_REMOVAL WN_CONTENT_SIZE', 'a device went; a control\'s notice'),
    ('mail', 50): ('CLOCK_MAIL_SET_DATE_TIME WN_SLIDE_RANGE', 'the system clock\'s; a control\'s notice'),
    ('mail', 53): ('SCREEN_MAIL_STARTUP_STATUS PROGRESS_MAIL_STEP', 'the start-up\'s progress to the screen; the '
                   'progress bar manager\'s step'),
    ('mail', 56): ('INPUT_MAIL_ADD_CURSOR_BUTTONS MENU_MAIL_NEXT_PAGE TOOLBAR_ADD_SPEC',
                   'the input managers\', the menu\'s and the tool bars\' own'),
    ('mail', 57): ('INPUT_MAIL_DROP_CURSOR_BUTTONS TOOLBAR_REMOVE_KEY kNotifyTipShown',
                   'the input managers\'; the tool bars\'; a tool button\'s notice'),
    ('mail', 58): ('INPUT_MAIL_SELECT WN_TIP_ARMED', 'the select broadcast; a control\'s tooltip question to its '
                   'parent'),
    ('mail', 60): ('LV_MAIL_BACKSPACE_KEY PROGRESS_MAIL_HIDE', 'the list view\'s; the progress bar\'s'),
    ('mail', 62): ('LOOP_MAIL_LONG_IDLE SN_VIEWPORT_WIDTH', 'the message loop\'s long-idle broadcast; a scroll '
                   'view\'s notice'),
    ('mail', 63): ('MENU_MAIL_REPOSITION_SUBMENU SN_VIEWPORT_HEIGHT', 'the menu\'s; a scroll view\'s notice'),
    ('mail', 65): ('LAYER_MAIL_HIDE_BARS TV_NODE_SELECTED', 'the screen layers\'; a tree view\'s notice'),
    ('mail', 96): ('MODEL_ROWS_INSERTED WN_INPUT_REFUSED', 'an item model\'s notice to its views; a control\'s '
                   'notice to its parent'),
    # Two dialogs' own control ids, which are their controls' notice codes.
    ('mail', 32770): ('kPageDownId GROWTH_ID_NEXT', 'the image list window\'s page-down button; the growth-curve '
                      'dialog\'s next-page button'),
    ('mail', 66): ('SK_MAIL_ZOOM LAYER_MAIL_SHOW_BARS', 'the soft-key bar\'s; the screen layers\''),
    ('mail', 76): ('MAIL_DISC_MOUNTED SN_HEADER_SHIFTED', 'the disc side of the status area\'s; a scroll view\'s '
                   'notice'),
    ('mail', 77): ('POWER_MAIL_OFF WN_DEFAULT_BUTTON', 'the power switch\'s question; a dialog\'s default button '
                   'notice'),
    ('mail', 79): ('DLG_MAIL_SHOWN ZOOM_MAIL_RESET', 'the dialogs\' broadcast; the screen zoom\'s'),
    ('mail', 67): ('INPUT_MAIL_SCREEN_DISPATCH TV_NODE_EXPANDED', 'the mouse manager\'s question; a tree view\'s '
                  'notice'),
    ('mail', 84): ('DEVICE_MAIL_PORT_ARRIVAL LV_MAIL_SELECTION', 'a device interface came (the USB-serial '
                   'accessories\' copy); a list view\'s selection notice to its parent'),
    ('mail', 88): ('MAIL_POPUP_GONE MENU_MAIL_SUBMENU_GONE PAGE_HAS_SCROLLER', 'a combo box\'s or date edit\'s '
                  'popup to its owner; a submenu to its owning menu; the page control\'s question'),
    ('mail', 89): ('MENU_MAIL_CLOSE_SUBMENU TIME_EDIT_MAIL_FORMAT kMailResourceLost',
                   'the menu\'s, the time edit\'s and the main view\'s own'),
    ('mail', 90): ('MAIL_DATE_FORMAT SN_COLUMN_BORDER', 'the date edit\'s; a scroll view\'s notice'),
    ('mail', 91): ('VIEW_MAIL_MOUSE_REFRESH MAIL_SPIN_VALUE', 'the main view\'s; the spin box\'s'),
    ('mail', 93): ('DLG_MAIL_OK COMBO_NOTIFY_SELECTION', 'the dialogs\'; the combo box\'s notice'),
    ('mail', 94): ('MAIL_DRIVE_CHANGE TREE_NOTIFY_ADDED', 'the USB device manager\'s drive change; a tree node\'s '
                   'notice'),
    ('mail', 95): ('IV_HOVER_MOVED MENU_RES_STRATEGY', 'an item view\'s notice; the menu manager\'s'),
    ('mail', 99): ('MODEL_ROWS_REORDERED MENU_NOTIFY_CLOSE_POPUPS', 'an item model\'s notice; a menu\'s'),
    ('mail', 101): ('MODEL_RANGE_REMOVING MENU_NOTIFY_NO_DEFAULT', 'an item model\'s notice; a menu\'s'),
    ('mail', 102): ('MODEL_INDEXES_CHANGED MENU_NOTIFY_MOVE_BACK', 'an item model\'s notice; a menu\'s'),
    ('mail', 103): ('MODEL_RESET MENU_NOTIFY_MOVE_FORWARD', 'an item model\'s notice; a menu\'s'),
    ('mail', 107): ('SN_VERTICAL_OFFSET POWER_SAVE_MAIL_VETO', 'a scroll view\'s notice; the power-save veto question'),
    ('mail', 108): ('SN_FIT_COLUMN kMailUserPortGone POWER_SAVE_MAIL_BACKGROUND', 'a scroll view\'s notice; the serial port '
                    'manager\'s; the power-save background question'),
    ('mail', 109): ('POWER_MAIL_SAVE_STATE KEY_APP_MAIL_REENABLE WN_BACK_COLOR kMailUserPortCame',
                    'the power switch\'s, the key application\'s, a control\'s and the serial port manager\'s'),
    ('mail', 112): ('INPUT_MAIL_CLOSE2 MENU_NOTIFY_REPOSITION WLAN_MAIL_HIDE', 'a second close broadcast; a menu '
                    'title\'s notice to its menu; the wireless probe panel\'s own'),
    ('mail', 113): ('VIEW_MAIL_TOGGLE_MENU MENU_NOTIFY_SIZE_CHANGED', 'the main view\'s; a menu\'s notice'),
    ('mail', 114): ('VIEW_MAIL_CLOSE_MENU MENU_NOTIFY_KNOB_ACTIVE MENU_MAIL_FUNCTION_LIST_CHANGED',
                    'the main view\'s; a menu\'s notice to its owner and the menu\'s own mail'),
    ('mail', 115): ('WN_TOUCH_PRESS kSavePresetMail', 'a control\'s notice; the image\'s preset store'),
    ('mail', 116): ('IMAGING_MAIL_FREEZE_REQUEST WN_TOUCH_RELEASE', 'the imaging system\'s freeze request; a '
                    'control\'s touch release notice'),
    ('mail', 118): ('HELP_BAR_MAIL_TRANSIENT WN_SLIDER_STEP', 'the help bar\'s; a slider\'s notice'),
    ('mail', 517): ('PANEL_MAIL_STARTED BATTERY_ICON_MAIL', 'the panel\'s start; the battery icon\'s picture'),
    ('mail', 565): ('DELIVER_MAIL_RECEIVED KEY_APP_MAIL_DATA', 'the deliver panel\'s; the key application\'s'),
    ('mail', 1301): ('PARAM_MAIL_PATIENT_RECORD_COPY PATIENT_MAIL_FORMATS_CHANGED', 'the parameter layer\'s own, '
                     'with a record it deletes; the patient side\'s formats broadcast'),
    # A key mail the comment board takes while a comment mode is on; a
    # widget's notice that the left button went up.
    ('mail', 78): ('COMMENT_MAIL_CHANGE_KEY WN_LEFT_RELEASE', 'the comment board\'s Change key; a widget\'s left '
                   'button release'),
    ('mail', 2243): ('FREEZE_MAIL_ANNOUNCE ZOOMPIC_MAIL_CLOSE_ALL', 'the imaging freeze notice; the zoomed '
                     'picture\'s close'),
    ('mail', 2337): ('STATIC_IMG_MAIL_END CH_GEOMETRY kGeometryParaId', 'the still-image layer\'s; a B image '
                     'change, the transform\'s publication'),
    ('mail', 25078): ('BODYMARK_MAIL_MARKER_MOVE kGestureMail', 'a body mark\'s marker move; the pointer gestures '
                      'on a zoomed B picture'),
    ('mail', 2454): ('DEBUG_MAIL_RULER_QUERY kImageSetting', 'the debug ruler\'s; the imaging system\'s'),
    ('mail', 4021): ('VIEW_NOTIFY_MARK_CONVERT NOTIFY_PRESET_DATA_FOLDER', 'an image view\'s notice; a preset data '
                     'server\'s'),
    ('mail', 4022): ('VIEW_NOTIFY_COLOR_CONVERT NOTIFY_PRESET_FILE_PATH', 'an image view\'s notice; a preset data '
                     'server\'s'),
    ('mail', 4023): ('VIEW_NOTIFY_B_CONVERT NOTIFY_PRESET_META_TABLES', 'an image view\'s notice; a preset data '
                     'server\'s'),
    ('mail', 4024): ('NOTIFY_PRESET_META_ADD PREVIEW_PAGE_INFO kAmiSetChangedNotify kNoteDispValue',
                     'a preset data server\'s; the print preview\'s page to its dialog; the anatomical M line '
                     'set\'s change to its image; a back-end parameter\'s value to its image'),
    ('mail', 4025): ('NOTE_BACKEND_CHANGED NOTIFY_PRESET_FACTORY_FOLDER', 'an image\'s notice; a preset data '
                     'server\'s'),
    ('mail', 4496): ('FILE_MAIL_LOAD MAIL_LOAD_PRESET MEDIA_MAIL_LOAD', 'the file manager\'s load item; the preset '
                     'manager\'s; a file a viewer is to show'),
    ('mail', 4497): ('FILE_MAIL_SAVE MAIL_SAVE_PRESET', 'the file manager\'s save item; the preset manager\'s'),
    ('mail', 26598): ('MEAS_PRESET_MAIL_PUT_DATA RPT_TEMPLATE_MAIL_SET RPT_CUSTOM_STUDY_MAIL_SET',
                      'a measurement preset store\'s put-data mail; the report template store\'s store-the-list '
                      'mail; the custom report studies\' take-this-tree mail'),
    ('mail', 26597): ('MEAS_PRESET_MAIL_GET_DATA RPT_CUSTOM_STUDY_MAIL_GET', 'a measurement preset store\'s get-data '
                      'mail; the custom report studies\' copy-the-tree mail'),
    ('mail', 26504): ('OB_STAGE_MAIL_PUT_BLOCK kStoreChoice', 'the OB pages\' staged author block; a caliper '
                      'panel\'s chosen items to its page'),
    ('mail', 26505): ('OB_STAGE_MAIL_GET_BLOCK kGetChoice', 'the OB pages\' copy of the author block; a caliper '
                      'panel\'s ask for its page\'s chosen items'),
    ('mail', 26455): ('GA_MAIL_USER_FORMULAS OB_STAGE_MAIL_GET_FORMULAS', 'the GA calculator\'s user formula '
                      'records; the OB pages\' staged formulas of a kind'),
    ('mail', 2): ('LOOP_MAIL_IDLE_TICKS WN_GROUP_CHANGED', 'the message loop\'s idle tick broadcast; a radio group\'s '
                  'change notice to its parent'),
    ('mail', 70): ('FILE_DLG_MAIL_UNLOCK kTreeNotifyNodePath', 'the file dialogs\' unlock broadcast; a file tree '
                   'view\'s notice'),
    ('mail', 3203): ('kOpenItemMail kNetworkCineMail', 'the image list window\'s open-item mail; the patient '
                     'application\'s cine saved and copied to network storage'),
}

INT = r'(?:0[xX][0-9a-fA-F]+|\d+)[uUlL]*'
VALUE = re.compile(r'^\(?\s*(?:static_cast\s*<\s*[\w:]+\s*>\s*\(\s*)?(-?)\s*(' + INT + r')\s*\)?\s*\)?$')
DEFINE = re.compile(r'^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)[ \t]+\(?(' + INT + r')\)?[ \t]*$', re.M)
CONSTANT = re.compile(r'const(?:expr)?\b([^;{}]*);')
ENUM = re.compile(r'enum\b(?:\s+(?:class|struct))?(?:\s+[A-Za-z_]\w*)?(?:\s*:\s*[\w:]+)?\s*\{([^{}]*)\}')
NAME_BEFORE = re.compile(r'([A-Za-z_]\w*)\s*$')

# Calls whose arguments are (receiver, mail, ...), (mail, ...) and (item, ...).
# Each pattern starts with a literal, which keeps the scan fast.
RECEIVER_MAIL = ('SendMail', 'PostMail', 'SendMailPackParam')
MAIL_FIRST = ('PublishMail', 'PublishMailPackBoth', 'PublishMailPackParam', 'PublishMailPackData',
              'SubscribeMail', 'UnsubscribeMail')
CALL = re.compile(r'Mail\w*\s*\(|HMessage\s*(?:\w+\s*)?[({]|PostUiInput\w*\s*\(')
NAME_TOKEN = r'((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)'
COMPARE = re.compile(r'[!=]=')
MAIL_SIDE = re.compile(r'(?:\bmailId|\bGetMailId\s*\(\s*\))$')
FUNC_SIDE = re.compile(r'(?:[Ff]unctionId(?:\s*\([^()]*\))?|\bitemId)$')
LEFT_NAME = re.compile(r'(?<![\w:])' + NAME_TOKEN + r'$')
RIGHT_NAME = re.compile(NAME_TOKEN + r'(?![\w(])')
SWITCH_MAIL = re.compile(r'switch\s*\(\s*[\w.>-]*(?:mailId|GetMailId\s*\(\s*\))\s*\)\s*\{')
CASE = re.compile(r'\bcase\s+' + NAME_TOKEN + r'\s*:(?!:)')
SWITCH_ANY = re.compile(r'\bswitch\s*\((?:[^(){}]|\([^(){}]*\))*\)\s*\{')
CASE_LITERAL = re.compile(r'\bcase\s+(-?\s*' + INT + r')\s*(?:\.\.\.[^:]*)?:')

MAIL_NAME = re.compile(r'mail', re.I)
# Receiver codes, queue sizes and limits of the mail kernel are no mail ids.
NOT_MAIL_NAME = re.compile(r'mailbox|MAIL_(?:PUBLISH|BROADCAST)$|LIMIT|COUNT|SIZE|MAX|Count|Size|Max|Limit|Length|LENGTH'
                           r'|_BASE$|Base$|Kind$|KIND|Index$|INDEX|Param$|PARAM$|Mails$')
FUNC_NAME = re.compile(r'func', re.I)
OBJECT_NAME = re.compile(r'(?:Id|_ID|ObjectId|OBJECT_ID)$')
# USB vendor and product ids, probe model ids, parameter ids, result codes
# and key codes end in Id too.
NOT_OBJECT_NAME = re.compile(r'Vendor|Product|ProbeId$|ParaId$|^VALIDATE_|Max|ImeId$|KeyId$')


def strip(text):
    """Comments, strings and characters become blanks; line breaks stay."""
    out = []
    i, n = 0, len(text)
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    for m in pattern.finditer(text):
        out.append(text[i:m.start()])
        chunk = m.group(0)
        if chunk.startswith('"') or chunk.startswith("'"):
            out.append(chunk[0] + ' ' * (len(chunk) - 2) + chunk[0])
        else:
            out.append(re.sub(r'[^\n]', ' ', chunk))
        i = m.end()
    out.append(text[i:n])
    return ''.join(out)


def split_top(text):
    """Splits at commas outside brackets."""
    if not any(c in text for c in '(<[{)>]}'):
        parts, start = [], 0
        for part in text.split(','):
            parts.append((start, part))
            start += len(part) + 1
        return parts
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in '(<[{':
            depth += 1
        elif c in ')>]}':
            depth -= 1
            if depth < 0:
                text = text[:i]
                break
        elif c == ',' and depth == 0:
            parts.append((start, text[start:i]))
            start = i + 1
    parts.append((start, text[start:]))
    return parts


def declarator(part):
    """(name, its offset, value) of 'type name = literal' or 'name{literal}'."""
    eq = min((i for i in (part.find('='), part.find('{')) if i >= 0), default=-1)
    if eq < 0:
        return None
    name = NAME_BEFORE.search(part, 0, eq)
    if not name:
        return None
    value = literal(part[eq + 1:].rstrip().rstrip('}'))
    return None if value is None else (name.group(1), name.start(1), value)


def literal(text):
    m = VALUE.match(text.strip())
    if not m:
        return None
    digits = m.group(2).rstrip('uUlL')
    value = int(digits, 16) if digits[:2] in ('0x', '0X') else int(digits, 10)
    return -value if m.group(1) else value


class Definition:
    __slots__ = ('name', 'value', 'path', 'line')

    def __init__(self, name, value, path, line):
        self.name, self.value, self.path, self.line = name, value, path, line


def definitions(path, text):
    lines = LineIndex(text)
    found = []
    for m in DEFINE.finditer(text):
        found.append(Definition(m.group(1), literal(m.group(2)), path, lines.at(m.start(1))))
    for m in CONSTANT.finditer(text):
        body = m.group(1)
        for offset, part in split_top(body):
            d = declarator(part)
            if d:
                name, at, value = d
                found.append(Definition(name, value, path, lines.at(m.start(1) + offset + at)))
    for m in ENUM.finditer(text):
        body = m.group(1)
        next_value = 0
        for offset, part in split_top(body):
            name = re.match(r'\s*([A-Za-z_]\w*)\s*(?:=\s*(.*?))?\s*$', part, re.S)
            if not name:
                continue
            if name.group(2) is None:
                value = next_value
            else:
                value = literal(name.group(2))
            if value is not None:
                found.append(Definition(name.group(1), value, path,
                                        lines.at(m.start(1) + offset + name.start(1))))
                next_value = value + 1
            else:
                next_value = None
    return found


class LineIndex:
    """Line numbers of offsets, counted once from the nearest offset asked before."""

    def __init__(self, text):
        self.text = text
        self.known = [(0, 1)]

    def at(self, pos):
        i = bisect.bisect_right(self.known, (pos, float('inf'))) - 1
        start, line = self.known[i]
        line += self.text.count('\n', start, pos)
        bisect.insort(self.known, (pos, line))
        return line


def arguments(text, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren."""
    depth, start, args = 0, open_paren + 1, []
    for i in range(open_paren, min(len(text), open_paren + 2000)):
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append(text[start:i])
                return args
        elif c == ',' and depth == 1:
            args.append(text[start:i])
            start = i + 1
    return args


def last_name(arg):
    m = re.fullmatch(r'\s*(?:static_cast\s*<[^<>]*>\s*\(\s*)?' + NAME_TOKEN + r'\s*\)?\s*', arg)
    return m.group(1).split('::')[-1] if m else None


def choices(arg):
    """The values an argument passes: itself, or both ends of a choice
    (up ? kStepUp : kStepDown), so that a mail sent either way is one."""
    depth, ask = 0, None
    for i, c in enumerate(arg):
        if c in '([{<':
            depth += 1
        elif c in ')]}>':
            depth -= 1
        elif depth == 0 and c == '?' and ask is None:
            ask = i
        elif depth == 0 and c == ':' and ask is not None and arg[i - 1] != ':' and arg[i + 1:i + 2] != ':':
            return [arg[ask + 1:i], arg[i + 1:]]
    return [arg]


def chosen_names(arg):
    return [last_name(a) for a in choices(arg)]


def uses(text, mails, functions, objects):
    """Names that the code uses as mails, function items and receivers."""
    for m in CALL.finditer(text):
        word = word_at(text, m.start())
        args = arguments(text, m.end() - 1) if text[m.end() - 1] in '({' else []
        if word in RECEIVER_MAIL and len(args) >= 2:
            add(objects, *chosen_names(args[0]))
            add(mails, *chosen_names(args[1]))
        elif word in MAIL_FIRST and args:
            add(mails, *chosen_names(args[0]))
        elif word == 'HMessage' and len(args) >= 3:
            add(mails, *chosen_names(args[2]))
        elif word.startswith('PostUiInput') and args:
            add(functions, *chosen_names(args[0]))
    for m in COMPARE.finditer(text):
        left = text[max(0, m.start() - 80):m.start()].rstrip()
        right = text[m.end():m.end() + 80].lstrip()
        left_name = LEFT_NAME.search(left)
        right_name = RIGHT_NAME.match(right)
        right_tail = re.match(r'[\w.>()-]*?(?:mailId\b|GetMailId\s*\(\s*\)|[Ff]unctionId\b|itemId\b)', right)
        if MAIL_SIDE.search(left) and right_name:
            add(mails, right_name.group(1).split('::')[-1])
        elif FUNC_SIDE.search(left) and right_name:
            add(functions, right_name.group(1).split('::')[-1])
        elif left_name and right_tail:
            target = functions if right_tail.group(0).endswith(('unctionId', 'itemId')) else mails
            add(target, left_name.group(1).split('::')[-1])
    for m in SWITCH_MAIL.finditer(text):
        for c in CASE.finditer(text, m.end(), block_end(text, m.end())):
            add(mails, c.group(1).split('::')[-1])


def literal_ids(text):
    """(offset, what, literal) of each number written where an id is
    expected: the receiver and mail of a send or post, the item of a UI
    input, the case label of a switch on a mail id."""
    found = []

    def check(at, what, arg):
        for part in choices(arg):
            if literal(part) is not None:
                found.append((at, what, part.strip()))

    for m in CALL.finditer(text):
        word = word_at(text, m.start())
        if text[m.end() - 1] != '(':
            continue
        if word in RECEIVER_MAIL or word.startswith('PostUiInput'):
            args = arguments(text, m.end() - 1)
            if word in RECEIVER_MAIL and len(args) >= 2:
                check(m.start(), f'the receiver of {word}', args[0])
                check(m.start(), f'the mail of {word}', args[1])
            elif word.startswith('PostUiInput') and args:
                check(m.start(), f'the item of {word}', args[0])
    for m in SWITCH_MAIL.finditer(text):
        end = block_end(text, m.end())
        # A switch inside it (on an operation, a parameter) has labels of its own.
        inner = [(i.start(), block_end(text, i.end())) for i in SWITCH_ANY.finditer(text, m.end(), end)]
        for c in CASE_LITERAL.finditer(text, m.end(), end):
            if not any(a <= c.start() < b for a, b in inner):
                found.append((c.start(), 'a case of a switch on a mail id', c.group(1)))
    return sorted(found)


def block_end(text, start):
    """The offset just past the } that closes the block opened before start."""
    depth, i = 1, start
    while i < len(text) and depth:
        c = text[i]
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
        i += 1
    return i


def word_at(text, pos):
    """The whole identifier that holds the character at pos."""
    start = pos
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] == '_'):
        start -= 1
    end = pos
    while end < len(text) and (text[end].isalnum() or text[end] == '_'):
        end += 1
    return text[start:end]


def add(names, *found):
    for name in found:
        if name:
            names.add(name)


def kind_of(d, used_as):
    """used_as(d, k): the code uses d's name as a mail (0), item (1), receiver (2)."""
    if d.value is None:
        return None
    if d.value > 0 and ((MAIL_NAME.search(d.name) and not NOT_MAIL_NAME.search(d.name)) or used_as(d, 0)):
        return 'mail'
    if 0x8000 <= d.value <= 0xFFFF and (FUNC_NAME.search(d.name) or used_as(d, 1)):
        return 'function'
    if 1 <= d.value <= FIXED_ID_LIMIT and ((OBJECT_NAME.search(d.name) and not NOT_OBJECT_NAME.search(d.name))
                                           or used_as(d, 2)):
        return 'object'
    return None


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def scan():
    texts, raw = {}, {}
    for rel in source_files(ROOT):
        with open(os.path.join(ROOT, rel), encoding='utf-8', errors='replace') as f:
            raw[rel] = f.read()
            texts[rel] = strip(raw[rel])
    # A name is taken for a mail, an item or a receiver where it is used so:
    # in the file that defines it or in a file that includes that one (or
    # includes a header that does), never by a like name somewhere else.
    used = {}
    found = []
    literals = []
    includers = defaultdict(set)
    for rel, text in texts.items():
        if 'case' in text or 'Mail' in text or 'PostUiInput' in text:
            lines = LineIndex(text)
            literals += [(rel, lines.at(at), what, value) for at, what, value in literal_ids(text)]
        used[rel] = (set(), set(), set())
        uses(text, *used[rel])
        found += definitions(rel, text)
        for m in INCLUDE.finditer(raw[rel]):
            includers[m.group(1)].add(rel)
    near_cache = {}

    def near(path):
        if path not in near_cache:
            files = {path} | includers.get(path, set())
            for f in list(files):
                files |= includers.get(f, set())
            near_cache[path] = sorted(files)
        return near_cache[path]

    def used_as(d, which):
        return any(d.name in used[f][which] for f in near(d.path))

    by_kind = defaultdict(lambda: defaultdict(list))
    for d in found:
        kind = kind_of(d, used_as)
        if kind:
            by_kind[kind][d.value].append(d)
    return by_kind, literals


# The numbers written at send sites and mail cases before the check refused
# them, each still to be given its owner's name: path, number, where
# (receiver, mail, item or case), one line each. A site not listed fails.
ALLOWED_LITERALS = 'scripts/literal-ids-allowed.txt'


def literal_key(path, what, value):
    where = next(w for w in ('receiver', 'item', 'case', 'mail') if w in what)
    return f'{path} {value} {where}'


def without_allowed(literals):
    """The literals the list does not allow, and the list's lines that
    allow nothing any more."""
    allowed = defaultdict(int)
    path = os.path.join(ROOT, ALLOWED_LITERALS)
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.split('#', 1)[0].strip()
                if line:
                    allowed[' '.join(line.split())] += 1
    left = []
    for lit in literals:
        key = literal_key(lit[0], lit[2], lit[3])
        if allowed.get(key, 0) > 0:
            allowed[key] -= 1
        else:
            left.append(lit)
    return left, sorted(k for k, n in allowed.items() for _ in range(n))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--list', action='store_true', help='every id it recognises')
    add_root_argument(ap)
    args = ap.parse_args()
    global ROOT
    ROOT = chosen_root(args)
    by_kind, literals = scan()
    if args.list:
        for kind in sorted(by_kind):
            for value in sorted(by_kind[kind]):
                for d in by_kind[kind][value]:
                    print(f'{kind} {value} {d.name} {d.path}:{d.line}')
        return 0
    findings = []
    counts = defaultdict(int)
    for kind in sorted(by_kind):
        for value in sorted(by_kind[kind]):
            defs = by_kind[kind][value]
            if len(defs) < 2:
                continue
            allowed = EXCEPTIONS.get((kind, value))
            names = sorted(d.name for d in defs)
            if allowed and names == sorted(allowed[0].split()):
                continue
            counts[kind] += 1
            first = defs[0]
            for d in defs[1:]:
                findings.append(f'{d.path}:{d.line}: {kind} id {value} ({d.name}) is defined again; '
                                f'first as {first.name} at {first.path}:{first.line}')
    literals, stale = without_allowed(literals)
    for path, line, what, value in literals:
        findings.append(f'{path}:{line}: {value} written as {what}; use the name its owner gives it')
    for entry in stale:
        print(f'note: {ALLOWED_LITERALS} lists {entry}, which is no longer written: take the line out')
    for f in findings:
        print(f)
    if findings:
        summary = ', '.join(f'{counts[k]} {k} id(s)' for k in sorted(counts))
        if summary:
            print(f'{len(findings) - len(literals)} second definition(s): {summary}', file=sys.stderr)
        if literals:
            print(f'{len(literals)} literal id(s)', file=sys.stderr)
        return 1
    print('ids: every mail, function and fixed object id has one definition and is used by its name'
          f' (but the sites {ALLOWED_LITERALS} lists)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
