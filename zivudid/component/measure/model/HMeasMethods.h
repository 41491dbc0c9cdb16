#pragma once
// The measurement methods: for every method code, its display name, the
// kinds of image area that offer it and the results it yields; the start
// request a controller hands to the measurement layer; and the caliper tool
// kinds that decide whether a value measured with one method may stand for
// an item defined with another.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kMeasMethodRows = 90;
constexpr int32_t kMeasMethodResultSlots = 16;
// The method of a fresh request: none.
constexpr int32_t kNoMeasMethodCode = 255;

struct MeasMethodResult {
  int32_t meaning = 0;
  const char* label = nullptr;
  int32_t unit = 0;
};

struct MeasMethodRow {
  int32_t code;
  const char* name;
  uint32_t modeMask;
  int32_t resultCount;
  MeasMethodResult results[kMeasMethodResultSlots];
  // Whether an image area of measurement kind k (0 to 5) offers the method.
  bool OfferedIn(int32_t kind) const { return kind >= 0 && kind < 6 && ((1u << kind) & modeMask) != 0; }
};

// The rows in table order; the first and last frame the table.
const MeasMethodRow* MeasMethodTable();
const MeasMethodRow* FindMeasMethod(int32_t code);
// The translated name; the translated empty text for an unknown code.
const char* GetMeasMethodName(int32_t code);
// A caliper's label letter, "A" to "H" for the label indexes 1 to 8; the
// translated empty text for any other.
const char* GetRulerLabel(int32_t index);
// The runtime's word for the same letters.
inline const char* GetRulerLabelText(int32_t index) { return GetRulerLabel(index); }
// Whether a method may be measured on the joint image over both halves of
// a dual layout: a 2-D method that draws on the picture, not one that reads
// the picture's grey levels or colours, or types its value in.
bool MeasMethodAllowsJointImage(int32_t code);
bool IsPlainBMethod(int32_t code);
bool IsKeyInMethod(int32_t code);
inline bool IsNoMethod(int32_t code) { return code == -1; }
bool IsCompositeMethod(int32_t code);
// The family codes: methods measured with one of several caliper tools (an
// "Area" is an ellipse or a trace), listed by GetMethodExtraMeanings.
bool IsCompositeMethodCode(int32_t code);
// The method a ruler measures for an operation of method code whose chosen
// tool is chosenTool (-1 for none): a family or unset method takes the
// chosen tool, else the family's first tool, else none (255).
int32_t GetEffectiveMethod(int32_t code, int32_t chosenTool);
// Writes the formula of a composite method into id; other codes leave it.
void GetCompositeFormulaId(int32_t code, int32_t& id);
bool HasMethodExtraMeanings(int32_t code);
// Empties the list, then appends the meanings the method yields beyond its
// result entries.
void GetMethodExtraMeanings(int32_t code, std::vector<int32_t>& meanings);
// A caliper tool: a code of the method table.
using RULER_TYPE = int32_t;
// The Property dialog's words for the same table: a family code offers the
// methods listed for it; the others only themselves.
inline bool HasMethodAlternatives(int32_t code) { return HasMethodExtraMeanings(code); }
inline void ListMethodAlternatives(int32_t code, std::vector<int32_t>& list) { GetMethodExtraMeanings(code, list); }
// The caliper tools a family method offers, in the order offered (an
// empty list for any other method).
inline void GetRulerTypesOfMethod(int32_t code, std::vector<RULER_TYPE>& tools) { GetMethodExtraMeanings(code, tools); }
// A tool's translated name; the translated empty text for an unknown one.
inline const char* GetRulerTypeName(RULER_TYPE tool) { return GetMeasMethodName(tool); }

// The codes of the methods that yield results, in table order.
class MeasMethodIterator {
 public:
  MeasMethodIterator();
  bool Next() { return ++m_position < m_count; }
  const MeasMethodRow* Current() const { return FindMeasMethod(m_codes[m_position]); }

 private:
  int32_t m_codes[kMeasMethodRows];
  int16_t m_position = -1;
  int16_t m_count = 0;
};

class HMeasController;
class HBasicControllerInterface;

// What a controller asks a ruler to measure; the ruler keeps a copy.
class HRulerCommand;
struct HRulerRequest {
  HRulerRequest();
  ~HRulerRequest();
  HRulerRequest(const HRulerRequest&) = default;
  HRulerRequest& operator=(const HRulerRequest&) = default;

  int32_t reference = 0;
  int32_t methodCode = kNoMeasMethodCode;
  const char* label;
  int16_t meaningCount = 0;
  int16_t operationId = 0;
  int32_t attribute = 0x00FFFFFF;
  std::vector<int32_t> meanings;
  HMeasController* controller = nullptr;
  int32_t auxWord = 0;
  HBasicControllerInterface* listener = nullptr;
  uint8_t flagA = 0;
  uint8_t plainBMethod = 1;
  // The result group the values go to (its number); 0 for none.
  int32_t group = 0;
  // The wall the measurement settings name (1 near, 2 far; 0 none given).
  int32_t wall = 0;
  // The operation's own caliper size: the width in mm of an IMT region (0:
  // the caliper's default).
  float rulerParam = 0;
  // The whole id of the operation measured (operationId keeps 15 bits of
  // it); 0 for none. A still saved after the controller has gone keeps it.
  int32_t operation = 0;
  // Where the new ruler's drawing starts (the head circumference's on the
  // diameter measured before it); none for most. Shared with the controller
  // that made it, so a request kept for later never points at a gone one.
  std::shared_ptr<const HRulerCommand> command;
  // The first word of the earlier ruler's first point (x and y as 16-bit
  // halves); 0 without one.
  int32_t firstPointWord = 0;
  // The fetus measured (1 to 15), -1 for none: a head circumference finds
  // the diameter of its own fetus by it once that measurement has gone.
  int32_t fetus = -1;

  // Only the first meaningCount meanings were asked for.
  bool HasMeaning(int32_t meaning) const;
  bool NeedsLayerFlag() const;
};
// The calipers call the request they are started with their start info.
using HRulerStartInfo = HRulerRequest;


// The caliper tool kinds: 41 names, and per method code 0 to 83 the kind
// (or the two kinds) of tool that produces its values.
constexpr int32_t kMeasToolKindCount = 41;
constexpr int32_t kMeasToolKindMethods = 84;
const char* const* MeasToolKindNames();
// Copies the tool kind of the method into kind (two kinds joined without a
// separator for the methods that produce both); an unlisted code leaves it.
void GetMeasToolKind(int32_t code, std::string& kind);
// Whether a value measured with valueMethod may stand for an item defined
// with definitionMethod: the definition side has a tool kind and one of its
// kinds is, as a whole name, one of the other side's.
bool MeasToolKindsMatch(int32_t definitionMethod, int32_t valueMethod);

// The four ways of choosing one value out of several measurements of an item.
struct ReportValueKind {
  int32_t code;
  const char* name;
  int32_t storedCode;
};
constexpr int32_t kReportValueKindCount = 4;
// Built once, names translated at that moment.
const ReportValueKind* ReportValueKinds();
// Letters of either case; Avg (1) when no name matches.
int32_t ReportValueKindByName(const char* name);
// Null when the code is not in the table.
const char* ReportValueKindName(int32_t code);
// -1 when the code is not in the table.
int32_t ReportValueKindStoredCode(int32_t code);
// Last (0) when the stored code is not in the table.
int32_t ReportValueKindFromStored(int32_t storedCode);
