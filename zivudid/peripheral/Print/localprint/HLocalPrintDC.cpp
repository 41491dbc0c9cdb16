#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <cups/cups.h>
#include <sys/socket.h>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/HFontConfig.h"
#include "graphics/src/HFontManager.h"
#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/Hfontdesc.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/peripheral/Print/localprint/HPdfWriter.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HSafeFile.h"

const char kFilePrinterName[] = "Print to File";

namespace {

constexpr const char* kDocumentName = "PrintFile Text";
// The printer-name buffer: 259 bytes and the end.
constexpr size_t kMaxPrinterName = 260;
constexpr int32_t kMaxJobs = 9999;
// Pages beyond this size (in pixels) are refused rather than allocated.
constexpr int64_t kMaxPagePixels = int64_t{1} << 28;

// The current font of the device: one driver for every character of a run.
struct DeviceFont {
  std::unique_ptr<HFontDriver> driver;
  HFontDescriptor descriptor;
  int32_t pixels = 0;
  int32_t boldShift = 0;
  // Host path of the driver's font file, which the PDF embeds; empty when
  // the font has no file of its own.
  std::string file;
};

// One printer state for every local object, as one printer is driven at a time.
struct PrinterState {
  std::string name;
  int32_t lastError = PRINT_ERR_NONE;
  bool open = false;
  // The open device.
  int32_t dpi = 0;
  int32_t widthPx = 0, heightPx = 0;
  double widthMM = 0, heightMM = 0;
  uint32_t textColour = 0;
  uint32_t textAlign = PRINT_ALIGN_TOP_LEFT;
  int32_t penX = 0, penY = 0;
  DeviceFont font;
  // The running document.
  bool inDocument = false;
  bool inPage = false;
  std::vector<uint8_t> page;
  std::vector<HPdfWriter::Text> pageTexts;
  HPdfWriter pdf;
  HPrintJobFiles job;
};

PrinterState& State() {
  static PrinterState state;
  return state;
}

HPrintJobFiles g_lastJob;
int32_t g_paperKind = 0;

HPrintSpooler& Spooler() {
  static HCupsSpooler cups;
  HPrintSpooler* s = GetPageDeviceSettings().spooler;
  if (s) return *s;
  cups.SetServer(GetPageDeviceSettings().printServer);
  return cups;
}

}  // namespace

HPrintSpooler& GetPrintSpooler() { return Spooler(); }

HPrintSpooler& MakeWorkerSpooler(std::unique_ptr<HPrintSpooler>& owned) {
  if (HPrintSpooler* s = GetPageDeviceSettings().spooler) return *s;
  owned = std::make_unique<HCupsSpooler>(GetPageDeviceSettings().printServer);
  return *owned;
}

namespace {

bool Failed(int32_t code = PRINT_ERR_FAILED) {
  State().lastError = code;
  return false;
}

void DropDevice(PrinterState& s) {
  s.open = false;
  s.font = DeviceFont();
  s.inPage = false;
  s.page.clear();
  s.page.shrink_to_fit();
  s.pageTexts.clear();
  s.inDocument = false;
  s.pdf.Clear();
}

// Paints single points of the page in the text colour.
class PageSink : public HPointExport {
 public:
  PageSink(PrinterState& s, uint32_t colour) : m_s(s), m_colour(colour) {}
  void PutPoint(int32_t x, int32_t y, bool) override { PutCoveragePoint(x, y, 255, true); }
  void PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool) override {
    if (x < 0 || y < 0 || x >= m_s.widthPx || y >= m_s.heightPx || coverage == 0) return;
    uint8_t* p = m_s.page.data() + (static_cast<size_t>(y) * m_s.widthPx + x) * 3;
    const uint8_t c[3] = {static_cast<uint8_t>(m_colour), static_cast<uint8_t>(m_colour >> 8),
                          static_cast<uint8_t>(m_colour >> 16)};
    for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(p[i] + (c[i] - p[i]) * coverage / 255);
  }

 private:
  PrinterState& m_s;
  uint32_t m_colour;
};

// Walks a run of the program's code page character by character; fn gets
// the character's bytes and its glyph.
template <class Fn>
void ForEachGlyph(DeviceFont& f, const char* text, int32_t length, Fn fn) {
  std::string run(text, static_cast<size_t>(std::max(length, 0)));
  HCharsetCodec* codec = f.descriptor.GetCodec();
  for (const char* p = run.c_str(); *p != 0 && p < run.c_str() + run.size(); p = codec->Next(p))
    fn(p, f.descriptor.GetGlyph(p));
}

int32_t MeasureRun(DeviceFont& f, const char* text, int32_t length) {
  int32_t width = 0;
  ForEachGlyph(f, text, length, [&](const char*, const HFontGlyphGrids& g) { width += g.advance + f.boldShift; });
  return width;
}

// The face of a request in the application's font catalogue: the face
// itself, else the print group's face, else Arial, as a printer substitutes.
HFontDriver* MakeDriver(const char* face, int32_t pixels, bool bold, bool italic) {
  HFontManager* m = GetFontManager();
  if (!m) return nullptr;
  HFontAttribute a;
  a.size = pixels;
  a.bold = bold;
  a.italic = italic;
  a.kind = 1;
  const std::string candidates[] = {face, HFontConfig::Instance().GetEnglishFont("Print").face, "ARIAL"};
  for (const std::string& name : candidates) {
    a.face = name;
    HFontManager::FontLibParam key;
    if (!name.empty() && m->LoadFontLib(a, a, &key) != -1) return m->CreateDriver(a, key);
  }
  return nullptr;
}


bool MakeJobFolder(PrinterState& s) {
  const std::string base = GetPageDeviceSettings().outputFolder;
  HFsObj fs;
  if (!fs.IsDirectory(base.c_str()) && !fs.MakeParentFolders((base + "\\x").c_str())) return false;
  for (int32_t n = 1; n <= kMaxJobs; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "\\Job%04d", static_cast<int>(n));
    const std::string folder = base + name;
    // Creating the folder claims it: two documents never share one.
    if (fs.MakeDir(folder.c_str())) {
      s.job = HPrintJobFiles();
      s.job.folder = folder;
      s.job.printer = s.name;
      return true;
    }
    if (fs.GetError() != FILE_ERR_EXISTS) return false;
  }
  return false;
}

bool WritePdf(PrinterState& s) {
  const std::string path = s.job.folder + "\\Print.pdf";
  std::string bytes;
  HSafeFile file;
  if (!s.pdf.Finish(kDocumentName, bytes) || !file.Open(path.c_str()) ||
      !file.WriteAll(bytes.data(), static_cast<int64_t>(bytes.size())) || !file.Commit())
    return false;
  s.job.pdf = path;
  return true;
}

}  // namespace

// --- settings and spooler ---

HPageDeviceSettings& GetPageDeviceSettings() {
  static HPageDeviceSettings settings;
  return settings;
}

void ConfigurePageDevice() {
  if (const char* folder = HEnvironmentConfig::Instance().GetValue("PrintOutputDir"); folder && *folder) {
    std::string f = folder;
    while (!f.empty() && f.back() == '\\') f.pop_back();
    GetPageDeviceSettings().outputFolder = f;
  }
  if (const char* server = HEnvironmentConfig::Instance().GetValue("PRINT_SERVER"))
    GetPageDeviceSettings().printServer = server;
}

const HPrintJobFiles& GetLastPrintJob() { return g_lastJob; }

bool HCupsSpooler::IsValidPrinterName(const std::string& name) {
  if (name.empty() || name.size() > 127 || name[0] == '-') return false;
  for (unsigned char c : name)
    if (c <= 32 || c == 127 || c == '/' || c == '#' || c == '\\' || c == '\'' || c == '"') return false;
  return true;
}

namespace {

// A connection to the spooler's scheduler, closed with the object.
class CupsConnection {
 public:
  explicit CupsConnection(const std::string& server) {
    std::string host = server.empty() ? std::string(cupsServer()) : server;
    int port = ippPort();
    // "host:port"; a local socket's path has no port.
    if (const size_t colon = host.rfind(':'); !host.empty() && host[0] != '/' && colon != std::string::npos &&
                                              host.find(':') == colon && colon + 1 < host.size()) {
      port = std::atoi(host.c_str() + colon + 1);
      host.resize(colon);
    }
    m_http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                          kConnectMs, nullptr);
    if (m_http) httpSetTimeout(m_http, kAnswerSeconds, nullptr, nullptr);
  }
  ~CupsConnection() {
    if (m_http) httpClose(m_http);
  }
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;
  http_t* Get() const { return m_http; }

 private:
  // A scheduler that does not answer fails the request rather than holding
  // the application thread.
  static constexpr int kConnectMs = 5000;
  static constexpr double kAnswerSeconds = 10.0;
  http_t* m_http = nullptr;
};

}  // namespace

int32_t HCupsSpooler::CheckPrinter(const std::string& name) {
  if (!IsValidPrinterName(name)) return PRINT_ERR_FAILED;
  CupsConnection http(m_server);
  if (!http.Get()) return PRINT_ERR_FAILED;
  cups_dest_t* dest = cupsGetNamedDest(http.Get(), name.c_str(), nullptr);
  if (!dest) return PRINT_ERR_FAILED;
  // A stopped (disabled) queue or one that rejects jobs takes nothing now.
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const bool offline = (state && std::atoi(state) == IPP_PSTATE_STOPPED) || (accepting && std::strcmp(accepting, "false") == 0);
  cupsFreeDests(1, dest);
  return offline ? PRINT_ERR_OFFLINE : PRINT_ERR_NONE;
}

bool HCupsSpooler::Submit(const std::string& name, const std::string& hostPdfPath, const std::string& title) {
  if (!IsValidPrinterName(name)) return false;
  CupsConnection http(m_server);
  if (!http.Get()) return false;
  cups_option_t* options = nullptr;
  const int count = cupsAddOption("document-format", CUPS_FORMAT_PDF, 0, &options);
  const int job = cupsPrintFile2(http.Get(), name.c_str(), hostPdfPath.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  return job > 0;
}

bool HCupsSpooler::ListPrinters(std::vector<std::string>& names) {
  CupsConnection http(m_server);
  if (!http.Get()) return false;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http.Get(), &dests);
  for (int i = 0; i < count; ++i)
    if (!dests[i].instance && dests[i].name && IsValidPrinterName(dests[i].name)) names.push_back(dests[i].name);
  cupsFreeDests(count, dests);
  return true;
}

namespace {
// The job list's status bits for a CUPS job state; a stopped queue's jobs are
// offline as well.
uint32_t JobStatusBits(ipp_jstate_t state, bool queueStopped) {
  uint32_t bits = 0;
  switch (state) {
    case IPP_JSTATE_HELD:
      bits = 0x1;
      break;
    case IPP_JSTATE_PROCESSING:
      bits = 0x10;
      break;
    case IPP_JSTATE_STOPPED:
      bits = 0x10 | 0x20;
      break;
    case IPP_JSTATE_CANCELED:
      bits = 0x100;
      break;
    case IPP_JSTATE_ABORTED:
      bits = 0x2;
      break;
    case IPP_JSTATE_COMPLETED:
      bits = 0x1000;
      break;
    default:
      break;
  }
  return queueStopped ? bits | 0x20 : bits;
}
}  // namespace

bool HCupsSpooler::ListJobs(std::vector<HSpoolJob>& out) {
  out.clear();
  CupsConnection http(m_server);
  if (!http.Get()) return false;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http.Get(), &dests);
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.instance || !d.name || !IsValidPrinterName(d.name)) continue;
    const char* state = cupsGetOption("printer-state", d.num_options, d.options);
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http.Get(), &jobs, d.name, 0, CUPS_WHICHJOBS_ACTIVE);
    for (int j = 0; j < n && j < kMaxJobsPerPrinter; ++j) {
      HSpoolJob job;
      job.id = jobs[j].id;
      job.document = jobs[j].title ? jobs[j].title : "";
      job.status = JobStatusBits(jobs[j].state, stopped);
      job.printer = d.name;
      job.submitted = static_cast<int64_t>(jobs[j].creation_time);
      out.push_back(std::move(job));
    }
    cupsFreeJobs(n, jobs);
  }
  cupsFreeDests(count, dests);
  return true;
}

bool HCupsSpooler::ControlJob(const std::string& printer, int32_t jobId, int32_t command) {
  if (!IsValidPrinterName(printer) || jobId <= 0) return false;
  if (command != SPOOL_JOB_DELETE && command != SPOOL_JOB_RESTART) return false;
  CupsConnection http(m_server);
  if (!http.Get()) return false;
  // The printer must still be there: a job id alone could name another
  // printer's job once the queue was renamed.
  cups_dest_t* dest = cupsGetNamedDest(http.Get(), printer.c_str(), nullptr);
  if (!dest) return false;
  cupsFreeDests(1, dest);
  if (command == SPOOL_JOB_DELETE) return cupsCancelJob2(http.Get(), printer.c_str(), jobId, 0) == IPP_STATUS_OK;
  ipp_t* request = ippNewRequest(IPP_OP_RESTART_JOB);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippDelete(cupsDoRequest(http.Get(), request, "/jobs/"));
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

bool HCupsSpooler::GetPrinterDriver(const std::string& name, HPrinterDriverInfo& info) {
  if (!IsValidPrinterName(name)) return false;
  CupsConnection http(m_server);
  if (!http.Get()) return false;
  cups_dest_t* dest = cupsGetNamedDest(http.Get(), name.c_str(), nullptr);
  if (!dest) return false;
  const char* model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
  const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
  info.model = model ? model : "";
  info.manufacturer = info.model.substr(0, info.model.find(' '));
  info.deviceUri = uri ? uri : "";
  cupsFreeDests(1, dest);
  return true;
}

int32_t HCupsSpooler::PaperCodeOf(const std::string& media) {
  static const struct {
    const char* media;
    int32_t code;
  } kCodes[] = {{"na_letter_8.5x11in", 1}, {"na_legal_8.5x14in", 5}, {"iso_a4_210x297mm", 9},
                {"iso_a5_148x210mm", 11}, {"jis_b5_182x257mm", 13}, {"iso_a6_105x148mm", 70}};
  for (const auto& c : kCodes)
    if (media == c.media) return c.code;
  return 0;
}

bool HCupsSpooler::ListPapers(const std::string& name, std::vector<HSpoolPaper>& papers) {
  papers.clear();
  if (!IsValidPrinterName(name)) return false;
  CupsConnection http(m_server);
  if (!http.Get()) return false;
  cups_dest_t* dest = cupsGetNamedDest(http.Get(), name.c_str(), nullptr);
  if (!dest) return false;
  cups_dinfo_t* info = cupsCopyDestInfo(http.Get(), dest);
  if (info) {
    // A printer lists a few dozen media; more is no answer to trust.
    constexpr int kMaxMedia = 512;
    const int count = std::min(cupsGetDestMediaCount(http.Get(), dest, info, 0), kMaxMedia);
    cups_size_t standard{};
    const bool hasDefault = cupsGetDestMediaDefault(http.Get(), dest, info, 0, &standard) != 0;
    for (int i = 0; i < count; ++i) {
      cups_size_t size{};
      if (!cupsGetDestMediaByIndex(http.Get(), dest, info, i, 0, &size)) continue;
      HSpoolPaper paper;
      paper.name = size.media;
      paper.code = PaperCodeOf(paper.name);
      if (!paper.code) paper.code = 256 + i;
      // Sizes and margins come in hundredths of a millimetre.
      paper.width = size.width / 10;
      paper.height = size.length / 10;
      const int edges[4] = {size.left, size.right, size.top, size.bottom};
      for (int e = 0; e < 4; ++e) paper.edges[e] = edges[e] / 100.0;
      paper.isDefault = hasDefault && std::strcmp(size.media, standard.media) == 0;
      papers.push_back(paper);
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return info != nullptr;
}

namespace {

// An administration request on one queue, answered by the scheduler; a
// driver file (host path) goes with it as its document.
bool AdminRequest(http_t* http, ipp_op_t op, const std::string& name, const std::string& deviceUri,
                  const std::string& hostDriverPath = std::string()) {
  ipp_t* request = ippNewRequest(op);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   name.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (op == IPP_OP_CUPS_ADD_MODIFY_PRINTER) {
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.c_str());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  }
  if (hostDriverPath.empty()) {
    ippDelete(cupsDoRequest(http, request, "/admin/"));
  } else {
    ippDelete(cupsDoFileRequest(http, request, "/admin/", hostDriverPath.c_str()));
  }
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

}  // namespace

bool HCupsSpooler::AddPrinter(const std::string& name, const std::string& deviceUri) {
  if (!IsValidPrinterName(name) || deviceUri.empty()) return false;
  CupsConnection http(m_server);
  return http.Get() && AdminRequest(http.Get(), IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, deviceUri);
}

bool HCupsSpooler::ListDevices(std::vector<HSpoolDevice>& devices) {
  devices.clear();
  CupsConnection http(m_server);
  if (!http.Get()) return false;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEVICES);
  // The backends get a few seconds to look for their devices.
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "timeout", 5);
  ipp_t* answer = cupsDoRequest(http.Get(), request, "/");
  if (!answer) return false;
  const bool ok = ippGetStatusCode(answer) <= IPP_STATUS_OK_CONFLICTING;
  // A scheduler lists a handful of devices; more is no answer to trust.
  constexpr size_t kMaxDevices = 256;
  HSpoolDevice device;
  std::string info;
  const auto keep = [&] {
    if (!device.uri.empty() && devices.size() < kMaxDevices) {
      if (device.makeAndModel.empty()) device.makeAndModel = info;
      devices.push_back(device);
    }
    device = HSpoolDevice();
    info.clear();
  };
  for (ipp_attribute_t* a = ippFirstAttribute(answer); ok && a; a = ippNextAttribute(answer)) {
    const char* name = ippGetName(a);
    // Each device's attributes form a group of their own.
    if (!name) {
      keep();
      continue;
    }
    const char* value = ippGetString(a, 0, nullptr);
    const std::string text = value ? value : "";
    if (std::strcmp(name, "device-uri") == 0) device.uri = text;
    if (std::strcmp(name, "device-class") == 0) device.deviceClass = text;
    if (std::strcmp(name, "device-id") == 0) device.deviceId = text;
    if (std::strcmp(name, "device-make-and-model") == 0) device.makeAndModel = text;
    if (std::strcmp(name, "device-info") == 0) info = text;
  }
  keep();
  ippDelete(answer);
  return ok;
}

bool HCupsSpooler::AddPrinterWithDriver(const std::string& name, const std::string& deviceUri,
                                        const std::string& hostDriverPath) {
  if (!IsValidPrinterName(name) || deviceUri.empty() || hostDriverPath.empty()) return false;
  CupsConnection http(m_server);
  return http.Get() && AdminRequest(http.Get(), IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, deviceUri, hostDriverPath);
}

bool HCupsSpooler::DeletePrinter(const std::string& name) {
  if (!IsValidPrinterName(name)) return false;
  CupsConnection http(m_server);
  if (!http.Get()) return false;
  cups_dest_t* dest = cupsGetNamedDest(http.Get(), name.c_str(), nullptr);
  if (!dest) return false;
  cupsFreeDests(1, dest);
  return AdminRequest(http.Get(), IPP_OP_CUPS_DELETE_PRINTER, name, std::string());
}

bool HCupsSpooler::RenamePrinter(const std::string& from, const std::string& to) {
  if (!IsValidPrinterName(to) || from == to) return false;
  HPrinterDriverInfo info;
  if (!GetPrinterDriver(from, info) || info.deviceUri.empty()) return false;
  std::vector<std::string> names;
  // A name that is taken is not taken over.
  if (!ListPrinters(names) || std::find(names.begin(), names.end(), to) != names.end()) return false;
  if (!AddPrinter(to, info.deviceUri)) return false;
  return DeletePrinter(from);
}

// --- creator table ---

PrintDCCreatorTable::PrintDCCreatorTable() = default;

PrintDCCreatorTable& PrintDCCreatorTable::Instance() {
  static PrintDCCreatorTable table;
  return table;
}

void PrintDCCreatorTable::Register(PrintDCCreator* creator) {
  static HLocalPrintDCCreator local;
  m_slots[0] = creator ? creator : &local;
}

void PrintDCCreatorTable::Select(int32_t index) {
  if (index >= 0 && index < kSlots) m_current = index;
}

PrintDCCreator* PrintDCCreatorTable::GetCurrent() const {
  if (!m_slots[m_current]) const_cast<PrintDCCreatorTable*>(this)->Register(nullptr);
  return m_slots[m_current] ? m_slots[m_current] : m_slots[0];
}

HPrintDC* PrintDCCreatorTable::CreatePrintDC(const char* printerName, const HPaperSettings* paper) {
  return GetCurrent()->CreatePrintDC(printerName, paper);
}

HPrintContext* PrintDCCreatorTable::CreatePrintContext() { return GetCurrent()->CreatePrintContext(); }

const char* PrintErrorMessage(int32_t code) {
  switch (code) {
    case 2: return "Printer is offline! Please check and try again.";
    case 3: return "Printer is busy! Please wait and try again.";
    case 4: return "Printer is out of paper!";
    case 5: return "Printer's top cover is open! Please close it and try again.";
    case 6: return "Error Trap! Please close it and try again.";
    case 7: return "No printer found! Please make sure the printer is connected to our machine, and the power is on.";
    case 8: return "No Color Pen! Please check and try again.";
    case 9: return "No Black Pen! Please check and try again.";
    case 10: return "No Pens! Please check and try again.";
    case 11: return "Color pen not supported! Please check and try again.";
    case 12: return "Printer not supported! Please check and try again.";
    case 13: return "Communication Problem! Please check and try again.";
    case 14: return "Cannot identify printer! Please check and try again.";
    case 16: return "Time Out! Please check and try again.";
    case 17: return "Font Error! Please check and try again.";
    case 24: return "Network Invalid! Please check and try again.";
    default: return "Print Error! Please check and try again.";
  }
}

void SetLocalPaperKind(int32_t kind) { g_paperKind = kind; }
int32_t GetLocalPaperKind() { return g_paperKind; }

void PaperSizeMM(const HPaperSettings& paper, double& w, double& h) {
  switch (paper.paperSize & 0xFFFF) {
    case 1: w = 215.9, h = 279.4; break;
    case 5: w = 215.9, h = 355.6; break;
    case 8: w = 297, h = 420; break;
    case 11: w = 148, h = 210; break;
    case 12: w = 257, h = 364; break;
    case 13: w = 182, h = 257; break;
    default: w = 210, h = 297; break;
  }
  if ((paper.orientation & 0xFFFF) == 2) std::swap(w, h);
}

// --- device context ---

HLocalPrintDC::HLocalPrintDC(const char* printerName, const HPaperSettings* paper) {
  PrinterState& s = State();
  // A name too long for the printer-name buffer is refused, not cut: its
  // first 259 bytes could name another printer.
  s.name = printerName && std::strlen(printerName) < kMaxPrinterName ? printerName : "";
  if (paper) {
    m_paper = *paper;
    m_paperGiven = true;
  }
}

HLocalPrintDC::~HLocalPrintDC() {
  PrinterState& s = State();
  if (s.open) DropDevice(s);
}

bool HLocalPrintDC::Open() {
  PrinterState& s = State();
  if (s.open) Close();
  if (s.name.empty()) return false;
  HPaperSettings paper = m_paper;
  if (!m_paperGiven) {
    const int32_t kind = GetLocalPaperKind();
    paper.paperSize = kind == 2 ? 13 : kind == 3 ? 1 : 9;
  }
  PaperSizeMM(paper, s.widthMM, s.heightMM);
  s.dpi = std::clamp(GetPageDeviceSettings().resolution, 36, 1200);
  s.widthPx = static_cast<int32_t>(s.widthMM / 25.4 * s.dpi);
  s.heightPx = static_cast<int32_t>(s.heightMM / 25.4 * s.dpi);
  s.textColour = 0;
  s.textAlign = PRINT_ALIGN_TOP_LEFT;
  s.penX = s.penY = 0;
  s.open = true;
  // Like any device context, an open printer has a font before one is chosen.
  HLocalPrintContext().CreateFont("Arial", 10, false, false, false, false);
  s.lastError = PRINT_ERR_NONE;
  return true;
}

bool HLocalPrintDC::Close() {
  PrinterState& s = State();
  if (!s.open) return false;
  DropDevice(s);
  return true;
}

bool HLocalPrintDC::StartDoc() {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!Open()) return Failed();
  int32_t state = PRINT_ERR_NONE;
  if (s.name != kFilePrinterName) state = Spooler().CheckPrinter(s.name);
  if (state == PRINT_ERR_NONE && !MakeJobFolder(s)) state = PRINT_ERR_FAILED;
  if (state != PRINT_ERR_NONE) {
    Close();
    return Failed(state);
  }
  s.pdf.Clear();
  s.inDocument = true;
  return true;
}

bool HLocalPrintDC::EndDoc() {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open) return Failed();
  bool ok = true;
  if (s.inDocument) {
    if (s.inPage) ok = EndPage();
    ok = WritePdf(s) && ok;
    if (ok && s.job.printer != kFilePrinterName) {
      std::string host;
      ok = HHostPath::ToHost(s.job.pdf, host) && Spooler().Submit(s.job.printer, host, kDocumentName);
    }
    g_lastJob = s.job;
  }
  Close();
  return ok ? true : Failed();
}

bool HLocalPrintDC::StartPage() {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open || !s.inDocument || s.inPage) return Failed();
  if (int64_t{s.widthPx} * s.heightPx > kMaxPagePixels || s.widthPx <= 0 || s.heightPx <= 0) return Failed();
  s.page.assign(static_cast<size_t>(s.widthPx) * static_cast<size_t>(s.heightPx) * 3, 0xFF);
  s.pageTexts.clear();
  s.penX = s.penY = 0;
  s.inPage = true;
  return true;
}

bool HLocalPrintDC::EndPage() {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.inPage) return Failed();
  s.inPage = false;
  char name[24];
  std::snprintf(name, sizeof name, "\\Page%03d.png", static_cast<int>(s.job.pages.size() + 1));
  const std::string path = s.job.folder + name;
  HPngFile png;
  bool ok = png.SetPixels(s.widthPx, s.heightPx, 24, s.page.data()) && png.Save(path.c_str());
  ok = s.pdf.AddPage(s.widthPx, s.heightPx, s.dpi, s.dpi, s.page.data(), s.pageTexts) && ok;
  if (ok) s.job.pages.push_back(path);
  s.page.clear();
  s.pageTexts.clear();
  return ok ? true : Failed();
}

bool HLocalPrintDC::TextOut(int32_t x, int32_t y, const char* text, int32_t length) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.inPage || !s.font.driver || !text || length < 0) return Failed();
  HFontDriver* driver = s.font.driver.get();
  const int32_t top = s.textAlign & PRINT_ALIGN_BASELINE ? y - driver->GetAscent() : y;
  PageSink sink(s, s.textColour);
  HPdfWriter::Text pdfText;
  pdfText.x = x;
  pdfText.y = top + driver->GetAscent();
  pdfText.size = s.font.pixels;
  pdfText.fontFile = s.font.file;
  HCharsetCodec* codec = s.font.descriptor.GetCodec();
  int32_t pen = x;
  ForEachGlyph(s.font, text, length, [&](const char* p, const HFontGlyphGrids& g) {
    driver->DrawGlyph(&sink, pen, top, g, 0, 0, 0, 0);
    // Bold without a bold face: the glyph once more, a little to the right.
    for (int32_t k = 1; k <= s.font.boldShift; ++k) driver->DrawGlyph(&sink, pen + k, top, g, 0, 0, 0, 0);
    // The PDF carries what the page shows: the symbol codes texts use (the
    // square of "cm\x1A", the degree sign) as their own characters.
    pdfText.codePoints.push_back(codec->ToDisplayCode(codec->Decode(p)));
    pen += g.advance + s.font.boldShift;
  });
  pdfText.right = pen;
  s.pageTexts.push_back(std::move(pdfText));
  return true;
}

bool HLocalPrintDC::MoveTo(int32_t x, int32_t y) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open) return Failed();
  s.penX = x;
  s.penY = y;
  return true;
}

bool HLocalPrintDC::LineTo(int32_t x, int32_t y) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open) return Failed();
  if (s.inPage) {
    // A one-pixel black pen; like the platform's, the end point is not drawn.
    PageSink sink(s, 0);
    int32_t x0 = s.penX, y0 = s.penY;
    const int32_t dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int32_t sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int32_t err = dx + dy;
    while (x0 != x || y0 != y) {
      sink.PutPoint(x0, y0, true);
      const int32_t e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  s.penX = x;
  s.penY = y;
  return true;
}

bool HLocalPrintDC::DrawImage(int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
                              const HDIB* image) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open || !image || !image->GetBits()) return Failed();
  const int32_t bytes = image->GetBitCount() / 8;
  if (bytes != 1 && bytes != 3) return Failed();
  const int32_t iw = image->GetWidth(), ih = image->GetHeight();
  if (iw <= 0 || ih <= 0 || width <= 0 || height <= 0 || !s.inPage) return true;
  const uint8_t* src = image->GetBits();
  const int32_t x0 = std::max(x, 0), x1 = std::min(x + width, s.widthPx);
  const int32_t y0 = std::max(y, 0), y1 = std::min(y + height, s.heightPx);
  for (int32_t py = y0; py < y1; ++py) {
    const int64_t sy = srcY + int64_t{py - y} * ih / height;
    if (sy < 0 || sy >= ih) continue;
    uint8_t* d = s.page.data() + (static_cast<size_t>(py) * s.widthPx + x0) * 3;
    for (int32_t px = x0; px < x1; ++px, d += 3) {
      const int64_t sx = srcX + int64_t{px - x} * iw / width;
      if (sx < 0 || sx >= iw) continue;
      const uint8_t* p = src + (sy * iw + sx) * bytes;
      d[0] = p[0];
      d[1] = bytes == 3 ? p[1] : p[0];
      d[2] = bytes == 3 ? p[2] : p[0];
    }
  }
  return true;
}

int32_t HLocalPrintDC::GetLastError() { return State().lastError; }

bool HLocalPrintDC::GetPhysicalOffsetMM(double& x, double& y) {
  PrinterState& s = State();
  if (!s.open || s.dpi == 0) return false;
  // The page device prints to the edge of the sheet.
  x = 0;
  y = 0;
  return true;
}

// --- print context ---

bool HLocalPrintContext::GetTextMetrics(HPrintTextMetrics* m) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open || !m || !s.font.driver) return Failed();
  HFontDriver* d = s.font.driver.get();
  *m = HPrintTextMetrics();
  m->ascent = d->GetAscent();
  m->descent = d->GetDescent();
  m->height = m->ascent + m->descent;
  m->aveCharWidth = MeasureRun(s.font, "x", 1);
  m->maxCharWidth = MeasureRun(s.font, "W", 1);
  m->weight = s.font.boldShift ? 700 : 400;
  m->aspectX = m->aspectY = s.dpi;
  return true;
}

int32_t HLocalPrintContext::GetLogPixelsX() { return State().open ? State().dpi : -1; }
int32_t HLocalPrintContext::GetLogPixelsY() { return State().open ? State().dpi : -1; }
int32_t HLocalPrintContext::GetHorzSize() { return State().open ? static_cast<int32_t>(State().widthMM) : -1; }
int32_t HLocalPrintContext::GetVertSize() { return State().open ? static_cast<int32_t>(State().heightMM) : -1; }
int32_t HLocalPrintContext::GetHorzRes() { return State().open ? State().widthPx : -1; }
int32_t HLocalPrintContext::GetVertRes() { return State().open ? State().heightPx : -1; }
int32_t HLocalPrintContext::GetPhysicalWidth() { return GetHorzRes(); }
int32_t HLocalPrintContext::GetPhysicalHeight() { return GetVertRes(); }
int32_t HLocalPrintContext::GetPhysicalOffsetX() { return State().open ? 0 : -1; }
int32_t HLocalPrintContext::GetPhysicalOffsetY() { return State().open ? 0 : -1; }

bool HLocalPrintContext::SetTextColor(uint32_t colour) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open) return Failed();
  s.textColour = colour & 0xFFFFFF;
  return true;
}

bool HLocalPrintContext::SetTextAlign(uint32_t flags) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open) return Failed();
  s.textAlign = flags;
  return true;
}

bool HLocalPrintContext::CreateFont(const char* face, int32_t pointSize, bool bold, bool italic, bool, bool) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open || !face || !*face || pointSize <= 0 || pointSize > 1000) return Failed();
  const int32_t pixels = std::max(1, static_cast<int32_t>(int64_t{pointSize} * s.dpi / 72));
  std::unique_ptr<HFontDriver> driver(MakeDriver(face, pixels, bold, italic));
  if (!driver) return Failed();
  s.font = DeviceFont();
  s.font.driver = std::move(driver);
  s.font.pixels = pixels;
  s.font.boldShift = bold ? std::max(1, pixels / 24) : 0;
  HFontDriver* d = s.font.driver.get();
  if (auto* file = dynamic_cast<HFreeTypeFontDriver*>(d); file && file->IsValid() && file->GetFilePath())
    s.font.file = HFreeTypeFontDriver::HostPath(file->GetFilePath());
  s.font.descriptor.SetNarrowFace(0, d);
  s.font.descriptor.SetWideFace(0, d);
  s.font.descriptor.SetNarrowUnicode(d->IsUnicode());
  s.font.descriptor.SetWideUnicode(d->IsUnicode());
  s.font.descriptor.SetHeight(d->GetAscent() + d->GetDescent());
  return true;
}

bool HLocalPrintContext::GetTextExtent(const char* text, int32_t length, int32_t& width, int32_t& height) {
  PrinterState& s = State();
  s.lastError = PRINT_ERR_NONE;
  if (!s.open || !s.font.driver || !text || length < 0) return Failed();
  width = MeasureRun(s.font, text, length);
  height = s.font.driver->GetAscent() + s.font.driver->GetDescent();
  return true;
}

bool HLocalPrintContext::EnumPrinters(std::vector<std::string>& names) {
  names.clear();
  names.push_back(kFilePrinterName);
  Spooler().ListPrinters(names);
  return true;
}

int32_t HLocalPrintContext::GetLastError() { return State().lastError; }
