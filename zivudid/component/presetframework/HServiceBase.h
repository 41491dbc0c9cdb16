#pragma once
// The preset services: small commands a preset screen builds for one
// operation, runs once and deletes.
class HServiceBase {
 public:
  virtual ~HServiceBase() = default;
  virtual bool Execute() = 0;
};
inline bool RunPresetService(HServiceBase& service) { return service.Execute(); }
