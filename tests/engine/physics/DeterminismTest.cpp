/*
 * Runs the cart twice in this process and twice through the CART_RUN_EXE helper and demands
 * identical text. State left over from an earlier run, or differing between processes, would show
 * as a mismatch.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/engine/physics/CartSim.h"

namespace {

std::string RunHelper() {
  std::string out;
  FILE* p = popen(CART_RUN_EXE, "r");
  if (!p) return "cannot start " CART_RUN_EXE;
  std::array<char, 256> buf;
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  pclose(p);
  return out;
}

TEST(Determinism, CartOverASlopeEndsBitIdenticalInOneProcessAndAcrossProcesses) {
  std::string first = cart_sim::Run(400);
  std::string second = cart_sim::Run(400);
  ASSERT_EQ(first, second);
  EXPECT_NE(first, cart_sim::Run(380)) << "the state still changes: the cart is moving";
  std::string a = RunHelper(), b = RunHelper();
  EXPECT_EQ(a, b);
  // Also catches a helper that fails the same way both times, which a == b alone would accept.
  EXPECT_EQ(a, first);
}

}  // namespace
