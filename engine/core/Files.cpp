/*
 * Finds the game's content and data folders, and reads, replaces, cleans up and sets aside files
 * in them. Failures the callers must act on come back as a Status or Result message that names the
 * path. The content folder is the one value kept between calls. WriteFileAtomic passes its bytes
 * through a temporary file, a flush and a rename, in that order. RemoveStaleTempFiles relies on
 * the same name mark to recognise what a killed write left behind, so the two must change
 * together.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine::files {
namespace fs = std::filesystem;

namespace {
// A function-local static is built on first use, so the folder can be set even during static
// initialization.
std::string& ContentDirStorage() {
  static std::string dir;
  return dir;
}
// Call this before any close or unlink, which may overwrite errno.
std::string ErrnoText() { return std::strerror(errno); }
}  // namespace

void SetContentDir(std::string dir) { ContentDirStorage() = std::move(dir); }

const std::string& ContentDir() {
  std::string& dir = ContentDirStorage();
  // Empty means not resolved yet. The environment is consulted once and the answer kept, until
  // SetContentDir replaces it.
  if (dir.empty()) {
    const char* env = std::getenv("PELLAVIA_CONTENT_DIR");
#ifdef PELLAVIA_SOURCE_CONTENT_DIR
    dir = env && *env ? env : PELLAVIA_SOURCE_CONTENT_DIR;
#else
    dir = env && *env ? env : "content";
#endif
  }
  return dir;
}

Result<std::string> ContentPath(std::string_view relative) {
  fs::path p(relative);
  if (relative.empty() || p.is_absolute()) return Status::Error("content path \"" + std::string(relative) + "\" must be relative");
  // Compares whole path components: "a/../b" is refused, while "a..b" is an ordinary name and
  // passes.
  for (const auto& part : p)
    if (part == "..") return Status::Error("content path \"" + std::string(relative) + "\" leaves the content folder");
  return ContentDir() + "/" + std::string(relative);
}

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, so the data folder does not depend on the working
  // directory.
  if (xdg && *xdg == '/') return std::string(xdg) + "/pellavia";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/pellavia";
}

Status EnsureDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Status::Error("cannot create folder " + dir + ": " + ec.message());
  return Status::Ok();
}

Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes) {
  auto tooLarge = [&] { return Status::Error(path + " is larger than " + std::to_string(maxBytes) + " bytes"); };
  std::error_code ec;
  // On failure file_size returns the largest possible value, so ec is checked after the comparison
  // to keep an error from passing as "too large".
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > maxBytes && !ec) return tooLarge();
  // Read in pieces up to the limit: a device or a pipe (/dev/zero) has no size to ask first.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Error("cannot open " + path);
  std::string out;
  char chunk[64 * 1024];
  // The last, short read sets the fail state but still delivers bytes, hence the gcount test. A
  // 70000-byte file arrives as 65536, then 4464, then 0, which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    out.append(chunk, static_cast<size_t>(in.gcount()));
    if (out.size() > maxBytes) return tooLarge();
  }
  if (in.bad()) return Status::Error("cannot read " + path);
  return out;
}

Result<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Error("cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets the fail state on ss, not the bad state on in, so it yields an empty string
  // rather than an error.
  if (in.bad()) return Status::Error("cannot read " + path);
  return ss.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

namespace {
constexpr std::string_view kTempMark = ".tmp-";

// A new file only: a stale one (a killed write of an earlier process with this id) or a link
// planted under the name is removed first, never written through.
int CreateTemp(const std::string& tmp) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = ::open(tmp.c_str(), kFlags, 0644);
  return fd;
}

// Makes a rename in the folder durable.
void SyncFolder(const std::string& path) {
  std::string dir = fs::path(path).parent_path().string();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure is ignored because the rename has already happened and the new content is in place.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

// Writes every byte; false with errno set when a write fails.
bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the data: if 4 of 10 bytes go out, the next round offers the
    // other 6.
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

Status WriteFileAtomic(const std::string& path, std::string_view bytes) {
  // A device or a pipe (--report /dev/stdout) is written as it is: renaming a new file over it
  // replaced /dev/null itself in a run as root.
  struct stat st {};
  // stat follows links, so a link to a device takes this branch. A missing path fails stat and
  // goes on to the temporary file.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return Status::Error("cannot write " + path + ": it is a folder");
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Status::Error("cannot write " + path + ": " + ErrnoText());
    bool ok = WriteAll(fd, bytes);
    std::string why = ok ? "" : ErrnoText();
    ::close(fd);
    return ok ? Status::Ok() : Status::Error("cannot write " + path + ": " + why);
  }
  // Staying in the target's folder keeps both names on one filesystem, which rename requires.
  std::string tmp = path + std::string(kTempMark) + std::to_string(::getpid());
  int fd = CreateTemp(tmp);
  if (fd < 0) return Status::Error("cannot write " + tmp + ": " + ErrnoText());
  if (!WriteAll(fd, bytes)) {
    std::string why = ErrnoText();
    ::close(fd);
    ::unlink(tmp.c_str());
    return Status::Error("cannot write " + tmp + ": " + why);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string why = ErrnoText();
    ::unlink(tmp.c_str());
    return Status::Error("cannot flush " + tmp + ": " + why);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = ErrnoText();
    ::unlink(tmp.c_str());
    return Status::Error("cannot replace " + path + ": " + why);
  }
  SyncFolder(path);
  return Status::Ok();
}

int RemoveStaleTempFiles(const std::string& dir) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    size_t mark = name.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0) continue;
    std::string digits = name.substr(mark + kTempMark.size());
    // Nine digits at most keep the number within pid_t and stol from throwing.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 only tests for existence, and EPERM means the process exists under another user.
    // This process's own id counts as stale, so call this while no WriteFileAtomic is under way
    // here.
    bool running = pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM);
    if (running || it->is_directory(ec)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

Result<std::string> MoveAside(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string target = path + ".damaged-" + stamp;
  // The stamp counts whole seconds, so a second file within one gets "-2", then "-3". Without
  // this, rename would replace the earlier copy.
  for (int n = 2; Exists(target); ++n) target = path + ".damaged-" + stamp + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) return Status::Error("cannot move " + path + " aside: " + ec.message());
  return target;
}

}  // namespace engine::files
