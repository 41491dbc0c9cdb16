#pragma once
// How one end of an association protects its connection: off, or TLS 1.2
// or newer with the peer's certificate checked against a CA file, and this
// end's own certificate and private key where it has one. The files are
// host paths; the key's contents are read only by the socket and never
// copied anywhere else.
#include <string>

struct DcmTlsSettings {
  bool enabled = false;
  std::string caFile;
  std::string certFile;
  std::string keyFile;
  bool operator==(const DcmTlsSettings&) const = default;
};
