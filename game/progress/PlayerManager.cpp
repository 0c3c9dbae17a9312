/*
 * Holds the player's profile and moves it between memory and the player file. Awake first makes
 * sure that an identifier is stored, then loads. Save writes the profile fields together, so a
 * caller changes the members and then calls Save.
 */
#include "game/progress/PlayerManager.h"

#include <random>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Prefs.h"
#include "game/progress/Catalogues.h"
#include "game/progress/SaveCodec.h"
#include "game/progress/SaveFiles.h"
#include "game/progress/StoredKeys.h"

using namespace engine;

std::string PlayerManager::NewIdentifier() {
  std::random_device rd;
  std::uint8_t b[16];
  for (auto& x : b) x = static_cast<std::uint8_t>(rd());
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
  // 0xFF becomes 0xBF, so the fourth group begins with 8, 9, a or b.
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // the standard variant
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  return out;
}

void PlayerManager::Awake() {
  // Made only when none is stored, so the player keeps one identifier from run to run.
  if (PlayerPrefs::GetString(StoredKeys::kVelmoraID).empty()) PlayerPrefs::SetString(StoredKeys::kVelmoraID, NewIdentifier());
  Load();
}

void PlayerManager::Load() {
  size_t accessories = Accessories::AccessoriesInfo().size();
  auto data = SaveFiles::Load<save::PlayerData>(SaveFiles::kPlayer, save::DecodePlayerData);
  if (!data) {
    // Without a save the other members keep their values, but the flags still need one slot per
    // accessory.
    PlayerAccessories.assign(accessories, false);
    return;
  }
  PlayerName = data->PlayerName;
  PlayerGender = data->PlayerGender;
  PlayerColor = data->PlayerColor;
  AccessoriesColor = data->AccessoriesColor;
  ScooterColor = data->ScooterColor;
  PlayerAccessories = save::FitToCatalogue(data->PlayerAccessories, accessories);
}

void PlayerManager::Save() {
  // The values are matched by position: reordering the string fields of PlayerData would swap
  // colours without a compile error.
  save::PlayerData d{PlayerName, PlayerGender, PlayerColor, AccessoriesColor, ScooterColor, PlayerAccessories};
  SaveFiles::Write(SaveFiles::kPlayer, save::EncodePlayerData(d));
}

ENGINE_REGISTER_COMPONENT(PlayerManager, nullptr);
