#pragma once
// The measurement options of the system: cursor settings, switches, the
// preferred units and the calculator's volume coefficients, kept as one row
// of the table "MeasOpt" in "MeasOption.PSD". Other parts read one option by
// its option id or index, or copy the whole record in and out.
#include <cstdint>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

constexpr int32_t MEAS_OPTION_STORE_ID = 2131;

struct MeasOptionRecord {
  // Older options: kept, copied and answered, not stored in the table.
  uint8_t shruler = 1;
  int32_t rvf = 2, grv = 0;
  int32_t dist_u = 3001, area_u = 2003, vol_u = 6001, time_u = 10002, slpoe_u = 5001, acc_u = 15001;
  int32_t bsa = 0;
  uint8_t sd = 1;
  uint8_t avg = 0;
  int32_t dec_p = 0;
  uint8_t RptEd = 1;
  int32_t dispf = 0, prncon = 0;
  uint8_t img = 0;
  // The calculator's volume coefficients.
  float utVCal = 0.523f, ovcalc = 0.523f, thyVC = 0.479f, prost = 0.52f, kidney = 0.49f, ruvV = 0.5235983f,
        testi = 0.65f;
  // The columns of the table.
  int32_t cursorT = 0, cursorS = 1, heartB = 2;
  uint8_t LineP = 1, Ellips = 1;
  int32_t ImageRW = 0, RestWD = 0;
  uint8_t ShowOft = 1, ShowECB = 1, contcor = 1;
  int32_t trendG = 1;
  int32_t dist = 3001, area = 2002, volume = 6000, time = 10000, velty = 5002, slope = 17002, acce = 15002;
  int32_t icas = 1, ccas = 1;

  // Every field but `sd`.
  void Assign(const MeasOptionRecord& other);
  // Each bounded field back into its range (the loader's rule).
  void Validate();
  bool operator==(const MeasOptionRecord&) const = default;
};

// Equal in every field the store takes (all but `sd`); floats by value.
bool MeasOptionsEqual(const MeasOptionRecord& a, const MeasOptionRecord& b);

// One field by its option id or its index: exactly one pointer is set, none
// for an id or index that names no field.
struct HMeasOptionField {
  int32_t* i32 = nullptr;
  uint8_t* u8 = nullptr;
  float* f32 = nullptr;
};
HMeasOptionField FindMeasOptionField(MeasOptionRecord& record, int32_t idOrIndex);

enum HMeasOptionMail : int32_t {
  // The data word is an option id or index: the result its value (the
  // address of the float for a coefficient).
  MEAS_PRESET_MAIL_GET_DATA = 26597,
  // The data word points to a record the store takes (all but `sd`) and saves.
  MEAS_PRESET_MAIL_PUT_DATA = 26598,
  MEAS_OPTION_MAIL_COPY = 3448,
  MEAS_OPTION_MAIL_REGISTER_CONSTANTS = 26394,
  MEAS_OPTION_MAIL_FLAG31 = 26395,
  // The whole record out (parameter 24) or in and saved (parameter 20).
  MEAS_OPTION_MAIL_RECORD = 26574,
  // Published after the options changed.
  MEAS_OPTION_MAIL_CHANGED = 3434,
};
enum HMeasOptionRecordParam : uint16_t { MEAS_OPTION_RECORD_IN = 20, MEAS_OPTION_RECORD_OUT = 24 };

class HMeasOptionPresetSvr : public HMetaDataPresetServer {
 public:
  HMeasOptionPresetSvr(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecords(HIOBuffer& stream) override;
  void SetDefaults() override { m_options = MeasOptionRecord{}; }
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override { return CreateDescription(); }
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t) override { LoadRow(table, row); }
  void PrepareTable(MetaTable& table) override { SaveTable(table); }
  const MeasOptionRecord& Options() const { return m_options; }

  // The table "MeasOpt": the 20 integer columns of the record.
  static std::unique_ptr<MetaTableSet> CreateDescription();
  // The columns the row holds; the colour bar always shows after a load.
  void LoadRow(const MetaTable& table, const MetaRow& row);
  // One row of the 20 columns.
  void SaveTable(MetaTable& table) const;
  // Each bounded field back into its range.
  void AfterLoad() { m_options.Validate(); }

 private:
  MeasOptionRecord m_options;
};

// The same options as an older exam mode's measurement presets kept them: a
// block of that file, read and left unused; nothing is written for it, so
// the block goes when the file is written again.
class HMeasOptionPresetSvr_Compatible : public HMetaDataPresetServer {
 public:
  static constexpr int32_t kObjectId = 2132;
  HMeasOptionPresetSvr_Compatible(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override { HDataServerBase::OnMail(record); }
  void SetDefaults() override {}
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override { return CreateDescription(); }
  void ApplyRow(const MetaTable&, const MetaRow&, int32_t) override { ++m_rowsRead; }
  void PrepareTable(MetaTable&) override {}
  bool WriteData(HIOBuffer&) override { return true; }
  // The older table "MeasOpt": 28 columns, integers and the coefficients'
  // floats, without defaults.
  static std::unique_ptr<MetaTableSet> CreateDescription();
  // Rows met by the loads so far; none of them is used.
  int32_t RowsRead() const { return m_rowsRead; }

 private:
  int32_t m_rowsRead = 0;
};
