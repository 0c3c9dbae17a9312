/*
 * Each operation that alters a number ends in Changed, while calls with no effect return early, so
 * listeners are not woken for nothing.
 */
#include "game/drawing/Ink.h"

bool Ink::SpendOne() {
  if (left() <= 0) return false;
  ++spent_;
  Changed();
  return true;
}

void Ink::Charge(long long units) {
  if (units == 0) return;
  spent_ += units;
  Changed();
}

void Ink::Refund(long long units) {
  // Refunding 8 with 5 spent leaves 0.
  long long after = units < spent_ ? spent_ - units : 0;
  if (after == spent_) return;
  spent_ = after;
  Changed();
}

void Ink::Add(long long units) {
  if (units == 0) return;
  stock_ += units;
  Changed();
}

void Ink::Changed() {
  for (auto& listener : listeners_) listener();
}
