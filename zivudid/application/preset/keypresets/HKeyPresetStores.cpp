/*
 * Stores the panel key assignments as one tagged record of key and function pairs, and sets up the
 * group of system-wide stores. The panel store starts from defaults, lets a valid record replace
 * them, and then serves its one spec by mail: a sender can fetch it, hand back a changed one to be
 * saved, or have functions removed from it. The system server makes its child stores in its
 * constructor and answers two mails of its own, passing the rest to its base.
 */
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"

#include <vector>

#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HOtherPresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr uint32_t kAssignmentTag = 0x00804000;
// The assignment record is built in a 4096-byte buffer: at most 511 pairs.
constexpr int32_t kMaxPairs = 511;
constexpr int32_t kOldSaveCine = 45091;
constexpr int32_t kSaveCineProspective = 53558;
}  // namespace

HPanelCfgPresetServer::HPanelCfgPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("PANEL_CFG_DATA");
  SetVersion(1);
  // The defaults go in before Load, so a file without a usable assignment record leaves them
  // standing.
  SetDefaults();
  SetFileName("PanelConfig.PSD");
  Load();
}

void HPanelCfgPresetServer::SetDefaults() {
  m_spec.Clear();
  const int32_t pairs[][2] = {{22, NoPanelFunction}, {96, 49163}, {56, NoPanelFunction}, {57, NoPanelFunction},
                              {58, NoPanelFunction}, {59, NoPanelFunction}, {67, NoPanelFunction},
                              {133, NoPanelFunction}, {253, 45121}, {254, 53256}};
  for (const auto& p : pairs) m_spec.AddValue(p[0], p[1]);
}

bool HPanelCfgPresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  // The longest accepted record is 4 + 8 * 511 = 4092 bytes. Another tag or length goes to the
  // base class.
  if (tag != kAssignmentTag || length < 4 || length > 4 + 8u * kMaxPairs)
    return HDataServerBase::ReadRecord(s, tag, length);
  std::vector<uint8_t> b(length);
  // The whole record is read before the count is judged, so the stream stands at the next record
  // either way. With 20 bytes a count of 2 fits (4 + 16); a count of 3 needs 28, and the record is
  // passed over with the present assignments kept.
  if (!ReadPresetBytes(s, length, b.data())) return false;
  const auto n = static_cast<int32_t>(GetLE32(b.data()));
  // The count must agree with the bytes present (reckoned wide enough that
  // a huge count cannot wrap round to a small size).
  if (n < 0 || 4 + 8 * static_cast<uint64_t>(n) > length) return true;
  m_spec.Clear();
  for (int32_t i = 0; i < n; ++i) {
    auto key = static_cast<int32_t>(GetLE32(&b[4 + 8 * i]));
    auto function = static_cast<int32_t>(GetLE32(&b[8 + 8 * i]));
    // A stored 45091 becomes 53558 in memory, and the next save writes the new number.
    m_spec.AddValue(key, function == kOldSaveCine ? kSaveCineProspective : function);
  }
  return true;
}

bool HPanelCfgPresetServer::WriteOwnRecords(HIOBuffer& s) {
  // The first four bytes are held for the count, which is known only after the pairs are in.
  std::vector<uint8_t> b(4);
  int32_t n = 0;
  for (const auto& e : m_spec.Entries())
    for (int32_t v : e.values) {
      // This leaves only the inner loop, but n stays at the limit, so later keys add nothing and
      // the record stays within what ReadRecord takes. A key with several functions becomes
      // several pairs.
      if (n == kMaxPairs) break;
      b.resize(b.size() + 8);
      // The addresses are taken after the resize, which may move the buffer.
      PutLE32(&b[b.size() - 8], static_cast<uint32_t>(e.key));
      PutLE32(&b[b.size() - 4], static_cast<uint32_t>(v));
      ++n;
    }
  PutLE32(b.data(), static_cast<uint32_t>(n));
  return WritePresetRecord(s, kAssignmentTag, static_cast<uint32_t>(b.size()), b.data());
}

void HPanelCfgPresetServer::OnMail(HMessage& r) {
  if (r.mailId == MAIL_PANEL_CFG) {
    if (r.param == 24) {
      // The sender gets the address of the live spec, not a copy, and may change it in place.
      // Param 20 with that same address then skips the assignment but still saves.
      r.result = reinterpret_cast<intptr_t>(&m_spec);
    } else if (r.param == 20) {
      auto* in = reinterpret_cast<const HPanelCfgPresetSpec*>(r.data);
      if (!in) return;
      if (in != &m_spec) m_spec = *in;
      Save();
    }
    return;
  }
  // Each listed function is replaced by NoPanelFunction on the keys that have it, so the keys keep
  // an entry. This branch does not call Save.
  if (r.mailId == MAIL_PANEL_UNBIND) {
    auto* functions = reinterpret_cast<const std::vector<int32_t>*>(r.data);
    if (!functions) return;
    for (int32_t f : *functions)
      for (int32_t key : m_spec.GetKeysWithValue(f)) m_spec.ReplaceValue(key, f, NoPanelFunction);
    return;
  }
  HDataServerBase::OnMail(r);
}

// Each member is set only as its store is made, so a child that asked this server for a later
// store during construction would not find it yet.
HSystemServer::HSystemServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "SYSTEM DATA", "System\\", nullptr) {
  m_system = new HSystemPresetServer(this, SYSTEM_STORE_ID, 1026);
  m_general = new HGeneralPresetServer(this, GENERAL_STORE_ID, 1027);
  m_other = new HOtherPresetServer(this, OTHER_STORE_ID, 1028);
  m_puncture = new HPuncturePreSubServer(this, PUNCTURE_STORE_ID, 1031);
  m_panel = new HPanelCfgPresetServer(this, PANEL_CFG_STORE_ID, 1029);
  new HMeasOptionPresetSvr(this, MEAS_OPTION_STORE_ID, 2128);
  m_admin = new HAdminPresetServer(this, 894, 2056);
  new HResultWindowPositionSvr(this, RESULT_WINDOW_POS_SERVER_ID, 2134);
  m_law = new HLawCfgPresetServer(this, LAW_STORE_ID, 1411);
  // The GA calculator stands before the OB table store, which hands it the
  // user's tables as it reads them.
  new HGACalculator(this, kGACalculatorId);
  new HObGAFGTablePreSvr(this, 2129, 2051);
  new HObFormulaPreSvr(this, 2144, 2193);
}

namespace {
HSystemInfoOpener g_systemInfoOpener = nullptr;
}  // namespace

void SetSystemInfoOpener(HSystemInfoOpener opener) { g_systemInfoOpener = opener; }

void HSystemServer::OnMail(HMessage& r) {
  // Mail 1134 opens the system preset page inside the Setup tree dialog, in
  // place of the page shown there.
  if (r.mailId == 1134) {
    CloseSetupPage();
    OpenSetupPage(SETUP_FUNC_SYSTEM);
    return;
  }
  if (r.mailId == 1098) {
    // Without an installed opener the mail does nothing, yet it still counts as handled and does
    // not reach the base class.
    if (g_systemInfoOpener) g_systemInfoOpener();
    return;
  }
  HPlainDataServer::OnMail(r);
}
