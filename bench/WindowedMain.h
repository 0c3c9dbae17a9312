#pragma once
// The main of a benchmark program that also runs in a real window: "--window" (under xvfb-run)
// sets the flag, every other argument goes to Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

inline int RunBenchmarks(int argc, char** argv, bool* windowed) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) *windowed = true;
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
