#pragma once
// The patient line of the screens: the parts of the current exam record the
// settings select, in the order name, ID, age, sex; empty for the anonymous
// patient.
#include <string>

class HPatientRecord;

void ComposePatientText(const HPatientRecord& record, std::string& out, bool showName, bool showId, bool showAge,
                        bool showSex, bool unused);
