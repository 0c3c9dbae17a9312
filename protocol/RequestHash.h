#pragma once
// The request hash that shows the statistics server a request comes from the game: the MD5 digest of
// the UTF-8 bytes of the player's server identifier followed by a shared salt, as 32 lower-case hex
// digits. It depends only on the identifier and the salt, never on the other fields.
#include <string>
#include <string_view>

namespace stats {

std::string RequestHash(std::string_view velmoraId, std::string_view salt);

// Compares two hashes in time independent of where they differ, so a server does not leak how much
// of a guessed hash was right.
bool HashesEqual(std::string_view a, std::string_view b);

}  // namespace stats
