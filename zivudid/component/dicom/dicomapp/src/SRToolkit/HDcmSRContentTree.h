#pragma once
// A structured report in memory: content items with a relationship, a
// concept name, a value type and a typed value, and the writer that turns
// the tree into nested content items of a data set. The measurement kinds
// (value types "MEASNUM" and "CARDIONUM") are written as NUM items with the
// circumstances of the measurement as modifier items.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRAppInfo.h"

class DcmItem;
class HDcmSRIdLibrary;

class HDcmSRConentTreeNodeValue {
 public:
  HDcmSRConentTreeNodeValue() = default;
  HDcmSRConentTreeNodeValue(const HDcmSRConentTreeNodeValue&) = delete;
  HDcmSRConentTreeNodeValue& operator=(const HDcmSRConentTreeNodeValue&) = delete;
  virtual ~HDcmSRConentTreeNodeValue() = default;
  virtual bool WriteToItem(DcmItem* item) const = 0;
  virtual bool SetValue(const std::string& text) = 0;
  // Sets the value from the record (none: invalid); the template's text
  // wins over the record's. The result is the validity.
  virtual bool SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) = 0;
  virtual bool IsValid() const { return m_bValid; }
  // Whether a value was assigned (a container always has one): what the
  // pruning of the tree reads.
  bool hasValue() const { return m_bValid; }
  static bool ChooseValue(std::string& out, const std::string& appInfoText, const std::string& templateText);
  // Further values this one owns; every value starts without any, and none
  // of the kinds here gives itself one.
  std::vector<std::unique_ptr<HDcmSRConentTreeNodeValue>> subValues;

 protected:
  bool m_bValid = false;
};

// TEXT, DATE, TIME, DATETIME, PNAME and UIDREF: one text in one attribute.
class HDcmSRValueText : public HDcmSRConentTreeNodeValue {
 public:
  HDcmSRValueText(uint16_t group, uint16_t element) : m_group(group), m_element(element) {}
  bool WriteToItem(DcmItem* item) const override;
  bool SetValue(const std::string& text) override;
  bool SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) override;
  const std::string& Text() const { return m_text; }

 protected:
  std::string m_text;
  uint16_t m_group, m_element;
};

class HDcmSRValueCODE : public HDcmSRValueText {
 public:
  HDcmSRValueCODE() : HDcmSRValueText(0x0040, 0xA168) {}
  bool WriteToItem(DcmItem* item) const override;
  // A code text without two commas codes nothing: invalid, and pruned.
  bool SetValue(const std::string& text) override;
  bool SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) override;
  // "value,scheme,meaning" as assigned.
  const std::string& codeText() const { return m_text; }
};

class HDcmSRValueNUM : public HDcmSRConentTreeNodeValue {
 public:
  bool WriteToItem(DcmItem* item) const override;
  bool SetValue(const std::string& text) override;
  bool SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) override;
  const std::string& Number() const { return m_number; }
  const HDcmSRCode& Units() const { return m_units; }

 protected:
  std::string m_number;
  HDcmSRCode m_units;
};

class HDcmSRValueMeasNUM : public HDcmSRValueNUM {
 public:
  bool WriteToItem(DcmItem* item) const override;
  bool SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) override;

 protected:
  HDcmSRCode m_selectionStatus, m_derivation, m_equationCode, m_equationConcept;
  std::vector<const HDcmSRAppInfo*> m_vpSources;
  HDcmSRCode m_laterality, m_findingSite;
  std::vector<std::string> m_vstrValues;
  HDcmSRCode m_measurementMethod;
};

class HDcmSRValueCARDIONUM : public HDcmSRValueMeasNUM {
 public:
  explicit HDcmSRValueCARDIONUM(const HDcmSRIdLibrary* library) : m_library(library) {}
  bool WriteToItem(DcmItem* item) const override;
  bool SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) override;
  const HDcmSRCode& flowDirection() const { return m_flowDirection; }
  const HDcmSRCode& respiratoryCyclePoint() const { return m_respiratoryCyclePoint; }
  const HDcmSRCode& cardiacCyclePoint() const { return m_cardiacCyclePoint; }
  const HDcmSRCode& imageMode() const { return m_imageMode; }
  const HDcmSRCode& imageView() const { return m_imageView; }

 private:
  const HDcmSRIdLibrary* m_library;
  HDcmSRCode m_flowDirection, m_respiratoryCyclePoint, m_cardiacCyclePoint, m_imageMode, m_imageView;
};

// COMPOSITE, IMAGE and WAVEFORM: a referenced SOP class and instance.
class HDcmSRValueReference : public HDcmSRConentTreeNodeValue {
 public:
  bool WriteToItem(DcmItem* item) const override;
  bool SetValue(const std::string& text) override;
  // Valid only with both UIDs.
  bool SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) override;

 private:
  std::string referencedClassUid, referencedInstanceUid;
};

// SCOORD (two texts) and TCOORD (four), taken from a record only: valid
// when every text is there, so that an item without data is pruned.
class HDcmSRValueCoord : public HDcmSRConentTreeNodeValue {
 public:
  explicit HDcmSRValueCoord(size_t texts) : m_texts(texts) {}
  bool WriteToItem(DcmItem*) const override { return true; }
  bool SetValue(const std::string&) override { return m_bValid = false; }
  bool SetValueFromAppInfo(const HDcmSRAppInfo* info, const std::string& text) override;

 private:
  std::vector<std::string> m_texts;
};

// The value kinds by their value-type names, over the three shapes above.
template <uint16_t Element>
class HDcmSRValueTextIn : public HDcmSRValueText {
 public:
  HDcmSRValueTextIn() : HDcmSRValueText(0x0040, Element) {}
};
class HDcmSRValueTEXT : public HDcmSRValueTextIn<0xA160> {};
class HDcmSRValueDATETIME : public HDcmSRValueTextIn<0xA120> {
 public:
  const std::string& dateTimeText() const { return m_text; }
};
class HDcmSRValueDATE : public HDcmSRValueTextIn<0xA121> {
 public:
  const std::string& dateText() const { return m_text; }
};
class HDcmSRValueTIME : public HDcmSRValueTextIn<0xA122> {};
class HDcmSRValuePNAME : public HDcmSRValueTextIn<0xA123> {};
class HDcmSRValueUIDREF : public HDcmSRValueTextIn<0xA124> {};
class HDcmSRValueCOMPOSITE : public HDcmSRValueReference {};
class HDcmSRValueIMAGE : public HDcmSRValueReference {};
class HDcmSRValueWAVEFORM : public HDcmSRValueReference {};
class HDcmSRValueSCOORD : public HDcmSRValueCoord {
 public:
  HDcmSRValueSCOORD() : HDcmSRValueCoord(2) {}
};
class HDcmSRValueTCOORD : public HDcmSRValueCoord {
 public:
  HDcmSRValueTCOORD() : HDcmSRValueCoord(4) {}
};

class HDcmSRValueCONTAINER : public HDcmSRConentTreeNodeValue {
 public:
  HDcmSRValueCONTAINER() { m_bValid = true; }
  bool WriteToItem(DcmItem* item) const override;
  bool SetValue(const std::string&) override { return m_bValid = true; }
  bool SetValueFromAppInfo(const HDcmSRAppInfo*, const std::string&) override { return m_bValid = true; }
};

class HDcmContentTreeNode {
 public:
  HDcmContentTreeNode() = default;
  HDcmContentTreeNode(const HDcmContentTreeNode&) = delete;
  HDcmContentTreeNode& operator=(const HDcmContentTreeNode&) = delete;
  virtual ~HDcmContentTreeNode() = default;
  // Appends a new child, which the node owns.
  HDcmContentTreeNode* AddChild();
  // The relationship to the parent ("HAS CONCEPT MOD", ...; empty: none
  // written), the value type name, and the template line's flag (1: the
  // node counts when the tree is pruned).
  const std::string& relationshipType() const { return m_strRelationType; }
  const std::string& valueType() const { return m_strValueType; }
  int32_t templateFlag() const { return m_bSignificant ? 1 : 0; }

  std::string m_strRelationType;
  HDcmSRCode m_conceptName;
  std::string m_strValueType;
  std::unique_ptr<HDcmSRConentTreeNodeValue> m_pValue;
  std::vector<std::unique_ptr<HDcmContentTreeNode>> m_vpChildren;
  HDcmContentTreeNode* m_pParent = nullptr;
  bool m_bSignificant = true;
};

class HDcmSRContentTreeToDcmData {
 public:
  virtual ~HDcmSRContentTreeToDcmData() = default;
  bool ConvertNode(const HDcmContentTreeNode* node, DcmItem* item) const;
  // The value type a node is written with ("MEASNUM" and "CARDIONUM" are
  // NUM); empty for a text outside the sixteen.
  static std::string MappedValueType(const std::string& valueType);
};

namespace SRToolkit {
// The value of the value-type text, or none outside the sixteen kinds.
std::unique_ptr<HDcmSRConentTreeNodeValue> CreateValue(const std::string& valueType, const HDcmSRIdLibrary* library);
}  // namespace SRToolkit
