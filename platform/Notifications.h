#pragma once
// Local reminder notifications. The desktop stand-in keeps the scheduled reminders in a file in the
// data folder (notifications.json), so a player or a test can see what a phone would show and when;
// `pellavia --notifications` lists them.
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace platform {

struct Notification {
  std::string Title;
  std::string Text;
  long long DueUnixSeconds = 0;  // when the phone would show it
  std::string DueLocal;          // the same moment on the local clock, "YYYY-MM-DD HH:MM:SS"
  std::string SmallIcon;         // the small icon's kind ("clock")
  std::string SmallIconColor;    // "#RRGGBBAA"
  bool LargeIconIsAppIcon = true;
};

class Notifications {
 public:
  // Keeps its file in this folder; an empty folder keeps nothing (a run without a data folder).
  explicit Notifications(std::string dataDir);

  engine::Status CancelAll();
  engine::Status Schedule(const Notification& n);
  // The scheduled reminders, soonest first; a damaged file is moved aside and reads as none.
  std::vector<Notification> Scheduled() const;
  // One line per reminder: due time, title, text.
  static std::string Listing(const std::vector<Notification>& list);

  static constexpr char kFileName[] = "notifications.json";

 private:
  engine::Status Write(const std::vector<Notification>& list) const;
  std::string path_;
};

// The local clock's "YYYY-MM-DD HH:MM:SS" of a moment.
std::string LocalTimeText(long long unixSeconds);

}  // namespace platform
