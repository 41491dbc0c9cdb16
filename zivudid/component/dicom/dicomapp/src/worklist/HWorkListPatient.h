#pragma once
// A worklist answer as the row the worklist list shows and as the patient
// record the registration continues with.
#include <cstdint>
#include <functional>
#include <string>

#include "zivudid/component/patient/database/HPatientTables.h"

class DcmDataset;
class DcmElement;
class DcmItem;
class HPatientRecord;

// The first non-empty group of a person name ("=" separates the groups), cut
// at 64 characters, split at "^" into family (30), given (30) and middle
// (1) names; the rest is ignored.
void SplitWorklistPersonName(const std::string& text, std::string& last, std::string& first, std::string& middle);

// The entry's name as the lists show it: family, given and middle names,
// the empty ones left out, at most 44 characters.
std::string WorklistDisplayName(const HWorkListRow& row);

// One element of an answer (read in the item that holds it) into the row
// when the row has a column for it. True when the row takes a top-level
// attribute whole, so that it is kept as no node of the entry; inside the
// scheduled step's item the step's start, performer and description are
// read and stay nodes as well. Values are cut to their columns; a start or
// birth date that is not eight digits of a real date is left out.
bool MapKnownElement(const DcmItem& item, const DcmElement& element, HWorkListRow& row, bool topLevel);
// Every element of the item, as MapKnownElement.
void MapKnownElements(const DcmItem& item, HWorkListRow& row, bool topLevel);

// The answer's attributes the list shows and searches, from the top level
// and the first scheduled step; what is missing keeps the row's defaults
// (sex 4, birth -1, texts empty).
HWorkListRow WorklistRowOf(const DcmDataset& answer);

// The registration's species (0 dog, 1 cat, 2 horse, 3 cattle, 4 sheep,
// 5 other) named by a Patient Species Description; -1 for an empty one.
int32_t SpeciesOfDescription(const std::string& description);

// The text of a top-level attribute by its tag number (group x 65536 +
// element); empty when there is none.
using WorklistTextOf = std::function<std::string(uint32_t tag)>;

// A new patient (index 0) and an exam marked as coming from the worklist,
// from an entry's row and its further attributes; false when the row names
// no animal.
bool FillPatientFromWorklistRow(const HWorkListRow& row, const WorklistTextOf& text, HPatientRecord& record);

// A new patient (index 0) and an exam marked as coming from the worklist,
// filled from the answer; false when the answer names no animal.
bool FillPatientFromWorklist(const DcmDataset& answer, HPatientRecord& record);
