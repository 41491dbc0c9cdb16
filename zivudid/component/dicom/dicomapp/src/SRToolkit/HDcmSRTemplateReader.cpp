/*
 * Reads context groups and report templates from tab-separated files and turns one root template
 * into instances whose rows carry measurement keys. LoadTables must come first; it fills
 * m_vecContextGroups and m_vecTemplates and replaces group references by their entries.
 * PretreatTemplates then binds '#' parameters, multiplies rows by their context groups, binds '$'
 * parameters, and lets PretreatLines turn concepts and properties into library ids. The instances
 * collect in m_vecPretreated, which FindTemplate prefers as soon as it holds anything. Rows that
 * include a template name it by instance id, so these names must stay in step with
 * m_vecPretreated.
 */
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRTemplateReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRIdLibrary.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HHostPath.h"

using namespace SRToolkit;

namespace {
// Bounds of what one table may make: a group or an include that multiplies
// beyond these is cut there rather than filling memory.
constexpr size_t kMaxGroupEntries = 10000;
constexpr size_t kMaxTemplateRows = 20000;

// At most `count` raw columns, split at tabs; a NUL ends the data.
std::vector<std::string> RawColumns(const std::string& line, size_t count) {
  // The result has `count` entries whatever the line holds, with missing columns empty, so the
  // parsers index it without a check. Text after the last wanted column is dropped.
  std::vector<std::string> columns(count);
  size_t column = 0;
  for (char c : line) {
    if (c == '\0') break;
    if (c == '\t') {
      if (++column == count) break;
      continue;
    }
    columns[column] += c;
  }
  return columns;
}

// Only the length of the nesting text counts: ">>" is depth 2.
size_t Depth(const DcmSRTemplateLine& line) { return line.m_strNestingLevel.size(); }

// The whole text must be the parameter's name; a name inside a longer text is not replaced. The
// pointer leads into `params` and lives no longer than that map's entry.
const std::string* Bound(const std::map<std::string, std::string>& params, const std::string& text) {
  const auto it = params.find(text);
  return it == params.end() ? nullptr : &it->second;
}

// The bindings whose values refer to the pass take their bindings in
// `params` (or go); the written list of those whose names do not refer to it.
std::string BindList(std::map<std::string, std::string>& pairs, const std::map<std::string, std::string>& params,
                     char pass) {
  // `pairs` ends up with more than the returned text. With pass '#', pairs "#p=1;$q=#r" and #r
  // bound to 5, `pairs` becomes #p=1 and $q=5 for the included template, while the text is "$q=5",
  // which the row keeps for the next pass.
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.find(pass) == std::string::npos) {
      ++it;
      continue;
    }
    if (const std::string* v = Bound(params, it->second)) {
      it->second = *v;
      ++it;
    } else {
      it = pairs.erase(it);
    }
  }
  std::map<std::string, std::string> kept;
  for (const auto& [name, value] : pairs)
    if (name.find(pass) == std::string::npos) kept.emplace(name, value);
  return WriteKeyValueList(kept);
}

// Puts `value` in place of the one character after `at` (appended when
// `at` is the last).
void PatchAfter(std::string& key, size_t at, const std::string& value) {
  if (at + 1 < key.size())
    key.replace(at + 1, 1, value);
  else
    key += value;
}
}  // namespace

// The number tells how the concept is to be read: -1 is a finished code in m_conceptName, -2 a
// parameter still to be bound, above 0 a context group or template id, and 0 a text without a
// leading number. The code test comes first, so a '$' within a code's meaning does not make it a
// parameter. Call this again whenever m_strConceptName changes its kind.
void DcmSRTemplateLine::DeriveConcept() {
  HDcmSRCode code;
  if (ParseCode(m_strConceptName, code)) {
    m_conceptName = code;
    m_nConceptNumber = -1;
  } else if (m_strConceptName.find_first_of("#$") != std::string::npos) {
    m_nConceptNumber = -2;
  } else {
    m_nConceptNumber = LeadingNumber(m_strConceptName);
  }
}

HDcmSRTemplateReader::HDcmSRTemplateReader(const HDcmSRIdLibrary& library) : m_library(library) {
  const char* value = HEnvironmentConfig::Instance().GetValue("DICOMCONFIG");
  m_strConfigDir = value ? value : "C:\\T7\\app\\DCM\\";
}

std::unique_ptr<HFile> HDcmSRTemplateReader::OpenConfigFile(const std::string& fileName) const {
  // One backslash between folder and name: a folder given with its
  // trailing separator does not double it.
  std::string path = m_strConfigDir;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += fileName;
  auto file = std::make_unique<HFile>();
  if (!file->Open(path.c_str(), HFile::MODE_READ)) return nullptr;
  return file;
}

// Gives a copy of the first group with the id; `out` stays as it was when there is none.
bool HDcmSRTemplateReader::FindContextGroup(const std::string& id, DcmSRContextGroup& out) const {
  for (const DcmSRContextGroup& g : m_vecContextGroups)
    if (g.m_strId == id) {
      out = g;
      return true;
    }
  return false;
}

bool HDcmSRTemplateReader::FindLoadedTemplate(const std::string& id, DcmSRTemplate& out) const {
  for (const DcmSRTemplate& t : m_vecTemplates)
    if (t.m_strId == id) {
      out = t;
      return true;
    }
  return false;
}

// Once there are pretreated instances, a miss among them is final: the loaded list is not asked.
bool HDcmSRTemplateReader::FindTemplate(const std::string& id, DcmSRTemplate& out) const {
  if (m_vecPretreated.empty()) return FindLoadedTemplate(id, out);
  for (const DcmSRTemplate& t : m_vecPretreated)
    if (t.m_strId == id) {
      out = t;
      return true;
    }
  return false;
}

// ------------------------------------------------------------- reading

template <class Entry, class Parse>
void HDcmSRTemplateReader::ReadTable(const std::string& fileName, std::vector<Entry>& table, Parse parse) {
  std::unique_ptr<HFile> file = OpenConfigFile(fileName);
  // A file that cannot be opened leaves the table as it is and is not reported.
  if (!file) return;
  std::vector<std::string> lines;
  ReadTableLines(*file, lines);
  Entry current;
  // "0" marks lines in front of the first "//" heading; the next heading discards what they
  // gathered.
  current.m_strId = "0";
  for (const std::string& line : lines) {
    if (line.size() >= 2 && line.compare(0, 2, "//") == 0) {
      if (current.m_strId != "0") table.push_back(current);
      current = Entry();
      current.m_strId = line.substr(2);
      NormalizeText(current.m_strId);
      continue;
    }
    parse(line, current);
  }
  // No heading follows the last block, so it is stored here. A file without headings thus leaves
  // one entry with the id "0".
  table.push_back(current);
}

bool HDcmSRTemplateReader::LoadTables(const std::string& templateId) {
  ReadContextGroups("CIDs.txt");
  // Needs the whole file read, since a group may refer to one further down, and must be done
  // before ExpandLine takes entries from the groups.
  ResolveGroupReferences();
  if (const char* file = GetTemplateListFile(templateId)) ReadTemplateList(file);
  return true;
}

void HDcmSRTemplateReader::ReadContextGroups(const std::string& fileName) {
  ReadTable(fileName, m_vecContextGroups, ParseContextLine);
}

void HDcmSRTemplateReader::ReadTemplateList(const std::string& fileName) {
  ReadTable(fileName, m_vecTemplates, ParseTemplateLine);
}

void HDcmSRTemplateReader::ParseContextLine(const std::string& line, DcmSRContextGroup& group) {
  std::vector<std::string> c = RawColumns(line, 3);
  if (c[0].empty()) return;
  for (std::string& t : c) NormalizeText(t);
  // The file has the scheme in front of the value, so the first two columns change places. A row
  // with an empty second column is a reference, whose first column names another group;
  // ResolveGroupReferences replaces it.
  if (group.m_lstLines.size() < kMaxGroupEntries) group.m_lstLines.push_back({c[1], c[0], c[2]});
}

void HDcmSRTemplateReader::ParseTemplateLine(const std::string& line, DcmSRTemplate& templ) {
  // Only lines that start with a digit, the row number, are rows; headings and blank lines fall
  // out here.
  if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return;
  std::vector<std::string> c = RawColumns(line, 12);
  for (std::string& t : c) NormalizeText(t);
  DcmSRTemplateLine row;
  row.m_strRowNo = c[0];
  row.m_strNestingLevel = c[1];
  row.m_strRelationType = c[2];
  row.m_strValueType = c[3];
  row.m_strConceptName = c[4];
  row.m_strColumn6 = c[5];
  row.m_strColumn7 = c[6];
  row.m_strColumn8 = c[7];
  row.m_strValue = c[8];
  row.m_strRepeatKey = c[9];
  row.m_strInfoKey = c[10];
  // Only "D" makes a row not significant; a missing last column counts as significant.
  row.m_bSignificant = c[11] != "D";
  row.DeriveConcept();
  if (templ.m_lstLines.size() < kMaxTemplateRows) templ.m_lstLines.push_back(row);
}

void HDcmSRTemplateReader::ResolveGroupReferences() {
  // A group's references replaced by the entries of the groups they name,
  // at any depth; a reference back into the groups being resolved (a
  // cycle) is dropped.
  std::vector<std::string> resolving;
  std::function<void(const std::list<DcmSRContextLine>&, std::list<DcmSRContextLine>&)> resolve =
      [&](const std::list<DcmSRContextLine>& entries, std::list<DcmSRContextLine>& out) {
        for (const DcmSRContextLine& e : entries) {
          if (out.size() >= kMaxGroupEntries) return;
          if (!e.value.empty()) {
            out.push_back(e);
            continue;
          }
          // `resolving` holds just the chain of groups above this entry. A group named by two
          // separate branches is therefore taken twice; only a way back to itself is cut.
          if (std::find(resolving.begin(), resolving.end(), e.scheme) != resolving.end()) continue;
          const DcmSRContextGroup* named = nullptr;
          for (const DcmSRContextGroup& g : m_vecContextGroups)
            if (g.m_strId == e.scheme) {
              named = &g;
              break;
            }
          if (!named) continue;
          resolving.push_back(e.scheme);
          resolve(named->m_lstLines, out);
          resolving.pop_back();
        }
      };
  // Results wait here until all groups are done, so that each group is resolved from the rows as
  // read. With A = {a, ref B} and B = {b, ref A}, B becomes {b, a}; had A already been replaced by
  // {a, b}, B would hold b twice.
  std::vector<std::list<DcmSRContextLine>> resolved(m_vecContextGroups.size());
  for (size_t i = 0; i < m_vecContextGroups.size(); ++i) {
    // The group's own id starts the chain, so a direct reference to itself is dropped too.
    resolving.assign(1, m_vecContextGroups[i].m_strId);
    resolve(m_vecContextGroups[i].m_lstLines, resolved[i]);
  }
  for (size_t i = 0; i < m_vecContextGroups.size(); ++i) m_vecContextGroups[i].m_lstLines = std::move(resolved[i]);
}

const char* HDcmSRTemplateReader::GetTemplateListFile(const std::string& id) {
  if (id == "5000") return "OB_TIDs.txt";
  if (id == "5100" || id == "5300" || id == "5400") return "VAS_TIDs.txt";
  if (id == "5200") return "CARD_TIDs.txt";
  // Any other id has no template list, and LoadTables then reads the context groups alone.
  return nullptr;
}

// ------------------------------------------------------- instantiation

void HDcmSRTemplateReader::InstantiateTemplate(const std::string& templateId,
                                               const std::map<std::string, std::string>& params, std::string& outName,
                                               bool firstPass, bool keepName) {
  DcmSRTemplate found;
  // An unknown template, or one already open further up the include chain, answers "000", on which
  // InstantiateLine drops the including row. This ends endless recursion.
  if (!FindLoadedTemplate(templateId, found) ||
      std::find(m_instantiating.begin(), m_instantiating.end(), templateId) != m_instantiating.end()) {
    outName = "000";
    return;
  }
  m_msetInstanceIds.insert(templateId);
  // Counts the instances made of this template in the current pass: its first two inclusions
  // become "300_1" and "300_2". In the second pass "300_1" is itself the template id and yields
  // "300_1_1".
  const size_t n = m_msetInstanceIds.count(found.m_strId);
  DcmSRTemplate instance;
  instance.m_strId = keepName ? found.m_strId : found.m_strId + "_" + std::to_string(n);
  outName = instance.m_strId;
  m_instantiating.push_back(templateId);
  for (const DcmSRTemplateLine& line : found.m_lstLines) {
    DcmSRTemplateLine out;
    if (InstantiateLine(line, params, out, firstPass ? '#' : '$')) instance.m_lstLines.push_back(out);
  }
  m_instantiating.pop_back();
  // Stored after its rows are done, so included instances stand in front of the template that
  // includes them and the root comes last.
  m_vecPretreated.push_back(instance);
}

bool HDcmSRTemplateReader::InstantiateLine(const DcmSRTemplateLine& line,
                                           const std::map<std::string, std::string>& params,
                                           DcmSRTemplateLine& out, char pass) {
  out = line;
  const auto refers = [pass](const std::string& text) { return text.find(pass) != std::string::npos; };
  if (line.m_strValueType == "INCLUDE") {
    std::map<std::string, std::string> m;
    ParseKeyValueList(line.m_strValue, m);
    // Must run before the call below: it also puts the bound values into m, which becomes the
    // parameter set of the included template.
    const std::string written = BindList(m, params, pass);
    std::string name;
    InstantiateTemplate(line.m_strConceptName, m, name, pass == '#', false);
    if (name == "000") return false;
    out.m_strConceptName = name;
    out.m_nConceptNumber = LeadingNumber(name);
    out.m_strValue = written;
    return true;
  }
  bool conceptStep = false;
  // A concept parameter without a binding waits in the '#' pass and costs the row its place in the
  // '$' pass, as no later pass could bind it. A value parameter in that case is only cleared.
  if (line.m_nConceptNumber == -2 && refers(line.m_strConceptName)) {
    conceptStep = true;
    if (const std::string* v = Bound(params, line.m_strConceptName)) {
      // The bound text is a code, a group or a parameter of the next pass,
      // whichever pass bound it.
      out.m_strConceptName = *v;
      out.DeriveConcept();
    } else if (pass == '$') {
      return false;
    }
  }
  if (!conceptStep && refers(line.m_strValue)) {
    if (const std::string* v = Bound(params, line.m_strValue))
      out.m_strValue = *v;
    else if (pass == '$')
      out.m_strValue.clear();
  }
  // The info key is either a list of pairs or a single parameter. With pass '$' and $x bound to 7,
  // "a=$x;b=2" becomes "a=7;b=2"; unbound, it becomes "b=2". A single parameter without a binding
  // leaves the key empty in either pass.
  if (refers(line.m_strInfoKey)) {
    std::map<std::string, std::string> p;
    ParseKeyValueList(line.m_strInfoKey, p);
    if (!p.empty()) {
      out.m_strInfoKey = BindList(p, params, pass);
    } else {
      const std::string* v = Bound(params, line.m_strInfoKey);
      out.m_strInfoKey = v ? *v : "";
    }
  }
  if (refers(line.m_strRepeatKey)) {
    const std::string* v = Bound(params, line.m_strRepeatKey);
    out.m_strRepeatKey = v ? *v : "";
  }
  return true;
}

void HDcmSRTemplateReader::ExpandLine(const DcmSRTemplateLine& line, std::list<DcmSRTemplateLine>& outLines) const {
  outLines.clear();
  // Order matters: finished codes go first, and includes must be taken before the test for a
  // number above 0, because an instance name such as "300_1" has one too and would be looked up as
  // a context group.
  if (line.m_nConceptNumber == -1) {
    outLines.push_back(line);
    return;
  }
  if (line.m_strValueType == "INCLUDE") {
    std::map<std::string, std::string> a, b;
    ParseKeyValueList(line.m_strValue, a);
    ParseKeyValueList(line.m_strInfoKey, b);
    // insert keeps what is there, so a binding in the value wins over one of the same name in the
    // info key.
    for (const auto& pair : b) a.insert(pair);
    // Starts with one empty text and is multiplied by each binding that names a group: groups of 2
    // and 3 entries give 6 rows. The leading ';' of each text does no harm, as ParseKeyValueList
    // ignores empty pieces.
    std::vector<std::string> v(1);
    for (const auto& [name, value] : a) {
      std::vector<std::string> next;
      // Digits and underscores mean a context group id. An unknown or empty group leaves `next`
      // empty, and the row then expands to nothing.
      if (IsDigitOrUnderscoreText(value)) {
        DcmSRContextGroup group;
        if (FindContextGroup(value, group))
          for (const std::string& s : v)
            for (const DcmSRContextLine& e : group.m_lstLines)
              if (next.size() < kMaxGroupEntries) next.push_back(s + ";" + name + "=" + e.Text());
      } else {
        for (const std::string& s : v) next.push_back(s + ";" + name + "=" + value);
      }
      v.swap(next);
    }
    for (const std::string& text : v) {
      outLines.push_back(line);
      outLines.back().m_strValue = text;
    }
    return;
  }
  if (line.m_nConceptNumber > 0) {
    DcmSRContextGroup group;
    // Without the group there are no output rows, and ExpandIncludes leaves the row out.
    if (!FindContextGroup(line.m_strConceptName, group)) return;
    for (const DcmSRContextLine& e : group.m_lstLines) {
      outLines.push_back(line);
      DcmSRTemplateLine& copy = outLines.back();
      copy.m_conceptName = e;
      copy.m_strConceptName = e.Text();
      copy.m_nConceptNumber = -1;
      copy.m_strColumn6 = "1";
    }
    return;
  }
  // What is left is a concept still waiting for a '$' binding or one without a number; both pass
  // unchanged.
  outLines.push_back(line);
}

void HDcmSRTemplateReader::ExpandIncludes() {
  for (DcmSRTemplate& t : m_vecTemplates) {
    // The rows are walked from the last; `done` holds the rows after the
    // current one, already expanded, last row first, so that a row's
    // children are the deeper rows at its end.
    std::vector<DcmSRTemplateLine> rows(t.m_lstLines.begin(), t.m_lstLines.end()), done;
    for (size_t i = rows.size(); i-- > 0;) {
      std::list<DcmSRTemplateLine> r;
      ExpandLine(rows[i], r);
      if (r.empty()) continue;
      size_t children = 0;
      while (children < done.size() && Depth(done[done.size() - 1 - children]) > Depth(rows[i])) ++children;
      // A copy is needed because `done` grows below, which may move its storage, and a vector
      // cannot insert a range of itself. For a parent P with child c and expansions P1 and P2,
      // `done` goes from c to c, P2, c, P1, which read backwards is P1, c, P2, c.
      const std::vector<DcmSRTemplateLine> copy(done.end() - std::ptrdiff_t(children), done.end());
      // Each expanded row but the last is followed by a copy of the
      // children; the children themselves follow the last.
      for (auto line = r.rbegin(); line != r.rend(); ++line) {
        if (line != r.rbegin()) {
          if (done.size() + copy.size() > kMaxTemplateRows) break;
          done.insert(done.end(), copy.begin(), copy.end());
        }
        done.push_back(*line);
      }
    }
    t.m_lstLines.assign(done.rbegin(), done.rend());
  }
}

// -------------------------------------------------------- pretreatment

void HDcmSRTemplateReader::PadKey(std::string& key) {
  // Fills a key up to four dashes with "-U": "12-L" becomes "12-L-U-U-U". A key that has them
  // stays as it is, so padding twice changes nothing.
  for (auto dashes = std::count(key.begin(), key.end(), '-'); dashes < 4; ++dashes) key += "-U";
}

// Does nothing unless SR_DEBUG_DUMP_DIR names a folder, and tells the caller of no failure. The
// text goes to a temporary file that is renamed at the end, so the final name does not show a
// half-written dump.
void WriteSRDebugDump(const char* name, const std::string& text) {
  const char* folder = HEnvironmentConfig::Instance().GetValue("SR_DEBUG_DUMP_DIR");
  std::string host;
  if (!folder || !*folder || !HHostPath::ToHost(std::string(folder) + "\\" + name, host)) return;
  const std::string temp = host + ".tmp";
  // A leftover from an earlier run would make O_EXCL fail in the open below.
  unlink(temp.c_str());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  bool ok = fchmod(fd, 0600) == 0;
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (ok && done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  // close stands on the left so that it runs even after a failed write; the other way round the
  // descriptor would stay open.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), host.c_str()) != 0) unlink(temp.c_str());
}

bool HDcmSRTemplateReader::PretreatTemplates(const std::string& templateId) {
  m_msetInstanceIds.clear();
  const std::map<std::string, std::string> none;
  std::string name;
  // The root keeps its name in both passes, since the second one looks it up again under
  // templateId.
  InstantiateTemplate(templateId, none, name, true, true);
  // The second pass reads the instances of the first as its templates. Expansion has to lie
  // between the passes: an include with $x set to a group of two entries becomes two rows, and the
  // second pass then makes one instance for each value of $x.
  m_vecTemplates = m_vecPretreated;
  ExpandIncludes();
  // Otherwise the instances of the first pass would stay in front and be found first.
  m_vecPretreated.clear();
  m_msetInstanceIds.clear();
  InstantiateTemplate(templateId, none, name, false, true);
  PretreatLines();
  DumpPretreatedTemplates();
  return true;
}

void HDcmSRTemplateReader::DumpPretreatedTemplates() const { WriteSRDebugDump("TemplatePretreated.txt", DumpText()); }

void HDcmSRTemplateReader::PretreatLines() {
  for (DcmSRTemplate& t : m_vecPretreated) {
    // Rows are erased and inserted by index below, so the work is done on a vector and copied back
    // at the end.
    std::vector<DcmSRTemplateLine> rows(t.m_lstLines.begin(), t.m_lstLines.end());
    for (size_t i = 0; i < rows.size(); ++i) {
      DcmSRTemplateLine& r = rows[i];
      if (r.m_nConceptNumber == -1) {
        // A key without '$', ',' or '=' is taken as finished and only padded. An empty one, a code
        // or a list of properties goes to the library for its ids.
        if (!r.m_strInfoKey.empty() && r.m_strInfoKey.find_first_of("$,=") == std::string::npos) {
          PadKey(r.m_strInfoKey);
        } else {
          std::vector<std::string> ids;
          m_library.FindIdsByConceptAndProperties(r.m_conceptName, r.m_strInfoKey, ids);
          const bool patch = r.m_strValueType == "LATER" || r.m_strValueType == "MOD" || r.m_strValueType == "PREFIX";
          if (ids.empty() || (patch && i == 0)) {
            // A patch row with no row in front of it patches nothing.
            r.m_strInfoKey.clear();
          } else if (patch) {
            // Patch rows change the key of the template's first row, which is padded by then if it
            // had a key. On "12-U-U-U-U", LATER with id L gives "12-L-U-U-U", MOD with id X gives
            // "12-U-X-U-U", and PREFIX with id P puts "P." in front. The patch row itself is then
            // removed.
            std::string& k = rows[0].m_strInfoKey;
            const size_t first = k.find('-');
            if (r.m_strValueType == "LATER" && first != std::string::npos) {
              PatchAfter(k, first, ids[0]);
            } else if (r.m_strValueType == "MOD" && first != std::string::npos) {
              const size_t second = k.find('-', first + 1);
              if (second != std::string::npos) PatchAfter(k, second, ids[0]);
            } else if (r.m_strValueType == "PREFIX") {
              k = ids[0] + "." + k;
            }
            rows.erase(rows.begin() + std::ptrdiff_t(i));
            // Steps back onto the row in front, so the loop goes on with the row that moved up.
            // That earlier row passes the repeat key step below once more, where a padded key
            // gains nothing. i is at least 1 here, as the first row was ruled out above.
            --i;
          } else if (ids[0] == "GA" && r.m_strRepeatKey == "GA") {
            HDcmSRCode method, from;
            std::string methodId, fromId;
            if (ParseCode(r.m_strValue, method)) m_library.FindIdByConceptName(method, methodId);
            // The method comes from the row's value and the optional second part from its info
            // key: ids 5 and 7 give "GA.5-7-U-U-U", and 5 alone gives "GA.5-U-U-U-U". Value and
            // repeat key are emptied afterwards, as they have gone into the key.
            std::string g = "GA." + methodId;
            if (!r.m_strInfoKey.empty() && ParseCode(r.m_strInfoKey, from) && m_library.FindIdByConceptName(from, fromId))
              g += "-" + fromId;
            PadKey(g);
            r.m_strInfoKey = g;
            r.m_strValue.clear();
            r.m_strRepeatKey.clear();
          } else if (r.m_strValueType != "CONTAINER") {
            // Makes one row for each id the library found; a CONTAINER row does not come here and
            // keeps its info key. The copy is needed because the erase below ends the use of r.
            // The loop reaches the further rows in turn, finds their keys finished and sees to
            // their repeat keys.
            const DcmSRTemplateLine before = r;
            std::vector<DcmSRTemplateLine> split;
            for (const std::string& id : ids) {
              split.push_back(before);
              split.back().m_strInfoKey = id;
              PadKey(split.back().m_strInfoKey);
            }
            rows.erase(rows.begin() + std::ptrdiff_t(i));
            rows.insert(rows.begin() + std::ptrdiff_t(i), split.begin(), split.end());
          }
        }
      }
      // Fetched anew, since r may no longer refer to a valid row after the erasing and inserting
      // above.
      DcmSRTemplateLine& at = rows[i];
      HDcmSRCode code;
      std::string id;
      if (ParseCode(at.m_strRepeatKey, code) && m_library.FindIdByConceptName(code, id)) at.m_strRepeatKey = id;
      NormalizeText(at.m_strRepeatKey);
      // An empty repeat key must stay empty; padding would turn it into "-U-U-U-U".
      if (!at.m_strRepeatKey.empty()) PadKey(at.m_strRepeatKey);
    }
    t.m_lstLines.assign(rows.begin(), rows.end());
  }
}

// The text is for reading only: the ids lack the "//" heading, and the eighth column and the
// significance mark are left out, so ReadTable could not load it again.
std::string HDcmSRTemplateReader::DumpText() const {
  std::string text;
  for (const DcmSRTemplate& t : m_vecPretreated) {
    text += t.m_strId + "\n";
    for (const DcmSRTemplateLine& r : t.m_lstLines)
      text += r.m_strRowNo + "\t" + r.m_strNestingLevel + "\t" + r.m_strRelationType + "\t" + r.m_strValueType + "\t" +
              r.m_strConceptName + "\t" + r.m_strColumn6 + "\t" + r.m_strColumn7 + "\t" + r.m_strValue + "\t" +
              r.m_strRepeatKey + "\t" + r.m_strInfoKey + "\n";
  }
  return text;
}
