#pragma once
// The system version code as a reader outside the program computes it from
// the digested text: MD5 in upper-case hexadecimal, each group of four
// digits modulo 36 as a digit or capital, 0 read as 8 and O as A, in pairs.
#include <string>

#include "support/RunProgram.h"

inline std::string ReferenceVersionCode(const std::string& source) {
  const char* script =
      "import hashlib,sys\n"
      "h=hashlib.md5(sys.argv[1].encode('latin-1')).hexdigest().upper()\n"
      "c=''.join('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'[int(h[i:i+4],16)%36] for i in range(0,32,4))\n"
      "c=c.replace('0','8').replace('O','A')\n"
      "print('.'.join(c[i:i+2] for i in range(0,8,2)),end='')\n";
  return RunProgram({Python3(), "-c", script, source}).out;
}
