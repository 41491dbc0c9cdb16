#pragma once
// Standard headers most of the libraries' sources include, parsed once for
// all of them: in the sanitizer build a unity group spends a fifth of its
// compile reading these again. Only the standard library belongs here; a
// project header would hide a missing include from the build that has no
// precompiled header.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
