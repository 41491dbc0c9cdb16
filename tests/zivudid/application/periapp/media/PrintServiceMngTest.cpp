// The print service manager over the peripheral preset store: the print
// keys' items reach the video printer by their service's type, the queries
// see what the table holds (entries 1 to 9 only, the report service by its
// own query), the jobs-pending flag follows the notices, and the table the
// store writes is the file format a Python reader finds and may change.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/AppMailQueue.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/PresetFixture.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// Stands at a receiver's id and keeps what reached it.
class Recorder : public HObject {
 public:
  explicit Recorder(int32_t id) : HObject(nullptr, id) {}
  struct Mail {
    int32_t mail;
    uint16_t param;
    intptr_t data;
    std::string text;
  };
  void OnMail(HMessage& r) override {
    Mail m{r.mailId, r.param, r.data, {}};
    if (r.mailId == MAIL_VIDEO_PRINT && r.param == VIDEO_PRINT_BY_NAME && r.data)
      m.text = reinterpret_cast<const char*>(r.data);
    got.push_back(m);
  }
  std::vector<Mail> got;
};

struct Service {
  int32_t index, type;
  const char* name;
  const char* printer = "";
  int32_t analogType = 0, analogPort = 0;
  uint8_t changed = 0;
};

class PrintServiceMngTest : public PresetFixture {
 protected:
  PrintServiceMngTest() { StartAll(); }
  ~PrintServiceMngTest() override {
    manager.reset();
    HEnvironmentConfig::Instance().Reset();
  }
  // The preset tree with its peripheral store, and the manager over it.
  void StartAll() {
    manager.reset();
    Start();
    store = presets->GetPeriAndNetStore()->GetPrinterStore();
    manager = std::make_unique<HPrintServiceMng>(nullptr);
  }
  intptr_t Ask(uint16_t query, void* data) {
    return asker.SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, query, reinterpret_cast<intptr_t>(data));
  }
  void Configure(const std::string& reportPrinter) {
    root.WriteFile("C:\\env.ini", "[CONFIG]\nREPORT_PRINTER=" + reportPrinter + "\n");
    HEnvironmentConfig::Instance().SetFile("C:\\env.ini");
    HEnvironmentConfig::Instance().Load();
  }
  // As the service editor stores one: the entry through the store's set.
  void Add(const Service& s) {
    std::vector<uint8_t> entry(4 + kPrintServiceSize, 0);
    PutLE32(entry.data(), static_cast<uint32_t>(s.index));
    uint8_t* e = entry.data() + 4;
    PutLE32(e + PRINT_ENTRY_TYPE, static_cast<uint32_t>(s.type));
    std::strncpy(reinterpret_cast<char*>(e + PRINT_ENTRY_NAME), s.name, 127);
    std::strncpy(reinterpret_cast<char*>(e + PRINT_ENTRY_PRINTER), s.printer, 255);
    const uint32_t words[][2] = {{PRINT_ENTRY_ROWS, 2},      {PRINT_ENTRY_COLUMNS, 3},
                                 {PRINT_ENTRY_LEFT, 5},      {PRINT_ENTRY_BOTTOM, 7},
                                 {PRINT_ENTRY_ALIGNMENT, 1}, {PRINT_ENTRY_ANALOG_TYPE, uint32_t(s.analogType)},
                                 {PRINT_ENTRY_ANALOG_PORT, uint32_t(s.analogPort)},
                                 {PRINT_ENTRY_ORIENTATION, 2}, {PRINT_ENTRY_PAPER_CODE, 9},
                                 {PRINT_ENTRY_WIDTH, 2979},  {PRINT_ENTRY_HEIGHT, 2101}};
    for (const auto& w : words) PutLE32(e + w[0], w[1]);
    e[PRINT_ENTRY_IN_USE] = 1;
    e[PRINT_ENTRY_CHANGED] = s.changed;
    asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 11, reinterpret_cast<intptr_t>(entry.data()));
  }
  // A press of the print key of service k, as the UI centre sends it.
  void PressPrintKey(int32_t k) {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, PRINT_KEY_FIRST_FUNC + k - 1);
    ASSERT_EQ(item.id, PRINT_KEY_FIRST_FUNC + k - 1);
    HMessage record;
    HUICenter::BuildItemMail(UI_CLICK, 0, item, record);
    asker.SendMail(record.receiver, record.mailId, record.param, record.data);
  }

  HObject asker;
  HPrinterPresetServer* store = nullptr;
  std::unique_ptr<HPrintServiceMng> manager;
};

TEST_F(PrintServiceMngTest, EachPrintKeyReachesTheVideoPrinterAsItsServicesTypeSays) {
  Recorder video(VIDEO_PRINT_SERVICE_ID);
  Add({1, PRINT_SERVICE_DIGITAL, "Laser"});
  Add({2, PRINT_SERVICE_ANALOG, "Video", "Color Printer", 1, 1});
  Add({3, PRINT_SERVICE_ANALOG, "Front", "Black and White Printer", 0, 0});
  const struct {
    int32_t key;
    bool sends;
    uint16_t param;
    intptr_t data;
    const char* name;
  } cases[] = {
      {1, false, 0, 0, ""},                        // the report print service
      {2, true, VIDEO_PRINT_BY_NAME, 0, "Laser"},  // by name; the printer looks it up
      {3, true, 1, 1, ""},                         // colour, back port
      {4, true, 0, 0, ""},                         // black and white, front port
      {5, false, 0, 0, ""},                        // an empty slot
      {10, false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    video.got.clear();
    PressPrintKey(c.key);
    ASSERT_EQ(video.got.size(), c.sends ? 1u : 0u);
    if (!c.sends) continue;
    EXPECT_EQ(video.got[0].mail, MAIL_VIDEO_PRINT);
    EXPECT_EQ(video.got[0].param, c.param);
    if (c.param == VIDEO_PRINT_BY_NAME) EXPECT_EQ(video.got[0].text, c.name);
    else EXPECT_EQ(video.got[0].data, c.data);
  }
  // Numbers outside the ten services (the eleventh reads as empty).
  video.got.clear();
  for (intptr_t k : {0, 11, 12, -1}) asker.SendMail(PRINT_SERVICE_ID, MAIL_PRINT_BY_NUMBER, 0, k);
  EXPECT_TRUE(video.got.empty());
}

TEST_F(PrintServiceMngTest, QueriesSeeTheUserServicesAndTheReportServiceOnlyByItsOwnQuery) {
  Add({1, PRINT_SERVICE_DIGITAL, "Laser", "Office"});
  Add({4, PRINT_SERVICE_DIGITAL, "Laser"});  // a second of that name
  Add({6, PRINT_SERVICE_ANALOG, "Video"});
  std::map<std::string, int32_t> keys;
  Ask(PRINT_QUERY_MAP_KEYS, &keys);
  EXPECT_EQ(keys, (std::map<std::string, int32_t>{{"Laser", 0xE064}, {"Video", 0xE066}}));
  std::vector<std::string> digital;
  Ask(PRINT_QUERY_LIST_DIGITAL, &digital);
  EXPECT_EQ(digital, (std::vector<std::string>{"Laser", "Laser"}));

  PrintServiceInfo found;
  std::strcpy(found.name, "Laser");
  ASSERT_EQ(Ask(PRINT_QUERY_FIND, &found), 1);
  EXPECT_STREQ(found.printer, "Office") << "the lower index";
  EXPECT_EQ(found.type, PRINT_SERVICE_DIGITAL);
  EXPECT_EQ(found.paperWidth, 297) << "tenths dropped";
  EXPECT_EQ(found.paperHeight, 210);
  EXPECT_EQ(found.orientation, 2);
  EXPECT_EQ(found.paperCode, 9);
  EXPECT_EQ(found.rows * 10 + found.columns, 23);
  EXPECT_EQ(found.left + found.bottom, 12);
  EXPECT_EQ(found.alignment, 1);
  PrintServiceInfo report;
  std::strcpy(report.name, "Report Print");
  EXPECT_EQ(Ask(PRINT_QUERY_FIND, &report), 0) << "entry 0 is not a user service";
  EXPECT_EQ(Ask(PRINT_QUERY_FIND, nullptr), 0);
  ASSERT_EQ(Ask(PRINT_QUERY_REPORT_PRINTER, &report), 1);
  EXPECT_EQ(report.type, PRINT_SERVICE_REPORT);
  EXPECT_STREQ(report.printer, kFilePrinterName) << "a service naming no printer prints on the page device's own";
  EXPECT_EQ(report.paperWidth * 1000 + report.paperHeight, 210297);
  // The configured report printer stands in for no printer; a name the
  // spooler could not take answers no service.
  Configure("Front-Desk");
  ASSERT_EQ(Ask(PRINT_QUERY_REPORT_PRINTER, &report), 1);
  EXPECT_STREQ(report.printer, "Front-Desk");
  Configure("not a printer");
  EXPECT_EQ(Ask(PRINT_QUERY_REPORT_PRINTER, &report), 0);

  Configure("");
  // No default: -1 and the buffer untouched; then the chosen one.
  PrintServiceInfo chosen;
  std::strcpy(chosen.name, "untouched");
  EXPECT_EQ(Ask(PRINT_QUERY_DEFAULT_SERVICE, &chosen), -1);
  EXPECT_STREQ(chosen.name, "untouched");
  ASSERT_EQ(asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 13, 6), 1);
  EXPECT_EQ(Ask(PRINT_QUERY_DEFAULT_SERVICE, &chosen), 1);
  EXPECT_STREQ(chosen.name, "Video");

  const struct {
    const char* name;
    intptr_t kind;
  } printers[] = {{"\\\\server\\laser", 1}, {"\\\\", 2}, {"Office", 2}, {"", 0}};
  for (const auto& p : printers) EXPECT_EQ(Ask(PRINT_QUERY_CLASSIFY, const_cast<char*>(p.name)), p.kind) << p.name;
  EXPECT_EQ(Ask(PRINT_QUERY_CLASSIFY, nullptr), 0);
}

// Renamed or removed services (their changed marks) lose the panel keys
// bound to their print items; the marks are cleared, also when none was set.
TEST_F(PrintServiceMngTest, ChangedServicesLoseTheirKeysAndEveryMarkIsCleared) {
  const auto* bound = reinterpret_cast<const HPanelCfgPresetSpec*>(asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 24, 0));
  ASSERT_NE(bound, nullptr);
  HPanelCfgPresetSpec keys = *bound;
  keys.AddEntry(71, 0xE062);
  keys.AddEntry(72, 0xE063);
  keys.AddEntry(73, 0xE065);
  asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 20, reinterpret_cast<intptr_t>(&keys));
  Add({2, PRINT_SERVICE_DIGITAL, "Laser", "", 0, 0, 1});
  Add({3, PRINT_SERVICE_DIGITAL, "Kept"});
  Add({5, PRINT_SERVICE_ANALOG, "Video", "", 0, 0, 1});
  Ask(PRINT_QUERY_SYNC_CHANGED, nullptr);
  EXPECT_EQ(bound->GetValues(71), std::vector<int32_t>{NoPanelFunction});
  EXPECT_EQ(bound->GetValues(72), std::vector<int32_t>{0xE063});
  EXPECT_EQ(bound->GetValues(73), std::vector<int32_t>{NoPanelFunction});
  for (int32_t i = 0; i < kPrintServiceCount; ++i)
    EXPECT_EQ(store->Data()[kPrintServicesOffset + kPrintServiceSize * i + PRINT_ENTRY_CHANGED], 0) << i;
  // A key bound again stays: nothing is marked any more.
  keys = *bound;
  keys.RemoveValue(71, NoPanelFunction);
  keys.AddValue(71, 0xE062);
  asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 20, reinterpret_cast<intptr_t>(&keys));
  Ask(PRINT_QUERY_SYNC_CHANGED, nullptr);
  EXPECT_EQ(bound->GetValues(71), std::vector<int32_t>{0xE062});
}

TEST_F(PrintServiceMngTest, TheJobNoticeSetsAndClearsJobsPending) {
  EXPECT_FALSE(manager->AreJobsPending());
  const struct {
    uint16_t param;
    intptr_t data;
    bool pending;
  } notices[] = {{PRINT_JOB_NOTICE_PENDING, 1, true}, {PRINT_JOB_NOTICE_LIST, 0, true},
                 {PRINT_JOB_NOTICE_PENDING, 0, false}, {7, 1, false}, {PRINT_JOB_NOTICE_PENDING, 5, true}};
  for (const auto& n : notices) {
    asker.PublishMail(MAIL_PRINT_JOB_NOTICE, n.param, n.data);
    EXPECT_EQ(manager->AreJobsPending(), n.pending) << n.param << " " << n.data;
  }
}

// A spooler whose queues hold one job.
class OneJobSpooler : public HPrintSpooler {
 public:
  int32_t CheckPrinter(const std::string&) override { return PRINT_ERR_NONE; }
  bool Submit(const std::string&, const std::string&, const std::string&) override { return true; }
  bool ListPrinters(std::vector<std::string>& names) override {
    names = {"Ready"};
    return true;
  }
  bool ListJobs(std::vector<HSpoolJob>& jobs) override {
    jobs = {{3, "Report", 0, "Ready", 0}};
    return true;
  }
};

// Jobs already waiting at start raise the flag; so does every document that
// ends through the device contexts the printing code is given, by a notice
// queued for the application thread.
TEST_F(PrintServiceMngTest, WaitingJobsAndEveryFinishedDocumentRaiseJobsPending) {
  OneJobSpooler spooler;
  GetPageDeviceSettings().spooler = &spooler;
  manager.reset();
  manager = std::make_unique<HPrintServiceMng>(nullptr);
  EXPECT_TRUE(manager->AreJobsPending());
  GetPageDeviceSettings().spooler = nullptr;
  asker.PublishMail(MAIL_PRINT_JOB_NOTICE, PRINT_JOB_NOTICE_PENDING, 0);
  ASSERT_FALSE(manager->AreJobsPending());

  AppMailQueue queue;
  const HPaperSettings a4{9, 1};
  std::unique_ptr<HPrintDC> dc(PrintDCCreatorTable::Instance().GetCurrent()->CreatePrintDC(kFilePrinterName, &a4));
  ASSERT_TRUE(dc->Open() && dc->StartDoc() && dc->StartPage() && dc->EndPage());
  EXPECT_TRUE(queue.Drain().empty()) << "nothing before the document ends";
  ASSERT_TRUE(dc->EndDoc());
  const std::vector<HMessage> mails = queue.Drain();
  ASSERT_EQ(mails.size(), 1u);
  asker.PublishMail(mails[0].mailId, mails[0].param, mails[0].data);
  EXPECT_TRUE(manager->AreJobsPending());
}

// The store's file holds the record byte for byte: a Python reader finds the
// table at byte 88 (count, ten 448-byte entries), reads what the manager's
// services wrote and adds one, which the manager finds after a restart.
TEST_F(PrintServiceMngTest, TheServiceTableRoundTripsThroughThePresetFileAsPythonReadsIt) {
  Add({3, PRINT_SERVICE_DIGITAL, "Laser \xC4", "Office"});
  char path[kPresetPathBuffer] = {};
  ASSERT_TRUE(store->GetDataFilePath(path, sizeof path));
  const std::string file = root.Host(path);
  const char* script = R"(
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
tag = struct.pack('<II', 0x1804000, 5468)
at = data.find(tag)
assert at >= 60, 'no record'
rec = at + 8
ENTRY = '<ii128s256s13iBB2x'
assert struct.calcsize(ENTRY) == 448
count, = struct.unpack_from('<i', data, rec + 88)
out = [str(count)]
for i in range(10):
    e = struct.unpack_from(ENTRY, data, rec + 92 + 448 * i)
    if e[17] == 1:
        out.append('%d:%d:%s:%s:%d:%d' % (i, e[0], e[2].rstrip(b'\0').decode('latin-1'),
                                        e[3].rstrip(b'\0').decode('latin-1'), e[15], e[16]))
sys.stdout.buffer.write(('|'.join(out) + '\n').encode('latin-1'))
# a colour video print service on the back port in entry 7, as an editor
# would leave it
entry = struct.pack(ENTRY, 2, 0, 'Video \xe4'.encode('latin-1'), b'Color Printer',
                    1, 1, 4, 4, 4, 4, 0, 1, 1, 1, 9, 2100, 2970, 1, 0)
struct.pack_into('<448s', data, rec + 92 + 448 * 7, entry)
struct.pack_into('<i', data, rec + 88, count + 1)
s = 0
for i in range(60, len(data)):
    s = (s + (data[i] << (8 * ((i - 60) % 4)))) & 0xFFFFFFFF
struct.pack_into('<I', data, 56, s)
open(path, 'wb').write(data)
)";
  const ProgramResult read = RunProgram({"python3", "-c", script, file});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "2|0:0:Report Print::2100:2970|3:1:Laser \xC4:Office:2979:2101\n");
  StartAll();
  EXPECT_EQ(store->Word(PERI_SERVICE_COUNT), 3);
  PrintServiceInfo video;
  std::strcpy(video.name, "Video \xE4");
  ASSERT_EQ(Ask(PRINT_QUERY_FIND, &video), 1);
  EXPECT_EQ(video.type, PRINT_SERVICE_ANALOG);
  EXPECT_STREQ(video.printer, "Color Printer");
  EXPECT_EQ(video.analogType * 10 + video.analogPort, 11) << "colour, back port";
  EXPECT_EQ(video.paperWidth * 1000 + video.paperHeight, 210297);
  Recorder printer(VIDEO_PRINT_SERVICE_ID);
  PressPrintKey(8);
  ASSERT_EQ(printer.got.size(), 1u);
  EXPECT_EQ(printer.got[0].param, 1);
}

}  // namespace
