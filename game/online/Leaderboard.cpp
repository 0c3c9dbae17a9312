/*
 * Collects the board's rows in AllPlayers, in two stages. GetOtherPlayers posts a form, waits for
 * the answer and passes the body to HandleFriendsAnswer, which adds friends and house players, or
 * house players alone. Later CreateLeaderboard adds the player's row, sorts, copies the result to
 * BuiltRows and creates one object per row. Nothing here empties AllPlayers, so it must be cleared
 * between boards or the player is listed twice, and rows that arrive after the board is built are
 * not shown.
 */
#include "game/online/Leaderboard.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/http/HttpClient.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/level/LevelRecord.h"
#include "game/online/StatsEndpoints.h"
#include "game/online/StatsForms.h"
#include "game/online/VelmoraPlayers.h"
#include "game/progress/Catalogues.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/StoredKeys.h"
#include "protocol/FramedAnswer.h"
#include "protocol/RequestHash.h"

using namespace engine;

namespace {

constexpr int kDefaultHouseFill = 8;    // house players on a board without a usable answer
constexpr int kBoardWithFriends = 4;    // a usable answer fills the board up to this many others
constexpr char kHousePrefix[] = "Velmora ";
constexpr char kNamelessPlayer[] = "You";
constexpr Color kLocalRowColor = Color::FromBytes(18, 205, 212, 255);
constexpr std::uint32_t kHeadlessSeed = 13;  // headless runs draw the same house players every time

void SetText(GameObject& row, const char* path, const std::string& value) {
  GameObject* o = row.Find(path);
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = value;
  else log::Warning(std::string("leaderboard row has no text at \"") + path + "\"");
}

void ShowPortrait(Image& image, const Portrait& portrait) {
  image.sprite = portrait.path;
  image.spriteObject = portrait.picture;
}

}  // namespace

void Leaderboard::Awake() {
  _gm = GameManager::gm;
  Engine* e = Engine::TryGet();
  // Without an engine, or with a display, the seed comes from the random device, so the picks
  // differ between runs.
  random_.seed(e && e->options().headless ? kHeadlessSeed : std::random_device{}());
}

Routine Leaderboard::GetOtherPlayers(int level) {
  // The leaderboard can be destroyed while the request is pending. This reference is tested after
  // the wait, before any member is touched again.
  Ref<Leaderboard> self = this;
  StatsEndpoints endpoints = StatsEndpoints::Current();
  PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
  std::vector<std::string> friendIds;
  if (pm)
    for (const auto& f : pm->AllFriends)
      if (f) friendIds.push_back(f->ID);
  std::string velmoraId = PlayerPrefs::GetString(StoredKeys::kVelmoraID);
  HttpRequestPtr request;
  // Without the salt no request is made, the wait below is skipped, and the empty body passed on
  // still gives a board of house players.
  if (endpoints.readSalt.empty()) {
    log::Warning("setting \"stats.readSalt\" is empty: friends' results are not asked for");
  } else {
    engine::HttpForm form = FriendsResultsForm(level, friendIds, pm ? pm->FacebookId : "", velmoraId,
                                               stats::RequestHash(velmoraId, endpoints.readSalt));
    request = SendStatsForm(endpoints.readUrl, form);
  }
  if (request) {
    // The lambda can hold a plain pointer because `request` stays in the routine's frame and keeps
    // the object alive throughout the wait.
    HttpRequest* pending = request.get();
    co_await WaitUntil{[pending] { return pending->IsDone(); }};
  }
  if (!self) co_return;
  if (request && !request->Succeeded())
    log::Info(std::string("friends' results not available (") + HttpStatusName(request->Status()) + "): house players only");
  HandleFriendsAnswer(request && request->Succeeded() ? request->Body() : std::string());
}

void Leaderboard::HandleFriendsAnswer(const std::string& body) {
  // No value means no usable answer, which is different from an empty list: the first asks for the
  // default 8 house players, while a valid answer with no friends asks for 4.
  std::optional<std::vector<stats::FriendResult>> friends;
  if (!body.empty() && _gm && _gm->FacebookConnected) friends = stats::ParseAnswer(body);
  if (!friends) {
    AddVelmoraPlayers(0);
    return;
  }
  for (const stats::FriendResult& f : *friends)
    AllPlayers.push_back({f.ShownName(), f.score, f.time, GetFriendAvatar(f.fbid), false});
  int n = static_cast<int>(friends->size());
  // Three friends bring one house player, for four others in all. The test must stay strict: with
  // exactly four friends the difference is 0, which AddVelmoraPlayers takes as a request for 8.
  if (n < kBoardWithFriends) AddVelmoraPlayers(kBoardWithFriends - n);
}

void Leaderboard::AddLocalPlayer() {
  PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
  LeaderboardPlayer me;
  me.Name = pm ? pm->PlayerName : "";
  // A blank name shows as "You". Without a level record, the score and time below stay 0.
  if (me.Name.empty() || me.Name == " ") me.Name = kNamelessPlayer;
  if (const Level* level = CurrentLevelRecord()) {
    me.HighScore = level->BestScore;
    me.BestTime = level->BestTime;
  }
  me.Avatar = GetLocalPlayerAvatar();
  me.LocalPlayer = true;
  AllPlayers.push_back(std::move(me));
}

Portrait Leaderboard::GetLocalPlayerAvatar() const {
  PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
  // An empty portrait is a meaningful result: FillRow then draws the player's own head and
  // accessories instead.
  if (!pm || !_gm->FacebookConnected || !pm->FacebookPicture) return {};
  return {"", pm->FacebookPicture};
}

Portrait Leaderboard::GetFriendAvatar(const std::string& id) const {
  PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
  if (!pm) return {};
  for (const auto& f : pm->AllFriends)
    if (f && f->ID == id) return {"", f->Avatar};
  return {};
}

void Leaderboard::AddVelmoraPlayers(int amount) {
  VelmoraPlayers* roster = VelmoraPlayers::instance.get();
  if (!roster || !_gm) {
    log::Warning("no house roster: the leaderboard gets no house players");
    return;
  }
  // The roster is read for the game's current level, not for the level number given to
  // GetOtherPlayers.
  const VelmoraPlayersInfo* level = roster->Level(_gm->CurrentLevel);
  if (!level) return;
  const std::vector<VelmoraPlayer>& players = level->AllLevelPlayers;
  // Shuffle and take: one call never lists a house player twice, and asking for more than the
  // roster holds lists each once instead of drawing for ever.
  std::vector<size_t> order(players.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::shuffle(order.begin(), order.end(), random_);
  // A negative amount becomes 0 rows; cast directly to size_t, it would turn into a huge count.
  size_t wanted = static_cast<size_t>(amount == 0 ? kDefaultHouseFill : std::max(amount, 0));
  for (size_t i = 0; i < std::min(wanted, order.size()); ++i) {
    size_t k = order[i];
    Portrait portrait;
    // The picture is chosen by roster index, not by place on the board, so a house player keeps
    // the same portrait however the shuffle falls. Indices beyond the avatar list get none.
    if (k < _gm->Avatars.size()) portrait.path = _gm->Avatars[k];
    AllPlayers.push_back({kHousePrefix + players[k].Name, players[k].HighScore, players[k].BestTime, portrait, false});
  }
}

void Leaderboard::CreateLeaderboard() {
  GameObject* parent = Engine::Get().FindWithTag("LeaderboardItemsParent");
  ItemsParent = parent;
  AddLocalPlayer();
  // Higher score first, then shorter time: 300 in 41 s, 300 in 45 s, 250 in 20 s. The player was
  // appended last and the sort is stable, so on a full tie the player comes after the others.
  std::stable_sort(AllPlayers.begin(), AllPlayers.end(), [](const LeaderboardPlayer& a, const LeaderboardPlayer& b) {
    if (a.HighScore != b.HighScore) return a.HighScore > b.HighScore;
    return a.BestTime < b.BestTime;
  });
  // Copied before the checks below, so the sorted rows are available even when the board cannot be
  // shown.
  BuiltRows = AllPlayers;
  if (!parent) {
    log::Warning("no object tagged \"LeaderboardItemsParent\": the leaderboard is not shown");
    return;
  }
  if (!ItemPrefab.valid()) {
    log::Warning("Leaderboard has no ItemPrefab: the leaderboard is not shown");
    return;
  }
  for (size_t i = 0; i < AllPlayers.size(); ++i) {
    GameObject* row = Instantiate(ItemPrefab, {}, 0, parent);
    if (!row) continue;
    row->name = "LeaderboardItem" + std::to_string(i);
    FillRow(*row, AllPlayers[i]);
  }
}

void Leaderboard::FillRow(GameObject& row, const LeaderboardPlayer& player) {
  SetText(row, "Name", player.Name);
  SetText(row, "ScoreHolder/ScoreText", std::to_string(player.HighScore));
  SetText(row, "TimeHolder/TimeText", LevelManager::FloatToTimeString(player.BestTime));
  if (GameObject* avatar = row.Find("AvatarHolder/AvatarMask/Avatar"))
    if (auto* image = avatar->GetComponent<Image>()) ShowPortrait(*image, player.Avatar);
  // The row colour and the drawn head are for the player's own row only; a friend or house player
  // without a portrait gets no replacement.
  if (!player.LocalPlayer) return;
  if (GameObject* bg = row.Find("Bg"))
    if (auto* image = bg->GetComponent<Image>()) image->color = kLocalRowColor;
  if (!player.Avatar) DrawLocalPlayer(row);
}

void Leaderboard::DrawLocalPlayer(GameObject& row) {
  GameObject* head = row.Find("AvatarHolder/PlayerAvatarMask/LocalPlayerAvatar/Head");
  Image* headImage = head ? head->GetComponent<Image>() : nullptr;
  PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
  if (!headImage || !pm) {
    log::Warning("leaderboard row has no \"AvatarHolder/PlayerAvatarMask/LocalPlayerAvatar/Head\" image");
    return;
  }
  headImage->sprite = _gm->CurrentHead();
  headImage->color = Colors::GetColor(pm->PlayerColor);

  const auto& catalogue = Accessories::AccessoriesInfo();
  std::vector<int> worn = _gm->_lm ? _gm->_lm->GetSelectedAccessories() : std::vector<int>{};
  // Indices outside the catalogue have to go before the sort, whose comparison reads the catalogue
  // by index.
  std::erase_if(worn, [&](int i) { return i < 0 || static_cast<size_t>(i) >= catalogue.size(); });
  // Higher SortOrder is created first under the head; equal values keep the order in which they
  // were selected.
  std::stable_sort(worn.begin(), worn.end(), [&](int a, int b) { return catalogue[a].SortOrder > catalogue[b].SortOrder; });

  // The picture's mask gives way to the drawn one, and only after the checks above, so a row
  // without a head image keeps its picture area.
  if (GameObject* mask = row.Find("AvatarHolder/AvatarMask")) mask->SetActive(false);
  if (GameObject* drawn = row.Find("AvatarHolder/PlayerAvatarMask")) drawn->SetActive(true);
  Color tint = Colors::GetColor(pm->AccessoriesColor);
  // Accessory positions are relative to the head's pivot, as in the shop's preview.
  auto* headRect = head->GetComponent<RectTransform>();
  // Both anchors of each accessory are set to this point, so its shop position counts from there;
  // a head without a RectTransform uses the centre.
  Vector2 origin = headRect ? headRect->pivot : Vector2{0.5f, 0.5f};
  for (int i : worn) {
    const AccessoryInfo& a = catalogue[static_cast<size_t>(i)];
    if (!a.ShowInLb) continue;
    GameObject* o = Engine::Get().CreateObject(a.Name, head);
    o->transform.localRotation = static_cast<float>(a.SpawnRot);
    o->transform.localScale = {1, 1, 1};
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = origin;
    rect->anchoredPosition = a.ShopSpawnPos;
    rect->sizeDelta = {a.PrevSize, a.PrevSize};
    auto* image = o->AddComponent<Image>();
    image->sprite = _gm->GetAccessorySprite(a.Name);
    image->color = tint;
    image->raycastTarget = false;
  }
}

ENGINE_REGISTER_COMPONENT(Leaderboard, [](FieldTable<Leaderboard>& t) { t.Field("ItemPrefab", &Leaderboard::ItemPrefab); });
