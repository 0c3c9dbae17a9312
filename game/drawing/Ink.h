#pragma once
// The level's ink: the stock (the level's own ink and what pickups added) and the part of it the
// drawing has spent. The one owner of both numbers: the drawing spends, refunds and charges again,
// the level and its pickups add, and the ink counter listens for every change.
#include <functional>
#include <vector>

class Ink {
 public:
  long long stock() const { return stock_; }
  long long spent() const { return spent_; }
  // What is left to draw with; never negative, though a stored drawing may have cost more.
  long long left() const { return spent_ < stock_ ? stock_ - spent_ : 0; }

  // One unit for a new stroke point; false, and nothing spent, when none is left.
  bool SpendOne();
  // A known stroke's cost taken again (redo, a stored stroke), whatever is left.
  void Charge(long long units);
  // Gives back what strokes cost; the spent ink never goes below zero.
  void Refund(long long units);
  // Adds to the stock.
  void Add(long long units);

  // Called after every change of either number.
  void Listen(std::function<void()> onChanged) { listeners_.push_back(std::move(onChanged)); }

 private:
  void Changed();

  // 64 bits: stored strokes carry any int32 cost, and many of them must not wrap round.
  long long stock_ = 0;
  long long spent_ = 0;
  std::vector<std::function<void()>> listeners_;
};
