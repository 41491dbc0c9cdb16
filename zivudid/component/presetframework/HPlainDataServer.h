#pragma once
// A store whose block holds only its key, version and children: the folder
// nodes of the preset tree and stores whose own records are still to come.
// The most-derived constructor loads, so that its own overrides take part.
#include "zivudid/component/presetframework/HDataServerBase.h"

class HPlainDataServer : public HDataServerBase {
 public:
  HPlainDataServer(HObject* parent, int32_t objectId, int32_t serverId, const char* key, const char* folder,
                   const char* file, int32_t version = 1)
      : HDataServerBase(parent, objectId, serverId) {
    SetKeyName(key);
    SetVersion(version);
    if (folder) SetFolderName(folder);
    if (file) SetFileName(file);
  }
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}
};

// The top of a preset tree of its own (the fuzz targets, the seed writer and
// tests make one): it owns no file and names the folder its stores' files
// lie below.
class HPresetRootServer : public HDataServerBase {
 public:
  HPresetRootServer(int32_t serverId, const char* folder) : HDataServerBase(nullptr, 0, serverId) {
    SetRootFolder(true);
    SetFolderName(folder);
  }
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}
};
