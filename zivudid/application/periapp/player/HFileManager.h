#pragma once
// The file manager (object 334): the object behind the "Load ...", "Save
// ...", "File Manager" and "Disk Manager" items. It has no screen of its
// own: it runs the file dialog, works out the file type from the extension
// and hands the chosen path to the object that takes that type in that
// direction (mail 31057, parameter 1 load into the system, 0 save from it).
// The file type codes and their extension texts live here as well; screens
// build the filters of their file dialogs from them.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HFileMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

// The code of an extension (without the dot, any case; "JPEG" reads as JPG,
// "TXT" as 35); -1 for none or one not in the table.
int32_t FileTypeFromExtension(const char* extension);
// The upper-case extension of a code; false, text untouched, for a code
// without one (35 is read only: writing TXT is 37).
bool FileTypeExtension(int32_t code, std::string& text);

enum HFileManagerMail : int32_t {
  FILE_MAIL_LOAD = 4496,
  FILE_MAIL_SAVE = 4497,
  FILE_MAIL_BROWSE = 4498,
  FILE_MAIL_IMPORT_2 = 4499,
  FILE_MAIL_IMPORT_1 = 4500,
};

class HFileManager : public HObject {
 public:
  static constexpr int32_t kId = 334;
  static constexpr int32_t kDialogId = MODAL_CHOICE_DIALOG_ID;
  // The catalogue items that drive it.
  enum Item : int32_t {
    kSaveBmp = 0xB011,
    kLoadBmp = 0xB012,
    kSaveJpg = 0xB013,
    kLoadJpg = 0xB014,
    kFileManager = 0xB015,
    kLoadDcm = 0xB016,
    kSaveDcm = 0xB017,
    kSaveAvi = 0xB01A,
    kDiskManager = 0xE002,
  };
  struct Handler {
    int32_t type;
    int32_t receiver;
    int32_t direction;  // 1 load into the system, 0 save from it
  };

  explicit HFileManager(HObject* parent);
  ~HFileManager() override;
  const char* GetClassName() const override { return "HFileManager"; }
  void OnMail(HMessage& record) override;

  // The receiver of the first entry of that type and direction, -1 for none.
  int32_t FindHandler(int32_t type, int32_t direction) const;
  const std::vector<Handler>& GetHandlers() const { return m_handlers; }
  const std::string& GetRememberedFolder() const { return m_folder; }
  static std::vector<HFuncItem> FunctionItems();

 private:
  void AddHandler(int32_t type, int32_t receiver, int32_t direction);
  bool Export(int32_t type, const char* path, int32_t direction);
  bool Import(int32_t type, const char* path, int32_t direction);
  bool HandOver(int32_t mail, int32_t type, const char* path, int32_t direction);
  bool ChooseAndExport(bool load, int32_t type);
  bool BrowseDisk();

  std::vector<Handler> m_handlers;
  std::string m_folder;  // where the last browse found a file on a USB drive
};
