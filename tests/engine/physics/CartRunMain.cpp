// Prints the cart's final state, for the cross-process determinism test.
#include <cstdio>

#include "tests/engine/physics/CartSim.h"

int main() {
  std::fputs(cart_sim::Run(400).c_str(), stdout);
  return 0;
}
