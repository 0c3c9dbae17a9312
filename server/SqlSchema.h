#pragma once
// Helpers shared by the storage back-ends.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace stats {

// The asked ids as one JSON array text: both databases take it as a single bound parameter and
// unpack it in SQL, so the statement text never depends on the number of friends.
std::string IdsAsJsonArray(const std::vector<std::string>& ids);

inline std::int64_t NowUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace stats
