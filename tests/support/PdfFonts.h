#pragma once
// The fonts of a PDF as poppler's pdffonts lists them.
#include <string>
#include <vector>

#include "support/RunProgram.h"

struct PdfFont {
  std::string name;
  bool embedded = false;
  bool unicode = false;  // has a map from its glyphs to Unicode
};

// Empty when pdffonts does not run or lists nothing.
inline std::vector<PdfFont> ListPdfFonts(const std::string& hostPath) {
  const ProgramResult r = RunProgram({"pdffonts", hostPath});
  std::vector<std::string> lines;
  for (size_t from = 0, nl; (nl = r.out.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(r.out.substr(from, nl - from));
  std::vector<PdfFont> fonts;
  if (r.status != 0 || lines.size() < 3) return fonts;
  // Two heading lines; the columns stand where the first one names them.
  const size_t emb = lines[0].find("emb"), uni = lines[0].find("uni");
  if (emb == std::string::npos || uni == std::string::npos) return fonts;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    fonts.push_back({l.substr(0, l.find(' ')), l.compare(emb, 3, "yes") == 0, l.compare(uni, 3, "yes") == 0});
  }
  return fonts;
}
