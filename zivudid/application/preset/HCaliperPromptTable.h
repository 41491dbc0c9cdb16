#pragma once
// The help line's texts of the drawing steps whose [Update] key switches the
// moving point on this machine, by the step's prompt key (its state name and
// key event). A step without an entry keeps the prompt it registered.
#include <map>
#include <string>

class CaliperPromptTable {
 public:
  // The prompts are translated now, into the current language.
  CaliperPromptTable();
  // Exact, case-sensitive; null for a key without an entry (or none). The
  // text belongs to the translation table and outlives this one.
  const char* Find(const char* key) const;
  size_t Size() const { return m_prompts.size(); }

 private:
  std::map<std::string, const char*> m_prompts;
};
