#pragma once
// The two endpoints of the statistics server as plain functions of the request body: checks every
// field, the request hash and the limits, then stores or reads. Knows nothing of HTTP transport.
#include <cstddef>
#include <string>
#include <string_view>

#include "server/Store.h"

namespace stats {

struct Salts {
  std::string write;
  std::string read;
};

// Limits on what one request may carry. A game request is far below each of them.
struct Limits {
  // The largest read: 1000 friend ids of 20 digits, each with its escaped field name, is 42 KiB.
  std::size_t maxBodyBytes = 128 * 1024;
  std::size_t maxFields = 1024;
  // Names and e-mail addresses of the social network stay below 100 bytes; UTF-8 bytes, not letters.
  std::size_t maxFieldBytes = 256;
  std::size_t maxFriendsPerRead = 1000;
  // Far above the game's 30 level slots, so a new level never needs a server change.
  int maxLevel = 1000;
};

struct Reply {
  int status = 200;
  std::string body;
  // Why a request was refused and which field, for the log; empty when it was served.
  std::string reason;
  std::string field;
};

class StatsService {
 public:
  StatsService(Store& store, Salts salts, Limits limits = {}) : store_(store), salts_(std::move(salts)), limits_(limits) {}

  const Limits& GetLimits() const { return limits_; }

  // Player info ("updatePlayerInfoPOST" true) or one level result ("updatePlayerInfoPOST" false).
  Reply Write(std::string_view body);
  // Friends' best results on one level, in the framed answer.
  Reply Read(std::string_view body);

 private:
  Store& store_;
  Salts salts_;
  Limits limits_;
};

}  // namespace stats
