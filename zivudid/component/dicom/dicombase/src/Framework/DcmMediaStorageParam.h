#pragma once
// The media storage settings of a remote configuration, as the job framework
// keeps them and hands them to a media storage job's configuration.
#include <cstdint>
#include <string>

namespace DcmFrmDataStruct {

class DcmMediaStorageParam {
 public:
  // What a media storage job does with the file-set at the target.
  enum OperationKind : int32_t {
    MEDIA_READ = 1,
    MEDIA_CREATE = 2,
    MEDIA_UPDATE = 3,
  };

  DcmMediaStorageParam() = default;
  virtual ~DcmMediaStorageParam() = default;
  DcmMediaStorageParam(const DcmMediaStorageParam&) = default;
  DcmMediaStorageParam& operator=(const DcmMediaStorageParam&) = default;

  // 1: the portable data interchange extras (index page, read-me) are written.
  uint8_t m_pdiOption = 0;
  std::string m_targetPath;
  std::string m_indexPageSource;   // source of "\INDEX.HTM"; may be empty
  std::string m_readmeSource;      // source of "\README.TXT"; may be empty
  std::string m_extraFolder;       // copied whole to the target root; may be empty
  int32_t m_operationKind = MEDIA_READ;
};

}  // namespace DcmFrmDataStruct
