#pragma once
// The printing interfaces: a printer device context that runs the document
// and page brackets and draws text, lines and pictures, and a print context
// that reads the same printer's metrics and sets its font, text colour and
// alignment. Users take both from the creator table, never by constructing
// an implementation themselves. Failures answer false and leave an error
// code: 0 none, 2 the printer is offline, 15 any other failure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HDIB;

constexpr int32_t PRINT_ERR_NONE = 0;
constexpr int32_t PRINT_ERR_OFFLINE = 2;
constexpr int32_t PRINT_ERR_FAILED = 15;

// Text alignment flags of SetTextAlign: the reference point is the left end
// of the text and its top (0) or its baseline (24).
constexpr uint32_t PRINT_ALIGN_TOP_LEFT = 0;
constexpr uint32_t PRINT_ALIGN_BASELINE = 24;

// Paper settings of a printer device context: a paper-size code (1 Letter,
// 5 Legal, 8 A3, 9 A4, 11 A5, 12 B4, 13 B5) and the orientation (1 portrait,
// 2 landscape).
struct HPaperSettings {
  int32_t paperSize = 9;
  int32_t orientation = 1;
};

// Text metrics of the selected printer font, in device pixels.
struct HPrintTextMetrics {
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internalLeading = 0;
  int32_t externalLeading = 0;
  int32_t aveCharWidth = 0;
  int32_t maxCharWidth = 0;
  int32_t weight = 0;
  int32_t aspectX = 0;
  int32_t aspectY = 0;
};

class HPrintDC {
 public:
  virtual ~HPrintDC() = default;
  virtual bool Open() = 0;
  virtual bool Close() = 0;
  // Opens the printer, checks that it is not offline and starts a document.
  virtual bool StartDoc() = 0;
  // Ends the document and closes the printer.
  virtual bool EndDoc() = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;
  // length bytes of a text in the program's code page.
  virtual bool TextOut(int32_t x, int32_t y, const char* text, int32_t length) = 0;
  virtual bool LineTo(int32_t x, int32_t y) = 0;
  virtual bool MoveTo(int32_t x, int32_t y) = 0;
  // Stretches an 8-bit grey or a 24-bit picture to the rectangle.
  virtual bool DrawImage(int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
                         const HDIB* image) = 0;
  virtual int32_t GetLastError() = 0;
  // The unprintable offsets in millimetres.
  virtual bool GetPhysicalOffsetMM(double& x, double& y) = 0;
};

class HPrintContext {
 public:
  virtual ~HPrintContext() = default;
  virtual bool GetTextMetrics(HPrintTextMetrics* metrics) = 0;
  // Dots per inch; -1 while no printer is open (so are the queries below).
  virtual int32_t GetLogPixelsX() = 0;
  virtual int32_t GetLogPixelsY() = 0;
  virtual int32_t GetHorzSize() = 0;
  virtual int32_t GetVertSize() = 0;
  virtual int32_t GetHorzRes() = 0;
  virtual int32_t GetVertRes() = 0;
  virtual int32_t GetPhysicalWidth() = 0;
  virtual int32_t GetPhysicalHeight() = 0;
  virtual int32_t GetPhysicalOffsetX() = 0;
  virtual int32_t GetPhysicalOffsetY() = 0;
  // 0x00RRGGBB.
  virtual bool SetTextColor(uint32_t colour) = 0;
  virtual bool SetTextAlign(uint32_t flags) = 0;
  // A font of that point size at the printer's resolution becomes current.
  virtual bool CreateFont(const char* face, int32_t pointSize, bool bold, bool italic, bool underline,
                          bool strikeOut) = 0;
  // The extent of a text in the current font, in device pixels.
  virtual bool GetTextExtent(const char* text, int32_t length, int32_t& width, int32_t& height) = 0;
  virtual bool EnumPrinters(std::vector<std::string>& names) = 0;
  virtual int32_t GetLastError() = 0;
};

class PrintDCCreator {
 public:
  virtual ~PrintDCCreator() = default;
  // New objects owned by the caller; paper may be null (the printer's default).
  virtual HPrintDC* CreatePrintDC(const char* printerName, const HPaperSettings* paper) = 0;
  virtual HPrintContext* CreatePrintContext() = 0;
};

// The process-wide table of creators with a current one.
class PrintDCCreatorTable {
 public:
  static constexpr int32_t kSlots = 4;
  static PrintDCCreatorTable& Instance();
  // Puts the creator into slot 0 (not owned); null installs the local one.
  void Register(PrintDCCreator* creator);
  void Select(int32_t index);
  PrintDCCreator* GetCurrent() const;
  HPrintDC* CreatePrintDC(const char* printerName, const HPaperSettings* paper);
  HPrintContext* CreatePrintContext();

 private:
  PrintDCCreatorTable();
  PrintDCCreator* m_slots[kSlots] = {};
  int32_t m_current = 0;
};

// The process-wide paper kind read when a printer's default paper is chosen
// (2 B5, 3 Letter, anything else A4).
void SetLocalPaperKind(int32_t kind);
// The message a user is shown for a device context's error code (any code
// without its own message, 0 among them, is a print error).
const char* PrintErrorMessage(int32_t code);
int32_t GetLocalPaperKind();
