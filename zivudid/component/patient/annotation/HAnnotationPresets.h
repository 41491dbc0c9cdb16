#pragma once
// The comment and body-mark preset stores, shared and per exam mode, and the
// proxy through which the comment components reach the current exam mode's
// comments. Each store turns its table rows into the objects of the
// annotation pools on loading and fills its tables from the pools on saving;
// a state object of the store handles every table, so that the shared
// body-mark store can read and write another scanner's user marks without
// losing its own.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/annotation/HBodyMarkDataExport.h"
#include "zivudid/component/patient/annotation/HPointListPicture.h"
#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

class HCommentDef;
class HCommentLibDef;

// Asked of a store, answers the store's own address.
constexpr int32_t MAIL_PRESET_SERVER_ADDRESS = 3681;
// The shared body-mark and comment stores.
constexpr int32_t BODYMARK_COMMON_PRESET_ID = 1354;
constexpr int32_t COMMENT_COMMON_PRESET_ID = 2901;

// A store with its table description, whose rows go to its state.
class HAnnotationPresetServer : public HMetaDataPresetServer {
 public:
  HAnnotationPresetServer(HObject* parent, int32_t objectId, int32_t serverId, const char* key, const char* folder,
                          const char* file, const MetaTableDescriptor* tables, size_t tableCount);
  // The store's tables with no rows, from its description.
  virtual std::unique_ptr<MetaTableSet> DescribeTables();
  // The tables read from the file (already matched to the description):
  // every row in order goes to the store's state.
  virtual void ApplyTables(const MetaTableSet& list) { HMetaDataPresetServer::LoadTables(list); }
  // The framework's loading and saving run through the two above.
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() final { return DescribeTables(); }
  void LoadTables(const MetaTableSet& list) final { ApplyTables(list); }
  void OnMail(HMessage& record) override;
  void SetDefaults() override {}

 private:
  const MetaTableDescriptor* m_tables;
  size_t m_tableCount;
};

// ------------------------------------------------------------ body marks

// Per exam mode: the exam mode's own library (id exam mode + 1) with its
// name, default body mark and references, and that it belongs to the exam
// mode. Rebuilt from the file on every load.
class HBodyMarkPresetSvrEx : public HAnnotationPresetServer {
 public:
  class SubState {
   public:
    virtual ~SubState() = default;
    virtual void Begin() {}
    virtual void ReadLibRow(const MetaRow& row, int32_t index) = 0;
    virtual void ReadRefRow(const MetaRow& row, int32_t index) = 0;
    virtual void ReadExamRow(const MetaRow& row, int32_t index) = 0;
    virtual void WriteLibTable(MetaTable& table) = 0;
    virtual void WriteRefTable(MetaTable& table) = 0;
    virtual void WriteExamTable(MetaTable& table) = 0;
  };
  class HNormalState;

  HBodyMarkPresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId);
  ~HBodyMarkPresetSvrEx() override;
  int32_t GetExamModeId() const { return m_examMode; }
  void ApplyTables(const MetaTableSet& list) override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;

 private:
  int32_t m_examMode;
  std::unique_ptr<SubState> m_state;
};

// For the system: the user-defined body marks (pictures and probe defaults)
// and what the user-defined library holds. Loading rebuilds both pools.
class HBodyMarkPresetCommonSvr : public HAnnotationPresetServer {
 public:
  class SubState {
   public:
    virtual ~SubState() = default;
    virtual void Begin() = 0;
    virtual void ReadDefRow(int32_t id, int32_t type, bool probe, int32_t angle, int32_t x, int32_t y,
                            const std::vector<uint8_t>& image, const char* guid) = 0;
    virtual void ReadRefRow(const MetaRow& row, int32_t index) = 0;
    virtual void WriteDefTable(MetaTable& table) = 0;
    virtual void WriteRefTable(MetaTable& table) = 0;
  };
  class HNormalState;
  class HCustomState;

  HBodyMarkPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId);
  ~HBodyMarkPresetCommonSvr() override;
  void ApplyTables(const MetaTableSet& list) override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;

  // The user's body marks to and from an exchange file: every user mark and
  // the user library's references out; in, marks whose names are new take
  // fresh ids (their references follow), known names are kept as they are.
  bool ExportCustom(std::vector<uint8_t>& out);
  HBodyMarkDataExport::Import ImportCustom(const uint8_t* bytes, int32_t length);
  bool ExportCustomToFile(const char* path, std::string& error);
  bool ImportCustomFromFile(const char* path, std::string& error);

 private:
  // Puts the export and import state in place for one exchange.
  template <typename Run>
  auto WithCustomState(Run run);
  std::unique_ptr<SubState> m_state;
};

// The words of a point-list picture as a preset cell keeps them, and back;
// empty for bytes that are not a whole, valid picture.
std::vector<uint8_t> BodyMarkPictureBytes(const HPointList& picture);
HPointList BodyMarkPictureFromBytes(const std::vector<uint8_t>& bytes);

// -------------------------------------------------------------- comments

// Per exam mode: its comment library (exam mode + 10) and touch-pad library
// (exam mode + 3040), their names and comments, and that they are the exam
// mode's.
class HCommentPresetSvrEx : public HAnnotationPresetServer {
 public:
  class SubState {
   public:
    virtual ~SubState() = default;
    virtual void Begin() {}
    virtual void ReadLibRow(const MetaRow& row, int32_t index) = 0;
    virtual void ReadTouchPadRow(const MetaRow& row, int32_t index) = 0;
    virtual void ReadRefRow(const MetaRow& row, int32_t index) = 0;
    virtual void ReadExamRow(const MetaRow& row, int32_t index) = 0;
    virtual void WriteLibRow(MetaTable& table, const HCommentLibDef& lib) = 0;
    virtual void WriteRefRows(MetaTable& table, const HCommentLibDef& lib) = 0;
    virtual void WriteExamRow(MetaTable& table, int32_t exam, const HCommentLibDef& lib) = 0;
  };
  class HNormalState;

  HCommentPresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId);
  ~HCommentPresetSvrEx() override;
  int32_t GetExamModeId() const { return m_examMode; }
  void ApplyTables(const MetaTableSet& list) override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;

 private:
  int32_t m_examMode;
  std::unique_ptr<SubState> m_state;
};

// For the system: the user's own comments and what each user-defined
// library holds. Loading rebuilds both comment pools.
class HCommentPresetCommonSvr : public HAnnotationPresetServer {
 public:
  class SubState {
   public:
    virtual ~SubState() = default;
    virtual void Begin() = 0;
    virtual void ReadDefRow(const MetaRow& row, int32_t index) = 0;
    virtual void ReadRefRow(const MetaRow& row, int32_t index) = 0;
    virtual void WriteDefRow(MetaTable& table, const HCommentDef& def) = 0;
    virtual void WriteRefRows(MetaTable& table, const HCommentLibDef& lib) = 0;
  };
  class HNormalState;

  HCommentPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId);
  ~HCommentPresetCommonSvr() override;
  void ApplyTables(const MetaTableSet& list) override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;

 private:
  std::unique_ptr<SubState> m_state;
};

// Hands every mail to the store it points at; the exam-mode manager re-points
// it when another exam mode becomes current.
class HCommentPresetProxy : public HObject {
 public:
  HCommentPresetProxy(HObject* parent, int32_t objectId, HObject* target) : HObject(parent, objectId), m_target(target) {}
  void SetTarget(HObject* target) { m_target = target; }
  HObject* GetTarget() const { return m_target; }
  void OnMail(HMessage& record) override {
    if (m_target) m_target->OnMail(record);
  }

 private:
  HObject* m_target;  // not owned
};
