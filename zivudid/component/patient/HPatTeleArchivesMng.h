#pragma once
// Databases that cannot be used in place (a read-only medium's, a
// DICOMDIR's, which has no database at all) are used through a converted
// copy in a cache folder, found again by the digest of the source file, so
// that the same medium opens at once the next time, also in a later run.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/patient/database/HDBMaintenance.h"

class HDBSession;
class HInfoHandlerStrategy;
class HPatientArchives;

// The list database's own schema check.
class HPatTeleArchivesMaintenance : public HDBMaintenance {
 public:
  explicit HPatTeleArchivesMaintenance(HDBSession* session);
  // A new list gets its table, an older one (of this machine) is brought
  // up to date; a newer one, another machine's, or a read-only one that is
  // older is refused and left as it is.
  bool CheckVersion();
};

class HPatTeleArchivesMng {
 public:
  static constexpr const char* kFolderName = "TeleArchives";
  static constexpr const char* kListName = "TeleArchivesList.PID";
  // Copies beyond this many are trimmed to kKeptAfterTrim, oldest first.
  static constexpr int32_t kTrimAt = 82;
  static constexpr int32_t kKeptAfterTrim = 41;

  explicit HPatTeleArchivesMng(HPatientArchives* owner);
  ~HPatTeleArchivesMng();
  HPatTeleArchivesMng(const HPatTeleArchivesMng&) = delete;
  HPatTeleArchivesMng& operator=(const HPatTeleArchivesMng&) = delete;

  // Finds or makes the converted copy of the source and opens it as the
  // owner's database. With copy set, the owner's own database file is
  // copied (and the owner's session closed first); otherwise the owner
  // builds the database at the new place.
  bool OpenConverted(const std::string& source, int32_t openFlag, bool copy, HInfoHandlerStrategy* reporter);
  // Removes the oldest copies once the list holds kTrimAt of them.
  bool TrimCache();
  bool CopyOwnerDatabase(const std::string& target);

  const std::string& GetFolder() const { return m_folder; }
  // Whether a path the list names is one of the cache's own copies: a
  // ".PID" file right inside the cache folder, not the list itself. The
  // list is a file anyone can edit; no other file is opened or deleted by
  // its rows.
  bool IsOwnCopy(const std::string& path) const;

 private:
  std::string m_folder;
  HPatientArchives* m_owner;
  std::unique_ptr<HDBSession> m_session;
};
