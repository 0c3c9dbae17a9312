/*
 * Stores reminders as JSON in a single file and holds only its path in memory, so what is on disk
 * is the state. Schedule reads the whole list, appends one entry and rewrites it, while CancelAll
 * writes an empty list through the same Write. Without a path, reads give an empty list and writes
 * report success, so callers need no special case.
 */
#include "platform/Notifications.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace platform {

using nlohmann::json;

Notifications::Notifications(std::string dataDir) {
  if (!dataDir.empty()) path_ = dataDir + "/" + kFileName;
}

std::string LocalTimeText(long long unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::vector<Notification> Notifications::Scheduled() const {
  std::vector<Notification> out;
  if (path_.empty() || !engine::files::Exists(path_)) return out;
  auto bytes = engine::files::ReadFile(path_);
  try {
    if (!bytes.ok()) throw std::runtime_error(bytes.error());
    json doc = json::parse(bytes.value());
    for (const json& item : doc.at("scheduled")) {
      Notification n;
      n.Title = item.at("title").get<std::string>();
      n.Text = item.at("text").get<std::string>();
      n.DueUnixSeconds = item.at("dueUnixSeconds").get<long long>();
      // An entry without "due" gets the text worked out from its timestamp. A stored text is kept
      // as it is, even if the local time zone has changed since.
      n.DueLocal = item.value("due", LocalTimeText(n.DueUnixSeconds));
      n.SmallIcon = item.value("smallIcon", "");
      n.SmallIconColor = item.value("smallIconColor", "");
      n.LargeIconIsAppIcon = item.value("largeIconIsAppIcon", true);
      out.push_back(std::move(n));
    }
  } catch (const std::exception& e) {
    // One bad entry drops the whole list: the return below ignores what out already holds. The
    // file is moved aside first, because the next Schedule writes a new one at the same path.
    engine::log::Warning(path_ + ": unreadable scheduled notifications (" + e.what() + "), starting with none");
    (void)engine::files::MoveAside(path_);
    return {};
  }
  // Stable, so reminders due at the same second keep their order in the file.
  std::stable_sort(out.begin(), out.end(),
                   [](const Notification& a, const Notification& b) { return a.DueUnixSeconds < b.DueUnixSeconds; });
  return out;
}

engine::Status Notifications::Write(const std::vector<Notification>& list) const {
  if (path_.empty()) return engine::Status::Ok();
  json items = json::array();
  for (const Notification& n : list)
    items.push_back({{"title", n.Title},
                     {"text", n.Text},
                     {"due", n.DueLocal},
                     {"dueUnixSeconds", n.DueUnixSeconds},
                     {"smallIcon", n.SmallIcon},
                     {"smallIconColor", n.SmallIconColor},
                     {"largeIconIsAppIcon", n.LargeIconIsAppIcon}});
  return engine::files::WriteFileAtomic(path_, json{{"scheduled", items}}.dump(2) + "\n");
}

engine::Status Notifications::CancelAll() { return Write({}); }

engine::Status Notifications::Schedule(const Notification& n) {
  std::vector<Notification> list = Scheduled();
  // Appended last even when it is due first; the order by time is made again on each read.
  list.push_back(n);
  return Write(list);
}

std::string Notifications::Listing(const std::vector<Notification>& list) {
  if (list.empty()) return "No reminders scheduled.\n";
  std::string out;
  for (const Notification& n : list) out += n.DueLocal + "  " + n.Title + ": " + n.Text + "\n";
  return out;
}

}  // namespace platform
