#pragma once
// The pictures a report page shows: link rows of the measurement table
// (or of the patient database's history table) that name image files of a
// series under a link key, in the order of their positions. A row names
// its file by the bare file name or by the file's full path (whose last
// part is then the name). Only names that are files of the series now are
// taken; each comes back as a path in the series folder.
#include <cstdint>
#include <string>
#include <vector>

class HDBSession;

// What the patient archive knows of a series: its folder and the names of
// its image files, in instance order.
struct HSeriesImageFiles {
  std::string folder;
  std::vector<std::string> names;
};

// Appends the paths of the series' linked files to out and answers how
// many; 0 for a series index not above 0. A link row without a name ends
// the reading: nothing is appended and the number of names read before it
// is the answer. The session is over the patient database (its path holds
// patientDataRoot) or over an exam's own measurement database.
int32_t GetLinkedImageFiles(int32_t seriesIndex, std::vector<std::string>& out, const HSeriesImageFiles& series,
                            HDBSession& session, const char* key, const std::string& patientDataRoot);
