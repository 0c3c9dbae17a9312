// nrbf-dump FILE: prints an NRBF stream (a .NET BinaryFormatter file, such as a save file) as JSON.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "GraphJson.h"
#include "engine/nrbf/Reader.h"

namespace {

// Also returned for a bad command line, not just an unreadable file. PrintHelp spells out these
// numbers as text, so change both together.
constexpr int kExitCannotRead = 1;
constexpr int kExitMalformed = 2;

void PrintHelp() {
  std::cout << "usage: nrbf-dump [--allow-trailing] FILE\n"
               "Prints the object graph of an NRBF stream (a .NET BinaryFormatter file) as JSON.\n"
               "  --allow-trailing  ignore bytes after the end-of-stream record instead of failing\n"
               "Exit status: 0 printed; 1 usage error or the file cannot be read;\n"
               "2 the file is not a well-formed stream (one line on stderr gives the byte offset).\n";
}

}  // namespace

int main(int argc, char** argv) {
  engine::nrbf::DecodeOptions options;
  const char* path = nullptr;
  // Options and the path may come in either order. Arguments are handled left to right, so --help
  // wins only if nothing before it was rejected.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      PrintHelp();
      return 0;
    }
    if (!std::strcmp(argv[i], "--allow-trailing")) {
      options.allowTrailingBytes = true;
    } else if (!path && argv[i][0] != '-') {
      path = argv[i];
    } else {
      std::cerr << "nrbf-dump: unexpected argument " << argv[i] << "\n";
      PrintHelp();
      return kExitCannotRead;
    }
  }
  if (!path) {
    PrintHelp();
    return kExitCannotRead;
  }
  // Binary mode stops Windows from translating line endings, which would alter the data and shift
  // the reported byte offsets.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "nrbf-dump: cannot open " << path << ": " << std::strerror(errno) << "\n";
    return kExitCannotRead;
  }
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::cerr << "nrbf-dump: cannot read " << path << "\n";
    return kExitCannotRead;
  }
  auto graph = engine::nrbf::Decode(bytes, options);
  if (!graph) {
    std::cerr << "nrbf-dump: " << path << ": malformed " << graph.error().Describe() << "\n";
    return kExitMalformed;
  }
  // Printing starts only after the whole decode succeeds, so malformed input yields no partial
  // JSON.
  WriteGraphJson(*graph, std::cout);
  return 0;
}
