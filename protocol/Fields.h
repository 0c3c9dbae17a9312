#pragma once
// Names shared by the game and the statistics server: form field names, table names and the keys of
// one entry of the framed read answer. The wire format is fixed by what shipped games send.
#include <string>
#include <string_view>

namespace stats {

// Form fields of the requests, in the words the game sends them.
inline constexpr std::string_view kFieldPlayerId = "playerIdPOST";
inline constexpr std::string_view kFieldPlayerName = "playerNamePOST";
inline constexpr std::string_view kFieldPlayerFbName = "playerFbNamePOST";
inline constexpr std::string_view kFieldPlayerEmail = "playerEmailPOST";
inline constexpr std::string_view kFieldPlayerGender = "playerGenderPOST";
inline constexpr std::string_view kFieldRegDate = "playerRegDatePOST";
inline constexpr std::string_view kFieldRegTime = "playerRegTimePOST";
inline constexpr std::string_view kFieldPlatform = "playerPlatformPOST";
inline constexpr std::string_view kFieldVelmoraId = "PlayerVelmoraIdPOST";
inline constexpr std::string_view kFieldTable = "TablePOST";
inline constexpr std::string_view kFieldUpdatePlayerInfo = "updatePlayerInfoPOST";
inline constexpr std::string_view kFieldHash = "zedrinHashPOST";
inline constexpr std::string_view kFieldHighScore = "highScorePOST";
inline constexpr std::string_view kFieldBestTime = "bestTimePOST";
inline constexpr std::string_view kFieldFriend = "allFriendsPOST[]";

// The player table and the per-level result tables ("level_1" for the first level).
inline constexpr std::string_view kPlayersTable = "playersInfo";
inline constexpr std::string_view kLevelTablePrefix = "level_";
std::string LevelTable(int levelNumber);

// Keys of one friend entry of the read answer; each is followed directly by its value.
inline constexpr std::string_view kKeyName = "Friend name:";
inline constexpr std::string_view kKeyFbName = "Friend FbName:";
inline constexpr std::string_view kKeyScore = "Friend score:";
inline constexpr std::string_view kKeyTime = "Friend time:";
inline constexpr std::string_view kKeyFbid = "Friend fbid:";

}  // namespace stats
