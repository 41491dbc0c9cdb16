#pragma once
// The temporary application data ("AppTemp.PSD", object 2897): what the user
// does not edit as presets but what must survive a restart. The comment home
// position, the comment menu language flag, the comment function ids of the
// comment soft keys and the remembered body-mark positions, kept on file as
// described tables. A child of the exam-mode common data manager, reached
// only by mails to its object id.
#include <cstdint>
#include <vector>

#include "zivudid/component/patient/annotation/HBodyMarkPosiMng.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

enum HAppStoreMail : int32_t {
  MAIL_APPTEMP_MODIFIED = 1325,
  MAIL_APPTEMP_SET_BODYMARKS = BODYMARK_MAIL_SET_POSITIONS,
  MAIL_APPTEMP_GET_BODYMARKS = BODYMARK_MAIL_GET_POSITIONS,
  MAIL_APPTEMP_SET_HOME = COMMENT_MAIL_STORE_HOME,
  MAIL_APPTEMP_GET_HOME = COMMENT_MAIL_STORED_HOME,
  MAIL_APPTEMP_SET_MENU_LANGUAGE = 27933,
  MAIL_APPTEMP_GET_MENU_LANGUAGE = 27934,
  MAIL_APPTEMP_SET_FUNCTION_IDS = 27935,
  MAIL_APPTEMP_GET_FUNCTION_IDS = 27936,
};

// APP_TEMP_STORE_ID (2897) comes with the body-mark positions it keeps.

// The comment home position as the store hands it out: x then y.
struct HCommentHome {
  int16_t x = 0;
  int16_t y = 0;
};

class HAppPresetSvr4tmpData : public HMetaDataPresetServer {
 public:
  // Table ids of the stored tables.
  enum : uint8_t { TABLE_COMMENT_HOME = 0, TABLE_MENU_LANGUAGE = 1, TABLE_FUNCTION_IDS = 2, TABLE_BODYMARKS = 3 };

  // Loads "AppTemp.PSD" at once; without a file the defaults are written.
  HAppPresetSvr4tmpData(HObject* parent, int32_t objectId, int32_t serverId);

  void OnMail(HMessage& record) override;
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override;
  void LoadTables(const MetaTableSet& list) override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;
  void SetDefaults() override {}

  void SetHomePosition(int16_t x, int16_t y);
  void SetMenuLanguage(bool on);
  bool IsModified() const { return m_modified; }
  const HCommentHome& GetHomePosition() const { return m_home; }
  bool GetMenuLanguage() const { return m_menuLanguage; }
  const std::vector<int32_t>& GetFunctionIds() const { return m_functionIds; }
  const std::vector<HBodyMarkPosiMng::PosiPara>& GetBodyMarkPositions() const { return m_bodyMarks; }

 private:
  HCommentHome m_home;
  bool m_menuLanguage = false;
  std::vector<int32_t> m_functionIds;
  std::vector<HBodyMarkPosiMng::PosiPara> m_bodyMarks;
  bool m_modified = false;
};
