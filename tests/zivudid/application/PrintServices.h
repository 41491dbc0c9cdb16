#pragma once
// A digital image print service stored as the service editor stores one:
// its entry through the peripheral preset store's set, made the default
// service when asked; and how dark a printed page is.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/RunProgram.h"
#include "zivudid/framework/simulator/HPresenter.h"

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/peripheral/file/HByteOrder.h"

// An in-use service entry of the type, name and printer with the given
// words (field offset, value), stored through the store's set.
inline void StorePrintService(int32_t index, int32_t type, const char* name, const char* printer,
                              std::initializer_list<std::pair<uint32_t, uint32_t>> words) {
  std::vector<uint8_t> entry(4 + kPrintServiceSize, 0);
  PutLE32(entry.data(), static_cast<uint32_t>(index));
  uint8_t* e = entry.data() + 4;
  PutLE32(e + PRINT_ENTRY_TYPE, static_cast<uint32_t>(type));
  std::strncpy(reinterpret_cast<char*>(e + PRINT_ENTRY_NAME), name, 127);
  std::strncpy(reinterpret_cast<char*>(e + PRINT_ENTRY_PRINTER), printer, 255);
  for (const auto& w : words) PutLE32(e + w.first, w.second);
  e[PRINT_ENTRY_IN_USE] = 1;
  HObject asker;
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 11, reinterpret_cast<intptr_t>(entry.data()));
}

inline void AddDigitalPrintService(int32_t index, const char* name, int32_t rows, int32_t columns,
                                   bool makeDefault = false, const char* printer = "") {
  // A4 portrait, 10 mm margins; no printer named: the page device's own.
  StorePrintService(index, PRINT_SERVICE_DIGITAL, name, printer,
                    {{PRINT_ENTRY_ROWS, uint32_t(rows)}, {PRINT_ENTRY_COLUMNS, uint32_t(columns)},
                     {PRINT_ENTRY_LEFT, 10}, {PRINT_ENTRY_RIGHT, 10}, {PRINT_ENTRY_TOP, 10},
                     {PRINT_ENTRY_BOTTOM, 10}, {PRINT_ENTRY_ORIENTATION, 1}, {PRINT_ENTRY_PAPER_CODE, 9},
                     {PRINT_ENTRY_WIDTH, 2100}, {PRINT_ENTRY_HEIGHT, 2970}});
  if (makeDefault) HObject().SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 13, index);
}

// The pixels of one page of a PDF (a host path), drawn by poppler at 30 dpi
// into prefix.png, that are about as dark as an ultrasound picture's; -1
// when it cannot be drawn.
inline int64_t DarkPixelsOfPage(const std::string& pdf, int page, const std::string& prefix, int64_t* total = nullptr) {
  const std::string number = std::to_string(page);
  if (RunProgram({"pdftoppm", "-png", "-r", "30", "-f", number, "-l", number, "-singlefile", pdf, prefix}).status != 0)
    return -1;
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  if (!ReadPngFile(prefix + ".png", pixels, w, h)) return -1;
  if (total) *total = static_cast<int64_t>(pixels.size());
  return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 64;
  });
}
