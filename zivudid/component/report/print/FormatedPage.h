#pragma once
// Formatted sheets: trees of boxes in layout units of 1/1200 inch. Logical
// pages (a sheet, a table row, a cell, a header or footer block) hold child
// pages; line pages hold one line of positioned elements (text runs,
// pictures, rules). Positions are relative to the parent page; nothing here
// refers to a device.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/src/HFontManager.h"

class HPictureGlyph;
class FormatedLinePage;
class FormatedTextElement;

constexpr int32_t FORMATED_LOGICAL_PAGE = 0;
constexpr int32_t FORMATED_LINE_PAGE = 1;
constexpr int32_t FORMATED_TEXT = 0;
constexpr int32_t FORMATED_PICTURE = 126;
constexpr int32_t FORMATED_RULE = 127;

// The lines and footer texts that show page numbers; the formatter that
// lays a document out keeps its own, so that formatters never mix them.
struct PageNumberLists {
  std::vector<FormatedLinePage*> lines;
  std::vector<FormatedTextElement*> footerElements;
  void Clear() {
    lines.clear();
    footerElements.clear();
  }
};

struct FormatedFont {
  HFontAttribute singleByteFont;
  HFontAttribute doubleByteFont;
  int32_t color = 0;
};

class FormatedElementBase {
 public:
  FormatedElementBase(int32_t w, int32_t h, int32_t t) : width(w), height(h), type(t) {}
  virtual ~FormatedElementBase() = default;

  int32_t width = 0;
  int32_t height = 0;
  int32_t type = FORMATED_TEXT;
};

class FormatedTextElement : public FormatedElementBase {
 public:
  FormatedTextElement();
  FormatedTextElement(const FormatedTextElement& source);
  FormatedTextElement& operator=(const FormatedTextElement&) = delete;
  void SetFont(const FormatedFont& f) { font = std::make_unique<FormatedFont>(f); }
  // Appends bytes with their character widths; width grows, height rises.
  void AppendText(const char* bytes, int32_t length, int32_t w, int32_t h, const std::vector<int32_t>& widths);

  std::string text;
  std::unique_ptr<FormatedFont> font;
  std::vector<int32_t> charWidths;
};

class FormatedPictElement : public FormatedElementBase {
 public:
  FormatedPictElement(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom,
                      HPictureGlyph* pict)
      : FormatedElementBase(w, h, FORMATED_PICTURE),
        spaceLeft(left),
        spaceRight(right),
        spaceTop(top),
        spaceBottom(bottom),
        picture(pict) {}
  // Makes the picture's pixels present (loading them when needed).
  bool LoadPicture();
  bool UnloadPicture();

  int32_t spaceLeft = 0;
  int32_t spaceRight = 0;
  int32_t spaceTop = 0;
  int32_t spaceBottom = 0;
  HPictureGlyph* picture = nullptr;  // the document outlives the pages
};

// A horizontal rule: width is the thickness, height thickness + spaces.
class FormatedLineElement : public FormatedElementBase {
 public:
  FormatedLineElement(int32_t len, int32_t thickness, int32_t above, int32_t below)
      : FormatedElementBase(thickness, thickness + above + below, FORMATED_RULE),
        length(len),
        spaceAbove(above),
        spaceBelow(below) {}

  int32_t length = 0;
  int32_t spaceAbove = 0;
  int32_t spaceBelow = 0;
};

class FormatedPageBase {
 public:
  FormatedPageBase(int32_t kind, FormatedPageBase* parent);
  virtual ~FormatedPageBase() = default;
  FormatedPageBase(const FormatedPageBase&) = delete;
  FormatedPageBase& operator=(const FormatedPageBase&) = delete;

  int32_t InnerWidth() const { return width - marginRight - marginLeft; }

  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  int32_t marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  int32_t usedWidth = 0;
  int32_t usedHeight = 0;
  uint8_t borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
  int32_t borderWidthLeft = 0, borderWidthRight = 0, borderWidthTop = 0, borderWidthBottom = 0;
  uint8_t empty = 1;
  FormatedPageBase* parent = nullptr;
  int32_t kind = FORMATED_LOGICAL_PAGE;
  uint8_t outOfFlow = 0;

  // Takes position, size, margins, use, borders and empty of another page.
  void CopyGeometry(const FormatedPageBase& source);
};

class FormatedLinePage : public FormatedPageBase {
 public:
  explicit FormatedLinePage(FormatedPageBase* parent);
  // A deep copy; texts showing page numbers are registered in lists (may be null).
  FormatedLinePage(FormatedPageBase* parent, const FormatedLinePage& source, PageNumberLists* lists);
  ~FormatedLinePage() override;

  int32_t RemainingWidth() const { return width - usedWidth - marginRight - marginLeft; }
  bool AddRule(int32_t length, int32_t thickness, int32_t above, int32_t below);
  bool AddPicture(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom,
                  HPictureGlyph* picture);
  bool AddText(const char* bytes, int32_t length, int32_t w, int32_t h, const std::vector<int32_t>& widths);
  void StartText(const FormatedFont& font);

  std::vector<FormatedElementBase*> elements;
  FormatedTextElement* currentText = nullptr;
  int32_t shift = 0;
  int32_t baseline = 0;
};

class FormatedLogicalPage : public FormatedPageBase {
 public:
  explicit FormatedLogicalPage(FormatedPageBase* parent) : FormatedPageBase(FORMATED_LOGICAL_PAGE, parent) {}
  FormatedLogicalPage(FormatedPageBase* parent, const FormatedLogicalPage& source, PageNumberLists* lists);
  ~FormatedLogicalPage() override;

  // Refuses a child that would cross the right margin (checkWidth) or, on a
  // page that holds something, the bottom margin (checkHeight).
  bool AddChild(FormatedPageBase* child, bool checkHeight, bool checkWidth);
  // Appends without checks and takes the child into account.
  void Attach(FormatedPageBase* child);
  // Takes the child out without deleting it.
  bool RemoveChild(FormatedPageBase* child);
  // Raises the used extent by the child's box.
  void TakeIntoAccount(const FormatedPageBase* child);

  std::vector<FormatedPageBase*> children;
};

// Whether a text holds a page-number placeholder.
bool HasPageNumberMark(const std::string& text);
