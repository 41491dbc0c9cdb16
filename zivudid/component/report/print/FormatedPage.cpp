/*
 * Builds and copies the tree of boxes that makes up a formatted sheet and keeps the used extent of
 * each box current. Line pages take text, pictures and rules from left to right while their width
 * lasts; logical pages take finished child pages and raise their extent from the child's position
 * and size. A false result from an Add method means that nothing was added, so the caller has to
 * wrap or open another page. Pages own and delete their children and elements, while pictures are
 * borrowed. The copying constructors clone whole subtrees and register texts that will receive
 * page numbers.
 */
#include "zivudid/component/report/print/FormatedPage.h"

#include <algorithm>

#include "zivudid/component/report/print/HPictureGlyph.h"

bool HasPageNumberMark(const std::string& text) {
  return text.find("@PageNum1@") != std::string::npos || text.find("@PageNum2@") != std::string::npos;
}

FormatedTextElement::FormatedTextElement() : FormatedElementBase(0, 0, FORMATED_TEXT) { text.reserve(48); }

// The font is cloned because each element owns its own; a null font stays null.
FormatedTextElement::FormatedTextElement(const FormatedTextElement& s)
    : FormatedElementBase(s.width, s.height, s.type),
      text(s.text),
      font(s.font ? std::make_unique<FormatedFont>(*s.font) : nullptr),
      charWidths(s.charWidths) {}

// widths holds one entry per character, not per byte, so text and charWidths differ in length once
// two-byte characters occur. length is cast to size_t and must not be negative;
// FormatedLinePage::AddText filters such calls out.
void FormatedTextElement::AppendText(const char* bytes, int32_t length, int32_t w, int32_t h,
                                     const std::vector<int32_t>& widths) {
  text.append(bytes, static_cast<size_t>(length));
  charWidths.insert(charWidths.end(), widths.begin(), widths.end());
  width += w;
  height = std::max(height, h);
}

// Pixels that are already present count as success, so a repeated call does not load them again.
bool FormatedPictElement::LoadPicture() {
  if (!picture) return false;
  return picture->HasPixels() || picture->Load();
}

bool FormatedPictElement::UnloadPicture() {
  if (!picture || !picture->HasPixels()) return false;
  return picture->Unload();
}

FormatedPageBase::FormatedPageBase(int32_t k, FormatedPageBase* p) : parent(p), kind(k) {}

// parent, kind and outOfFlow are left out: the target keeps its own place in its own tree.
void FormatedPageBase::CopyGeometry(const FormatedPageBase& s) {
  x = s.x;
  y = s.y;
  width = s.width;
  height = s.height;
  marginLeft = s.marginLeft;
  marginRight = s.marginRight;
  marginTop = s.marginTop;
  marginBottom = s.marginBottom;
  usedWidth = s.usedWidth;
  usedHeight = s.usedHeight;
  borderLeft = s.borderLeft;
  borderRight = s.borderRight;
  borderTop = s.borderTop;
  borderBottom = s.borderBottom;
  borderWidthLeft = s.borderWidthLeft;
  borderWidthRight = s.borderWidthRight;
  borderWidthTop = s.borderWidthTop;
  borderWidthBottom = s.borderWidthBottom;
  empty = s.empty;
}

// --- line pages ---

FormatedLinePage::FormatedLinePage(FormatedPageBase* p) : FormatedPageBase(FORMATED_LINE_PAGE, p) {
  elements.reserve(4);
}

FormatedLinePage::FormatedLinePage(FormatedPageBase* p, const FormatedLinePage& s, PageNumberLists* lists)
    : FormatedPageBase(FORMATED_LINE_PAGE, p) {
  CopyGeometry(s);
  shift = s.shift;
  baseline = s.baseline;
  // A line enters the list once, even if several of its texts hold the mark, because its position
  // in the list later becomes the page number.
  bool registered = false;
  for (const FormatedElementBase* e : s.elements) {
    switch (e->type) {
      case FORMATED_TEXT: {
        auto* t = new FormatedTextElement(*static_cast<const FormatedTextElement*>(e));
        elements.push_back(t);
        if (lists && !registered && t->text.find("@PageNum2@") != std::string::npos) {
          lists->lines.push_back(this);
          registered = true;
        }
        if (lists && t->text.find("footer") != std::string::npos) lists->footerElements.push_back(t);
        break;
      }
      case FORMATED_RULE: {
        auto* r = static_cast<const FormatedLineElement*>(e);
        elements.push_back(new FormatedLineElement(r->length, r->width, r->spaceAbove, r->spaceBelow));
        // The constructor derives the height from thickness and spaces; the height of the source
        // replaces it.
        elements.back()->height = r->height;
        break;
      }
      case FORMATED_PICTURE: {
        auto* q = static_cast<const FormatedPictElement*>(e);
        elements.push_back(new FormatedPictElement(q->width, q->height, q->spaceLeft, q->spaceRight, q->spaceTop,
                                                   q->spaceBottom, q->picture));
        break;
      }
      default: break;
    }
  }
}

FormatedLinePage::~FormatedLinePage() {
  for (FormatedElementBase* e : elements) delete e;
}

bool FormatedLinePage::AddRule(int32_t length, int32_t thickness, int32_t above, int32_t below) {
  if (RemainingWidth() < length) return false;
  auto* rule = new FormatedLineElement(length, thickness, above, below);
  elements.push_back(rule);
  usedWidth += length;
  usedHeight = std::max(usedHeight, rule->height);
  // Later text must start a new element. Joined to the run before the rule, it would lose its
  // place in the order.
  currentText = nullptr;
  return true;
}

bool FormatedLinePage::AddPicture(int32_t w, int32_t h, int32_t left, int32_t right, int32_t top, int32_t bottom,
                                  HPictureGlyph* picture) {
  // A null picture adds nothing but reports success, so the caller does not wrap for it.
  if (!picture) return true;
  if (RemainingWidth() < left + w + right) return false;
  elements.push_back(new FormatedPictElement(w, h, left, right, top, bottom, picture));
  usedWidth += left + w + right;
  usedHeight = std::max(usedHeight, top + h + bottom);
  currentText = nullptr;
  return true;
}

bool FormatedLinePage::AddText(const char* bytes, int32_t length, int32_t w, int32_t h,
                               const std::vector<int32_t>& widths) {
  // Nothing to draw counts as placed, for the same reason; a width of 0 is accepted.
  if (length <= 0 || w < 0 || !bytes || bytes[0] == 0) return true;
  if (RemainingWidth() < w) return false;
  if (!currentText) {
    // An element made here carries no font of its own; StartText is the way to give it one.
    currentText = new FormatedTextElement;
    elements.push_back(currentText);
  }
  currentText->AppendText(bytes, length, w, h, widths);
  usedWidth += w;
  usedHeight = std::max(usedHeight, h);
  return true;
}

void FormatedLinePage::StartText(const FormatedFont& font) {
  currentText = new FormatedTextElement;
  currentText->SetFont(font);
  elements.push_back(currentText);
}

// --- logical pages ---

FormatedLogicalPage::FormatedLogicalPage(FormatedPageBase* p, const FormatedLogicalPage& s, PageNumberLists* lists)
    : FormatedPageBase(FORMATED_LOGICAL_PAGE, p) {
  CopyGeometry(s);
  // The children are pushed without Attach because CopyGeometry has already brought the used
  // extent over.
  for (const FormatedPageBase* c : s.children) {
    if (c->kind == FORMATED_LINE_PAGE)
      children.push_back(new FormatedLinePage(this, *static_cast<const FormatedLinePage*>(c), lists));
    else if (c->kind == FORMATED_LOGICAL_PAGE)
      children.push_back(new FormatedLogicalPage(this, *static_cast<const FormatedLogicalPage*>(c), lists));
  }
}

FormatedLogicalPage::~FormatedLogicalPage() {
  for (FormatedPageBase* c : children) delete c;
}

// Extents are measured from the inner edge of the margins: with marginTop 100, a child at y 300
// and 200 high gives usedHeight 400. An outOfFlow child widens the page but does not make it
// taller.
void FormatedLogicalPage::TakeIntoAccount(const FormatedPageBase* c) {
  usedWidth = std::max(usedWidth, c->x + c->width - marginLeft);
  if (!c->outOfFlow) usedHeight = std::max(usedHeight, c->y + c->height - marginTop);
  empty = 0;
}

void FormatedLogicalPage::Attach(FormatedPageBase* child) {
  children.push_back(child);
  TakeIntoAccount(child);
}

bool FormatedLogicalPage::AddChild(FormatedPageBase* child, bool checkHeight, bool checkWidth) {
  if (checkWidth && child->x + child->width > width - marginRight) return false;
  // An empty page takes a child of any height; otherwise a child taller than the page could not be
  // placed anywhere.
  if (checkHeight && !empty && child->y + child->height > height - marginBottom) return false;
  Attach(child);
  return true;
}

// The used extent is not lowered, and the child belongs to the caller afterwards.
bool FormatedLogicalPage::RemoveChild(FormatedPageBase* child) {
  auto it = std::find(children.begin(), children.end(), child);
  if (it == children.end()) return false;
  children.erase(it);
  return true;
}
