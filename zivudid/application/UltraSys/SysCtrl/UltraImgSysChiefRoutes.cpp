// The chief controller's routing rows: command, notification, target, query,
// target mail, source message. A row without a notification of its own
// carries 2480, which nobody subscribes to.
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"

const ChiefRouteRow kChiefRouteRows[] = {
    // Re-dispatched as mail 2248 to its listeners. It comes first so that
    // the rows after it leave change id 0 without a notification.
    {25412, 2480, CHIEF_TO_LISTENERS, 0, 2248, 0},
    // The imaging core's general command: no query, no notification.
    {24463, 0, 3761, 0, 24463, 0},
    // An on/off value re-published under its own message id.
    {24935, 2230, 3502, 3502, 24935, 2230},
    {25019, 0, 3796, 0, 25019, 0},
    // The imaging-mode titles: a menu kind for the image menu, and the wide
    // view's title, on which the menu looks again.
    {25535, 0, 3796, 0, 25019, 0},
    {25534, 0, 3796, 0, 25076, 0},
    // The physio menu's title and the physio key, to the physio controller,
    // which lights the ECG images' lamp and opens the menu.
    {25515, 0, 3913, 0, 25019, 0},
    {25516, 0, 3913, 0, 25261, 0},
    // The rendered volume's "Return", "Restart Imaging" and "ReSet ROI", to
    // the display modes.
    {24914, 0, 3803, 0, 24914, 0},
    {24913, 0, 3803, 0, 24913, 0},
    {24915, 0, 3803, 0, 24915, 0},
    // The render display's function titles, to its function selection.
    {25303, 0, 3504, 0, 24941, 0},
    // Cine player commands, passed through unchanged.
    {25060, 0, 3781, 3781, 25060, 0},
    {25061, 0, 3781, 3781, 25061, 0},
    {25070, 0, 3781, 3781, 25070, 0},
    {25086, 0, 3781, 3781, 25086, 0},
    {25232, 0, 3781, 3781, 25232, 0},
    {25241, 0, 3781, 3781, 25241, 0},
    {25288, 2481, 3943, 3943, 25250, 2459},
    // The frozen panorama's keys, to the wide-view image: rotation, the
    // curved scales, actual size and fitted, its tint and tint map. Its
    // changes reach the views in the batch.
    {25031, 0, 3745, 3745, 25031, 0},
    {25032, 0, 3745, 3745, 25032, 0},
    {25080, 0, 3745, 3745, 25080, 0},
    {25224, 0, 3745, 3745, 25224, 0},
    {25033, 0, 3745, 0, 25033, 0},
    {25034, 0, 3745, 0, 25034, 0},
    // One target and mail; each query object has its own notification.
    {25291, 2482, 3673, 3795, 24443, 1981},
    {25292, 2483, 3673, 3811, 24443, 1981},
    {25293, 2484, 3673, 3812, 24443, 1981},
    {25294, 2485, 3673, 3884, 24443, 1981},
    {25295, 2486, 3673, 3810, 24443, 1981},
    // No query object: the notification is keyed with object id 0.
    {25299, 2487, 3572, 0, 16411, 1905},
    // The scale knob, to the key arbiter: which scale it steps depends on
    // the scan mode. No notification: the scale announces its own change.
    {25300, 0, 3672, 0, 2268, 0},
    // The gain knob and the gain key, to the gain arbiter: the gain the
    // knob steps depends on the scan mode. The gain announces its change.
    {25301, 0, 3695, 0, 24451, 0},
    {25302, 0, 3695, 0, 24475, 0},
    {25541, 2678, 3790, 3794, 24539, 2043},
    // The biopsy guide's items, to its controller: Biopsy and its Exit;
    // Verify, Save, Load Factory and the Exit of verifying.
    {2284, 0, 3782, 0, 2284, 0},
    {2285, 0, 3782, 0, 2285, 0},
    {25006, 0, 3782, 0, 25006, 0},
    {25007, 0, 3782, 0, 25007, 0},
    {25008, 0, 3782, 0, 25008, 0},
    {25009, 0, 3782, 0, 25009, 0},
    // The biopsy dialogs' values: guide line, position, angle and bracket to
    // the bracket parameter, the dot size to the B image's transmitter.
    {24537, 2683, 3790, 3790, 24537, 2041},
    {24538, 2681, 3790, 3790, 24538, 2042},
    {24539, 2678, 3790, 3790, 24539, 2043},
    {24540, 2682, 3790, 3790, 24540, 2040},
    {25005, 2680, 3794, 3794, 25005, 2282},
};

const int32_t kChiefRouteRowCount = static_cast<int32_t>(sizeof kChiefRouteRows / sizeof kChiefRouteRows[0]);
