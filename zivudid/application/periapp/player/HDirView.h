#pragma once
// What the file and folder dialogs share: the drives they offer, one
// folder's listing, the names they accept from a listing and the folder a
// double click leads to. Listings hold single names only, never a path, and
// a folder is entered only through a name the listing gave, so the dialogs
// never leave the drive tree they show (links out of it are not listed as
// folders: the file layer does not follow them).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "zivudid/application/patient/HSendToDialog.h"

class HComboBox;
class HListView;

#include <cstdint>

// Published by the "Shift + F7" item: an open file dialog asks for the
// unlock password and then offers every mounted drive.
constexpr int32_t FILE_DLG_MAIL_UNLOCK = 70;
// Published when drives come and go.
constexpr int32_t FILE_DLG_MAIL_DRIVES = HEquipmentList::kDriveChangedMail;
// The "Shift + F7" item, and the panel key that carries it while a file
// dialog lives (the PC keyboard's Shift+F7).
constexpr int32_t FILE_DLG_UNLOCK_FUNC = 0xC0F7;
constexpr int32_t FILE_DLG_UNLOCK_KEY = 0x838;

class HBaseDialog;
class HFuncItem;

namespace dirview {

constexpr size_t kMaxPath = 255;
constexpr char kInvalidNameText[] = "Invalid path or file name string.";
constexpr char kTooLongText[] = "Path string or file name too long.";

// A plain name of one file or folder: no separators, no wildcards, no
// control characters, not "." or "..".
bool IsPlainEntryName(const std::string& name);
std::string UpperText(std::string text);
// The text after the last '.', empty without one.
std::string ExtensionAfterLastDot(const std::string& name);

// The mounted drives whose letters are not in the mask, in letter order.
std::string OfferedDrives(const char* mask);
// Puts "X:" rows for the drives into the chooser.
void FillDriveBox(HComboBox* box, const std::string& drives);

// The sub-folders (".." first below a drive's root) and the files whose
// upper-case extension is the filter (every file when it is empty), sorted
// without regard to case; false, lists untouched, when the folder ("X:" or
// "X:\A\B") cannot be listed.
bool ListFolder(const std::string& folder, const std::string& filter, std::vector<std::string>& folders,
                std::vector<std::string>& files);
void FillNameRows(HListView* list, const std::vector<std::string>& names);

// The folder a listed row leads to: ".." the parent ("X:\A" gives "X:"),
// any other name one level down; empty when ".." is asked at a root.
std::string EnterFolder(const std::string& folder, const std::string& name);

// The start folder as the dialogs take it: trailing backslashes gone, the
// letter upper case; a folder on a drive not offered gives way to the first
// offered drive's root ("" with none).
std::string StartFolder(const char* startFolder, const std::string& drives);

// Asks for the unlock password (a masked entry, "Input Password"); true
// when it matches the configured one; a wrong one shows "Password Error".
// With no password configured nothing unlocks.
bool UnlockDrives();

// The drive chooser's pick as a root ("X:"); empty when nothing is picked
// or the pick is the folder's own drive root.
std::string ChosenRoot(HComboBox* box, const std::string& drives, const std::string& folder);
// A picked drive that cannot be listed: the warning, and the chooser back on
// the folder's drive.
void RefuseDrive(HComboBox* box, const std::string& drives, const std::string& folder);
// On the unlock mail: the password asked; when it is right the mask goes
// and every mounted drive is offered, the folder's own still chosen.
void UnlockInto(HComboBox* box, std::string& drives, std::string& mask, const std::string& folder);
// On the drives' mail: the drives offered anew under the mask, the folder's
// own still chosen; false when the folder's drive went.
bool RefillDrives(HComboBox* box, std::string& drives, const std::string& mask, const std::string& folder);
// The folder a double click on a listed row leads to, the row's name
// checked first (its message shown); empty when it leads nowhere.
std::string RowTarget(const std::string& folder, const std::vector<std::string>& rows, int32_t row);

// Goes where a double-clicked row, or the drive chooser's pick, leads: the
// show operation lists the folder; true when it did, its message shown when
// it could not.
using FolderShow = std::function<bool(const std::string&)>;
bool GoToRow(const std::string& folder, const std::vector<std::string>& rows, int32_t row, const FolderShow& show);
bool GoToPickedDrive(HComboBox* box, const std::string& drives, const std::string& folder, const FolderShow& show);

// The catalogue's "Shift + F7" item: it publishes the unlock mail.
HFuncItem UnlockItem();
// While a dialog lives: the unlock mail reaches it, the panel key carries
// the item, and the item stays usable while the dialog runs.
void TakeUnlockKey(HBaseDialog& dialog);
void DropUnlockKey(HBaseDialog& dialog);

}  // namespace dirview
