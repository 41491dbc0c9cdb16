/*
 * Keeps one record of measurement options in memory, loads and saves part of it as a single table
 * row, and answers mails that read, copy, replace or announce it. kFields drives the work:
 * description, loading, saving and single-option access walk it, so a field's position there
 * decides whether it is stored. Loading starts from the defaults, overlays the cells a row holds
 * and only then brings the integers into range. A second server describes an older layout of the
 * same table and uses none of the values it meets.
 */
#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"

#include <iterator>

#include "src/kernel/HFormulaCalculator.h"
#include "src/kernel/HMail.h"
#include "zivudid/component/presetframework/HMetaRowCells.h"

using namespace MetaCells;

namespace {

constexpr uint8_t kOptionTable = 1;

// Each field with its option id and its index. A field is either a 32-bit
// integer, a byte or a float.
struct OptionField {
  // Exactly one of the three member pointers is non-null, and the code picks the type by testing
  // them. The builders I, B and F keep this rule; F takes no column name, since the stored columns
  // are integers and bytes only.
  int32_t id, index;
  int32_t MeasOptionRecord::*i32;
  uint8_t MeasOptionRecord::*u8;
  float MeasOptionRecord::*f32;
  const char* column;  // the table's column name, null for an older option
};
using R = MeasOptionRecord;
constexpr OptionField I(int32_t id, int32_t index, int32_t R::*f, const char* column = nullptr) {
  return {id, index, f, nullptr, nullptr, column};
}
constexpr OptionField B(int32_t id, int32_t index, uint8_t R::*f, const char* column = nullptr) {
  return {id, index, nullptr, f, nullptr, column};
}
constexpr OptionField F(int32_t id, int32_t index, float R::*f) { return {id, index, nullptr, nullptr, f, nullptr}; }

// The table's columns first, in their stored order.
constexpr OptionField kFields[] = {
    I(16801833, 0, &R::cursorT, "cursorT"),  I(16801794, 20, &R::cursorS, "cursorS"),
    I(16801803, 1, &R::heartB, "heartB"),    B(16801834, 2, &R::LineP, "LineP"),
    B(16801835, 3, &R::Ellips, "Ellips"),    I(16801836, 4, &R::ImageRW, "ImageRW"),
    I(16801837, 5, &R::RestWD, "RestWD"),    B(16801838, 6, &R::ShowOft, "ShowOft"),
    B(16801839, 7, &R::ShowECB, "ShowECB"),  B(16801840, 8, &R::contcor, "contcor"),
    I(16801843, 9, &R::trendG, "trendG"),    I(16801844, 10, &R::dist, "dist"),
    I(16801845, 11, &R::area, "area"),       I(16801846, 12, &R::volume, "volume"),
    I(16801847, 13, &R::time, "time"),       I(16801848, 14, &R::velty, "velty"),
    I(16801849, 15, &R::slope, "slope"),     I(16801850, 16, &R::acce, "acce"),
    I(16801851, 17, &R::icas, "icas"),       I(16801852, 18, &R::ccas, "ccas"),
    B(16801793, 19, &R::shruler),            I(16801796, 21, &R::rvf),
    I(16801810, 22, &R::grv),                I(16801797, 23, &R::dist_u),
    I(16801798, 24, &R::area_u),             I(16801800, 25, &R::vol_u),
    I(16801799, 26, &R::time_u),             I(16801801, 27, &R::slpoe_u),
    I(16801802, 28, &R::acc_u),              I(16801804, 29, &R::bsa),
    B(16801821, 30, &R::sd),                 B(16801805, 31, &R::avg),
    I(16801811, 32, &R::dec_p),              B(16801806, 33, &R::RptEd),
    I(16801807, 34, &R::dispf),              I(16801808, 36, &R::prncon),
    B(16801809, 37, &R::img),                F(16801831, 38, &R::utVCal),
    F(16801832, 39, &R::ovcalc),             F(16801826, 40, &R::thyVC),
    F(16801827, 41, &R::prost),              F(16801828, 42, &R::kidney),
    F(16801829, 43, &R::ruvV),               F(16801830, 44, &R::testi),
};
// Counts the leading kFields entries that carry a column name. CreateDescription, LoadRow and
// SaveTable loop up to it, and the last two treat an entry without i32 as a byte, so a stored
// option has to go before shruler, must not be a float, and raises this number.
constexpr size_t kColumnCount = 20;

// The coefficients under the calculator's constant names.
struct Coefficient {
  int32_t id;
  const char* name;
};
constexpr Coefficient kCoefficients[] = {{16801831, "UTV_C"}, {16801832, "OV_C"}, {16801826, "THYV_C"},
                                         {16801827, "PROV_C"}, {16801828, "RV_C"}, {16801829, "RUV_C"},
                                         {16801830, "TV_C"}};

}  // namespace

void MeasOptionRecord::Assign(const MeasOptionRecord& other) {
  if (&other == this) return;
  // The whole struct is assigned and sd put back, so a field added to the record is copied without
  // a change here.
  const uint8_t keep = sd;
  *this = other;
  sd = keep;
}

bool MeasOptionsEqual(const MeasOptionRecord& a, const MeasOptionRecord& b) {
  // Compares a copy whose sd was made equal, so the defaulted operator== decides on the other
  // fields. A NaN coefficient makes a record unequal even to itself.
  MeasOptionRecord left = a;
  left.sd = b.sd;
  return left == b;
}

void MeasOptionRecord::Validate() {
  struct Range {
    int32_t R::*field;
    int32_t low, high, fallback;
  };
  // Bounds are inclusive, and the fallback need be neither the nearest bound nor the record's
  // default: heartB 9 becomes 1, though a new record has 2, and dist -1 becomes 3002. Byte
  // switches are absent because LoadRow already reduces them to 0 or 1.
  static constexpr Range kRanges[] = {
      {&R::cursorT, 0, 1, 0},        {&R::cursorS, 0, 2, 1},          {&R::heartB, 0, 8, 1},
      {&R::ImageRW, 0, 1, 1},        {&R::RestWD, 0, 1, 0},           {&R::trendG, 0, 3, 2},
      {&R::dist, 0, 3002, 3002},     {&R::area, 0, 2003, 2003},       {&R::volume, 0, 6001, 6001},
      {&R::time, 0, 10002, 10002},   {&R::velty, 0, 5002, 5002},      {&R::slope, 0, 17002, 17002},
      {&R::acce, 0, 15002, 15002},   {&R::icas, 1, 3, 1},             {&R::ccas, 1, 3, 2},
  };
  for (const Range& r : kRanges) {
    int32_t& v = this->*r.field;
    if (v < r.low || v > r.high) v = r.fallback;
  }
}

HMeasOptionField FindMeasOptionField(MeasOptionRecord& record, int32_t idOrIndex) {
  // Indexes 0 to 44 and the option ids cannot collide, since the ids lie above 16 million. Index
  // 12 and id 16801846 both reach volume; index 35 has no entry and ends in the empty result. The
  // pointers returned point into the caller's record and last no longer than it.
  const bool byIndex = idOrIndex >= 0 && idOrIndex <= 44;
  for (const OptionField& f : kFields) {
    if ((byIndex ? f.index : f.id) != idOrIndex) continue;
    HMeasOptionField out;
    if (f.i32) out.i32 = &(record.*f.i32);
    if (f.u8) out.u8 = &(record.*f.u8);
    if (f.f32) out.f32 = &(record.*f.f32);
    return out;
  }
  return {};
}

HMeasOptionPresetSvr::HMeasOptionPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("Measure Option");
  SetVersion(1);
  SetFileName("MeasOption.PSD");
  // Defaults come before Load because LoadRow leaves a field alone when its cell is missing.
  SetDefaults();
  Load();
}

std::unique_ptr<MetaTableSet> HMeasOptionPresetSvr::CreateDescription() {
  MetaColumnDescriptor columns[kColumnCount];
  // Byte switches are declared as integers too; SaveTable widens them and LoadRow turns a non-zero
  // value back into 1.
  for (size_t i = 0; i < kColumnCount; ++i) columns[i] = {kFields[i].id, kFields[i].column, META_INT, 0, 0, 0};
  const MetaTableDescriptor table{kOptionTable, "MeasOpt", columns, static_cast<uint8_t>(kColumnCount)};
  auto list = std::make_unique<MetaTableSet>();
  BuildMetaTables(*list, &table, 1);
  return list;
}

void HMeasOptionPresetSvr::LoadRow(const MetaTable& table, const MetaRow& row) {
  if (table.GetType() != kOptionTable) return;
  for (size_t i = 0; i < kColumnCount; ++i) {
    const OptionField& f = kFields[i];
    int32_t v;
    if (!IntOf(row, f.id, v)) continue;
    if (f.i32) m_options.*f.i32 = v;
    else m_options.*f.u8 = v != 0;
  }
  // The colour bar always shows after a load.
  m_options.ShowECB = 1;
}

void HMeasOptionPresetSvr::SaveTable(MetaTable& table) const {
  if (table.GetType() != kOptionTable) return;
  auto row = table.CreateRow();
  for (size_t i = 0; i < kColumnCount; ++i) {
    const OptionField& f = kFields[i];
    PutInt(*row, f.id, f.i32 ? m_options.*f.i32 : m_options.*f.u8);
  }
  table.AddRow(std::move(row));
}

bool HMeasOptionPresetSvr::ReadRecords(HIOBuffer& s) {
  if (!HMetaDataPresetServer::ReadRecords(s)) return false;
  // LoadRow stores integers as they come, so the range check has to follow the base class's
  // reading.
  AfterLoad();
  return true;
}

HMeasOptionPresetSvr_Compatible::HMeasOptionPresetSvr_Compatible(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("Measure Option");
  SetVersion(1);
  SetFileName("");
  SetListed(false);
}

std::unique_ptr<MetaTableSet> HMeasOptionPresetSvr_Compatible::CreateDescription() {
  // Some ids are shared with the current table under other names: 16801794 is mark_s here and
  // cursorS there, 16801803 is hr here and heartB there.
  static const MetaColumnDescriptor kOlder[] = {
      {16801793, "shruler", META_INT, 0, 0, 0}, {16801794, "mark_s", META_INT, 0, 0, 0},
      {16801796, "rvf", META_INT, 0, 0, 0},     {16801810, "grv", META_INT, 0, 0, 0},
      {16801797, "dist_u", META_INT, 0, 0, 0},  {16801798, "area_u", META_INT, 0, 0, 0},
      {16801800, "vol_u", META_INT, 0, 0, 0},   {16801799, "time_u", META_INT, 0, 0, 0},
      {16801801, "slpoe_u", META_INT, 0, 0, 0}, {16801802, "acc_u", META_INT, 0, 0, 0},
      {16801803, "hr", META_INT, 0, 0, 0},      {16801804, "bsa", META_INT, 0, 0, 0},
      {16801821, "sd", META_INT, 0, 0, 0},      {16801805, "avg", META_INT, 0, 0, 0},
      {16801811, "dec_p", META_INT, 0, 0, 0},   {16801806, "RptEd", META_INT, 0, 0, 0},
      {16801807, "dispf", META_INT, 0, 0, 0},   {16801822, "trend", META_INT, 0, 0, 0},
      {16801808, "prncon", META_INT, 0, 0, 0},  {16801809, "img", META_INT, 0, 0, 0},
      {16801831, "utVCal", META_FLOAT, 0, 0, 0}, {16801832, "ovcalc", META_FLOAT, 0, 0, 0},
      {16801826, "thyVC", META_FLOAT, 0, 0, 0}, {16801827, "prost", META_FLOAT, 0, 0, 0},
      {16801828, "kidney", META_FLOAT, 0, 0, 0}, {16801829, "ruvV", META_FLOAT, 0, 0, 0},
      {16801830, "testi", META_FLOAT, 0, 0, 0}, {16801819, "EFW_U", META_INT, 0, 0, 0},
  };
  const MetaTableDescriptor table{kOptionTable, "MeasOpt", kOlder, static_cast<uint8_t>(std::size(kOlder))};
  auto set = std::make_unique<MetaTableSet>();
  BuildMetaTables(*set, &table, 1);
  return set;
}

void HMeasOptionPresetSvr::OnMail(HMessage& record) {
  // The data word has two meanings: for the get mail it is a number, so this pointer may be used
  // only in the cases that take a record.
  auto* given = reinterpret_cast<MeasOptionRecord*>(record.data);
  switch (record.mailId) {
    case MEAS_PRESET_MAIL_GET_DATA: {
      const HMeasOptionField f = FindMeasOptionField(m_options, static_cast<int32_t>(record.data));
      // An id or index that matches no field leaves record.result as it was. For a coefficient the
      // result is an address inside m_options, so it shows later changes too and dies with the
      // server.
      if (f.i32) record.result = *f.i32;
      if (f.u8) record.result = *f.u8;
      if (f.f32) record.result = reinterpret_cast<intptr_t>(f.f32);
      return;
    }
    case MEAS_OPTION_MAIL_FLAG31: record.result = m_options.avg; return;
    // Copies outward through Assign, so the receiver keeps its own sd; the record mail below hands
    // over sd as well.
    case MEAS_OPTION_MAIL_COPY:
      if (given) given->Assign(m_options);
      return;
    case MEAS_OPTION_MAIL_RECORD:
      if (!given) return;
      if (record.param == MEAS_OPTION_RECORD_OUT) *given = m_options;
      if (record.param == MEAS_OPTION_RECORD_IN) {
        // Takes sd along with the rest and saves, but publishes no change mail, unlike the put
        // mail.
        m_options = *given;
        Save();
      }
      return;
    case MEAS_PRESET_MAIL_PUT_DATA:
      if (given) {
        m_options.Assign(*given);
        Save();
      }
      PublishMail(MEAS_OPTION_MAIL_CHANGED, 0, 0);
      return;
    case MEAS_OPTION_MAIL_REGISTER_CONSTANTS:
      for (const Coefficient& c : kCoefficients)
        if (const HMeasOptionField f = FindMeasOptionField(m_options, c.id); f.f32) HCalculator::RegisterConstant(c.name, *f.f32);
      HCalculator::RegisterConstant("PI", 3.1415925f);
      return;
    default: HMetaDataPresetServer::OnMail(record); return;
  }
}
