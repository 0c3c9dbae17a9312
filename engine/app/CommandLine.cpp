/*
 * Turns the argument list into a RunOptions value, or into an error message that names the
 * offending option or value. One pass walks the arguments from left to right; options with a value
 * consume the following argument too. Parsing stops at the first error, so a caller gets either a
 * complete set of options or none. When an option is repeated, the later value replaces the
 * earlier one.
 */
#include "engine/app/CommandLine.h"

#include <charconv>

namespace engine::app {
namespace {
// Succeeds only if the whole string is the number. "12a" fails because parsing stops before the
// end, and an empty string, a leading space or plus sign, or a value too large for T fails through
// the error code.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string Usage() {
  return "usage: pellavia [options]\n"
         "  --headless           no window, no sound device, fixed frame time of 1/60 s\n"
         "  --data-dir DIR       the player's files (default: $XDG_DATA_HOME/pellavia)\n"
         "  --content-dir DIR    the game's content folder\n"
         "  --scene N            start in the scene with build index N\n"
         "  --frames N           stop after N frames\n"
         "  --input FILE         scripted input, one JSON object per line\n"
         "  --report FILE        write a JSON report at exit\n"
         "  --screenshot FILE    write a PNG of the last frame\n"
         "  --size WxH           screen size (default 1280x720)\n"
         "  --verbose            log information messages too\n";
}

Result<RunOptions> ParseCommandLine(int argc, const char* const* argv) {
  RunOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as it stands and moves i past it, so the loop does not read it again
    // as an option. An argument that starts with dashes is accepted as a value too.
    auto value = [&](std::string& out) -> Status {
      if (i + 1 >= argc) return Status::Error(arg + " needs a value");
      out = argv[++i];
      return Status::Ok();
    };
    std::string v;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--data-dir") {
      if (Status s = value(o.dataDir); !s) return s;
    } else if (arg == "--content-dir") {
      if (Status s = value(o.contentDir); !s) return s;
    } else if (arg == "--input") {
      if (Status s = value(o.inputFile); !s) return s;
    } else if (arg == "--report") {
      if (Status s = value(o.reportFile); !s) return s;
    } else if (arg == "--screenshot") {
      if (Status s = value(o.screenshotFile); !s) return s;
    } else if (arg == "--scene") {
      int n = 0;
      if (Status s = value(v); !s) return s;
      // The sign needs its own check, because from_chars accepts "-1" for a signed type.
      if (!ParseNumber(v, n) || n < 0) return Status::Error("--scene takes a build index, not \"" + v + "\"");
      o.scene = n;
    } else if (arg == "--frames") {
      long long n = 0;
      if (Status s = value(v); !s) return s;
      if (!ParseNumber(v, n) || n < 0) return Status::Error("--frames takes a count, not \"" + v + "\"");
      o.frames = n;
    } else if (arg == "--size") {
      if (Status s = value(v); !s) return s;
      size_t x = v.find('x');
      // Splits at the first x, so "1280x720" gives 1280 and 720, while "1280x720x2" fails because
      // "720x2" is not wholly a number. The missing-x test must come first, since the substr calls
      // rely on a real position. Both sides must lie within 64 to 8192.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) || !ParseNumber(v.substr(x + 1), o.height) ||
          o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192)
        return Status::Error("--size takes WxH, e.g. 1280x720, not \"" + v + "\"");
    } else {
      return Status::Error("unknown option " + arg);
    }
  }
  return o;
}

}  // namespace engine::app
