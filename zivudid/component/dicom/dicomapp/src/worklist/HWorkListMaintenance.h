#pragma once
// The schema check of the saved worklist, run before it is read or written:
// a new file gets both tables and their version rows at the current
// version; one an older program left is brought up to it in one
// transaction (the columns it lacks added, its rows kept); a read-only file
// is taken as it is.
#include <string>

#include "zivudid/component/patient/database/HDBMaintenance.h"

class HWorkListMaintenance : public HDBMaintenance {
 public:
  explicit HWorkListMaintenance(const std::string& path);
  // Whether the file may now be read and written as the current version.
  bool Check();
};
