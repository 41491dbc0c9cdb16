#include "zivudid/application/shellbase/HOsVersion.h"

#include <sys/utsname.h>

std::string GetOsVersionText() {
  utsname name{};
  if (uname(&name) != 0) return "Unknown";
  return std::string(name.sysname) + " " + name.release;
}
