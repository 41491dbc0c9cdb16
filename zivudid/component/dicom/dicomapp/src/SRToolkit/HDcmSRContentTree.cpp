/*
 * Holds the values of a report's content tree and writes the tree into DICOM items. A value is
 * first filled, from template text or an exam record, and decides then whether it is valid;
 * writing does not ask again. ConvertNode walks the nodes depth first: it writes a node's own
 * attributes, lets the value add its part, then adds the children. The richer number kinds call
 * their base class before adding more, and modifiers and child nodes share the item's one Content
 * Sequence. Source records are read while writing, so they must still exist.
 */
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRContentTree.h"

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRIdLibrary.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"

using namespace SRToolkit;

namespace {
constexpr uint16_t kSr = 0x0040;
constexpr uint16_t kRelationship = 0xA010, kValueType = 0xA040, kConceptName = 0xA043, kConceptCode = 0xA168,
                   kContent = 0xA730, kMeasured = 0xA300, kNumeric = 0xA30A, kContinuity = 0xA050;

// A modifier item: relationship, value type and conceptName name.
DcmItem* AddModifier(DcmSequenceOfItems* content, const char* relation, const char* type, const HDcmSRCode& conceptName) {
  DcmItem* item = AddItem(content);
  if (!item) return nullptr;
  AddString(item, kSr, kRelationship, relation);
  AddString(item, kSr, kValueType, type);
  WriteCodeToItem(AddSequenceItem(item, kSr, kConceptName), conceptName);
  return item;
}

void AddCodeModifier(DcmSequenceOfItems* content, const char* relation, const HDcmSRCode& conceptName,
                     const HDcmSRCode& code) {
  WriteCodeToItem(AddSequenceItem(AddModifier(content, relation, "CODE", conceptName), kSr, kConceptCode), code);
}

// The units code goes inside the Measured Value item, beside the number, where DICOM expects it.
void WriteMeasured(DcmItem* item, const std::string& number, const HDcmSRCode& units) {
  DcmItem* measured = AddSequenceItem(item, kSr, kMeasured);
  AddString(measured, kSr, kNumeric, number);
  WriteCodeToItem(AddSequenceItem(measured, kSr, 0x08EA), units);
}

HDcmSRCode Code(const char* value, const char* scheme, const char* meaning) { return {value, scheme, meaning}; }

// The item's Content Sequence, made on its first item: an empty one is
// never written.
class LazyContent {
 public:
  explicit LazyContent(DcmItem* item) : m_item(item) {}
  // Each call goes through AddSequence again; the writers count on getting the sequence already in
  // the item, not a second one.
  DcmSequenceOfItems* Get() { return AddSequence(m_item, kSr, kContent); }

 private:
  DcmItem* m_item;
};
}  // namespace

// The template's text wins; the record's value is used only when the template has none.
bool HDcmSRConentTreeNodeValue::ChooseValue(std::string& out, const std::string& appInfoText,
                                             const std::string& templateText) {
  out = templateText.empty() ? appInfoText : templateText;
  return true;
}

// ------------------------------------------------------------ text kinds

bool HDcmSRValueText::WriteToItem(DcmItem* item) const {
  AddString(item, m_group, m_element, m_text);
  return true;
}

bool HDcmSRValueText::SetValue(const std::string& text) {
  m_text = text;
  return m_bValid = true;
}

// Without a record the value is invalid even when the template gives a text.
bool HDcmSRValueText::SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) {
  if (!info) return m_bValid = false;
  ChooseValue(m_text, info->m_strValues[0], text);
  return m_bValid = true;
}

// SetValue kept the text as given, so it is parsed again here; the result tells whether that
// worked.
bool HDcmSRValueCODE::WriteToItem(DcmItem* item) const {
  HDcmSRCode code;
  const bool parsed = ParseCode(m_text, code);
  WriteCodeToItem(AddSequenceItem(item, kSr, kConceptCode), code);
  return parsed;
}

bool HDcmSRValueCODE::SetValue(const std::string& text) {
  HDcmSRCode code;
  m_text = text;
  // A text that parses but has an empty code value is refused.
  return m_bValid = ParseCode(text, code) && !code.value.empty();
}

bool HDcmSRValueCODE::SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) {
  if (!info) return m_bValid = false;
  std::string chosen;
  ChooseValue(chosen, info->m_strValues[0], text);
  // Going through SetValue puts template and record texts to the same check.
  return SetValue(chosen);
}

// ------------------------------------------------------------------- NUM

bool HDcmSRValueNUM::WriteToItem(DcmItem* item) const {
  WriteMeasured(item, m_number, m_units);
  return true;
}

// Only the number is set; m_units stays as it was.
bool HDcmSRValueNUM::SetValue(const std::string& text) {
  m_number = text;
  return m_bValid = true;
}

bool HDcmSRValueNUM::SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) {
  if (!info) return m_bValid = false;
  ChooseValue(m_number, info->m_strValues[0], text);
  // The unit decides: a unit number without a code makes the value invalid, whatever the number's
  // text is.
  return m_bValid = GetUnitCode(info->m_nUnits[0], m_units);
}

// Number and unit come through the base, and a failure there ends the filling. The codes read
// after it may stay empty without making the value invalid, since WriteToItem leaves out the parts
// whose code is empty.
bool HDcmSRValueMeasNUM::SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) {
  if (!HDcmSRValueNUM::SetValueFromAppInfo(info, text)) return false;
  GetDerivationCode(info->m_nDerivation, m_derivation);
  ParseCode(info->m_strEquationCode, m_equationCode);
  GetEquationOrTableCode(info->m_nEquationKind, m_equationConcept);
  m_vpSources.assign(info->m_vpSources.begin(), info->m_vpSources.end());
  ParseCode(info->m_strFindingSite, m_findingSite);
  const std::string& key = info->m_strKey;
  // The side is the key's second field: "Abc-Left-Mid" and "Abc-Left" both give "Left", and a key
  // without '-' is tried whole.
  const size_t first = key.find('-');
  std::string side = key;
  if (first != std::string::npos) {
    const size_t second = key.find('-', first + 1);
    side = key.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  }
  GetLateralityCode(side, m_laterality);
  // A derivation other than 1 or 2, the default -1 included, counts as chosen by the user. The
  // status is written only beside a coded derivation.
  m_selectionStatus = info->m_nDerivation == 1   ? Code("121411", "DCM", "Most recent value chosen")
                      : info->m_nDerivation == 2 ? Code("121412", "DCM", "Mean value chosen")
                                                 : Code("121410", "DCM", "User chosen value");
  // For these kinds values 1 to 3 are the single values behind value 0. Empty slots are skipped,
  // so "12", "" and "14" leave two.
  if (info->m_nValueKind == 2 || info->m_nValueKind == 3) {
    m_vstrValues.clear();
    for (size_t i = 1; i < 4; ++i)
      if (!info->m_strValues[i].empty()) m_vstrValues.push_back(info->m_strValues[i]);
  }
  return m_bValid;
}

// The item must already hold its Concept Name Sequence, because the single values take a clone of
// it; the original stays with the item. Without one they are written unnamed.
bool HDcmSRValueMeasNUM::WriteToItem(DcmItem* item) const {
  const bool written = HDcmSRValueNUM::WriteToItem(item);
  LazyContent content(item);
  if (!m_measurementMethod.value.empty())
    AddCodeModifier(content.Get(), "HAS CONCEPT MOD", Code("G-C036", "SRT", "Measurement Method"), m_measurementMethod);
  if (!m_derivation.value.empty())
    AddCodeModifier(content.Get(), "HAS CONCEPT MOD", Code("121401", "DCM", "Derivation"), m_derivation);
  for (const std::string& single : m_vstrValues) {
    DcmItem* value = AddItem(content.Get());
    AddString(value, kSr, kRelationship, "INFERRED FROM");
    AddString(value, kSr, kValueType, "NUM");
    // The single values are of the same conceptName as the value they make.
    if (auto* own = dynamic_cast<DcmSequenceOfItems*>(item->FindElement(kSr, kConceptName)))
      value->Insert(own->Clone(), true);
    // The unit of value 0 serves the single values as well.
    WriteMeasured(value, single, m_units);
  }
  if (!m_derivation.value.empty())
    AddCodeModifier(content.Get(), "HAS PROPERTIES", Code("121404", "DCM", "Selection Status"), m_selectionStatus);
  if (!m_equationCode.value.empty()) {
    DcmItem* equation = AddModifier(content.Get(), "INFERRED FROM", "CODE", m_equationConcept);
    WriteCodeToItem(AddSequenceItem(equation, kSr, kConceptCode), m_equationCode);
    // The inputs hang below the equation's item, not beside it.
    LazyContent inputs(equation);
    for (const HDcmSRAppInfo* source : m_vpSources) {
      // A plain NUM takes just number and unit, so a source's own sources are not followed and
      // records naming each other cannot loop.
      HDcmSRValueNUM number;
      number.SetValueFromAppInfo(source, "");
      DcmItem* input = AddModifier(inputs.Get(), "HAS PROPERTIES", "NUM", source->m_conceptName);
      number.WriteToItem(input);
    }
  }
  // Laterality qualifies the site, so it is nested in the site's own item and is not written
  // without a site.
  if (!m_findingSite.value.empty()) {
    DcmItem* site = AddModifier(content.Get(), "HAS CONCEPT MOD", "CODE", Code("G-C0E3", "SRT", "Finding Site"));
    WriteCodeToItem(AddSequenceItem(site, kSr, kConceptCode), m_findingSite);
    // A side only when it is coded: an empty code would be no code at all.
    if (!m_laterality.value.empty())
      AddCodeModifier(AddSequence(site, kSr, kContent), "HAS CONCEPT MOD", Code("G-C171", "SRT", "Laterality"),
                      m_laterality);
  }
  return written;
}

// The extra codes come from the library's property record for the record's full key. Without a
// library or such a record they stay as they were, and the value remains valid.
bool HDcmSRValueCARDIONUM::SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) {
  if (!HDcmSRValueMeasNUM::SetValueFromAppInfo(info, text)) return false;
  const HDcmSRIdLibrary::Record* record = m_library ? m_library->FindPropertyRecord(info->m_strKey) : nullptr;
  const auto split = [&](int32_t column, HDcmSRCode& code) {
    return record && ParseCode(record->at(column), code);
  };
  split(HDcmSRIdLibrary::FLOW_DIRECTION, m_flowDirection);
  split(HDcmSRIdLibrary::RESPIRATORY_CYCLE_POINT, m_respiratoryCyclePoint);
  split(HDcmSRIdLibrary::CARDIAC_CYCLE_POINT, m_cardiacCyclePoint);
  split(HDcmSRIdLibrary::IMAGE_VIEW, m_imageView);
  split(HDcmSRIdLibrary::MEASUREMENT_METHOD, m_measurementMethod);
  // The library's image mode goes first and the record's mode name is the fallback. A copied
  // record has no mode names, so there the fallback has only an empty name to offer.
  if (!split(HDcmSRIdLibrary::IMAGE_MODE, m_imageMode)) GetImageModeCode(info->m_strModeNames[0], m_imageMode);
  return m_bValid;
}

bool HDcmSRValueCARDIONUM::WriteToItem(DcmItem* item) const {
  const bool written = HDcmSRValueMeasNUM::WriteToItem(item);
  struct Modifier {
    // A reference to the member, so the table is good only within this call.
    const HDcmSRCode& code;
    const char* relation;
    HDcmSRCode conceptName;
  };
  const Modifier modifiers[] = {
      {m_flowDirection, "HAS CONCEPT MOD", Code("G-C048", "SRT", "Flow Direction")},
      {m_respiratoryCyclePoint, "HAS CONCEPT MOD", Code("R-40899", "SRT", "Respiratory Cycle Point")},
      {m_cardiacCyclePoint, "HAS CONCEPT MOD", Code("R-4089A", "SRT", "Cardiac Cycle Point")},
      {m_imageMode, "HAS ACQ CONTEXT", Code("G-0373", "SRT", "Image Mode")},
      {m_imageView, "HAS ACQ CONTEXT", Code("111031", "DCM", "Image View")}};
  LazyContent content(item);
  // These follow the base's modifiers in the same sequence, in table order.
  for (const Modifier& m : modifiers)
    if (!m.code.value.empty()) AddCodeModifier(content.Get(), m.relation, m.conceptName, m.code);
  return written;
}

// ------------------------------------------------------- reference kinds

bool HDcmSRValueReference::WriteToItem(DcmItem* item) const {
  // This is DICOM's Referenced SOP Sequence, with the class and the instance UID of the object
  // pointed at.
  DcmItem* reference = AddSequenceItem(item, 0x0008, 0x1199);
  AddString(reference, 0x0008, 0x1150, referencedClassUid);
  AddString(reference, 0x0008, 0x1155, referencedInstanceUid);
  return true;
}

// A template text cannot name an object, so a reference becomes valid only through a record.
bool HDcmSRValueReference::SetValue(const std::string&) { return m_bValid = false; }

bool HDcmSRValueReference::SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string&) {
  referencedClassUid = info ? info->m_strValues[0] : "";
  referencedInstanceUid = info ? info->m_strValues[1] : "";
  // Both UIDs are needed. An image of an unlisted archive type has an empty class UID and so is
  // refused here.
  return m_bValid = !referencedClassUid.empty() && !referencedInstanceUid.empty();
}

bool HDcmSRValueCoord::SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string&) {
  m_bValid = info != nullptr;
  // One empty text makes the whole coordinate invalid. The record has four values, so m_texts must
  // not be longer than that.
  for (size_t i = 0; i < m_texts.size(); ++i) {
    m_texts[i] = info ? info->m_strValues[i] : "";
    m_bValid = m_bValid && !m_texts[i].empty();
  }
  return m_bValid;
}

bool HDcmSRValueCONTAINER::WriteToItem(DcmItem* item) const {
  // A container has no value of its own; SEPARATE says that its items stand apart instead of
  // forming running text.
  AddString(item, kSr, kContinuity, "SEPARATE");
  return true;
}

// ------------------------------------------------------------- the tree

HDcmContentTreeNode* HDcmContentTreeNode::AddChild() {
  // The parent owns the child through a pointer, so the address handed out stays good when the
  // vector grows.
  m_vpChildren.push_back(std::make_unique<HDcmContentTreeNode>());
  m_vpChildren.back()->m_pParent = this;
  return m_vpChildren.back().get();
}

// MEASNUM and CARDIONUM are kinds of this code, not of DICOM, and both are written as NUM. An
// unknown name gives an empty type.
std::string HDcmSRContentTreeToDcmData::MappedValueType(const std::string& t) {
  if (t == "MEASNUM" || t == "CARDIONUM") return "NUM";
  for (const char* known : {"TEXT", "NUM", "CODE", "DATETIME", "DATE", "TIME", "UIDREF", "PNAME", "COMPOSITE", "IMAGE",
                            "WAVEFORM", "SCOORD", "TCOORD", "CONTAINER"})
    if (t == known) return t;
  return {};
}

bool HDcmSRContentTreeToDcmData::ConvertNode(const HDcmContentTreeNode* node, DcmItem* item) const {
  // Nothing to write counts as success.
  if (!node || !item) return true;
  if (!node->m_strRelationType.empty()) AddString(item, kSr, kRelationship, node->m_strRelationType);
  AddString(item, kSr, kValueType, MappedValueType(node->m_strValueType));
  // The concept name must be in the item before the value writes, because a measured number clones
  // it for its single values.
  WriteCodeToItem(AddSequenceItem(item, kSr, kConceptName), node->m_conceptName);
  if (node->m_pValue) node->m_pValue->WriteToItem(item);
  if (!node->m_vpChildren.empty()) {
    // Children come after the modifiers the value has already put into this sequence.
    DcmSequenceOfItems* content = AddSequence(item, kSr, kContent);
    for (const auto& child : node->m_vpChildren) {
      DcmItem* newItem = AddItem(content);
      ConvertNode(child.get(), newItem);
    }
  }
  return true;
}

namespace SRToolkit {
namespace {
// Gives the makers one return type, the base class pointer, so that a table of plain function
// pointers can hold them.
template <class T>
std::unique_ptr<HDcmSRConentTreeNodeValue> Made() {
  return std::make_unique<T>();
}
}  // namespace

// The name must match exactly, case included. An unknown one gives nullptr; ConvertNode writes a
// node without a value object as its attributes and children alone.
std::unique_ptr<HDcmSRConentTreeNodeValue> CreateValue(const std::string& t, const HDcmSRIdLibrary* library) {
  using Maker = std::unique_ptr<HDcmSRConentTreeNodeValue> (*)();
  struct Kind {
    const char* name;
    Maker make;
  };
  static const Kind kKinds[] = {
      {"TEXT", [] { return Made<HDcmSRValueTEXT>(); }},
      {"DATETIME", [] { return Made<HDcmSRValueDATETIME>(); }},
      {"DATE", [] { return Made<HDcmSRValueDATE>(); }},
      {"TIME", [] { return Made<HDcmSRValueTIME>(); }},
      {"UIDREF", [] { return Made<HDcmSRValueUIDREF>(); }},
      {"PNAME", [] { return Made<HDcmSRValuePNAME>(); }},
      {"NUM", [] { return Made<HDcmSRValueNUM>(); }},
      {"MEASNUM", [] { return Made<HDcmSRValueMeasNUM>(); }},
      {"CODE", [] { return Made<HDcmSRValueCODE>(); }},
      {"COMPOSITE", [] { return Made<HDcmSRValueCOMPOSITE>(); }},
      {"IMAGE", [] { return Made<HDcmSRValueIMAGE>(); }},
      {"WAVEFORM", [] { return Made<HDcmSRValueWAVEFORM>(); }},
      {"SCOORD", [] { return Made<HDcmSRValueSCOORD>(); }},
      {"TCOORD", [] { return Made<HDcmSRValueTCOORD>(); }},
      {"CONTAINER", [] { return Made<HDcmSRValueCONTAINER>(); }},
  };
  // This kind stays out of the table because it needs the library: a lambda capturing it could not
  // turn into a plain function pointer. The library must live until the value has been filled.
  if (t == "CARDIONUM") return std::make_unique<HDcmSRValueCARDIONUM>(library);
  for (const Kind& k : kKinds)
    if (t == k.name) return k.make();
  return nullptr;
}
}  // namespace SRToolkit
