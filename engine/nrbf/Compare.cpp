/*
 * Decides whether two object graphs have the same shape and contents, even if their objects are
 * numbered differently. Starting at the roots, it pairs objects, queues each new pair and compares
 * bodies breadth first; references met on the way create further pairs. Objects that no reference
 * path from the root reaches do not affect the answer.
 */
#include "engine/nrbf/Compare.h"

#include <deque>
#include <utility>

namespace engine::nrbf {
namespace {

// The tables are 64-bit so that -1 differs from every 32-bit object index.
constexpr std::int64_t kUnbound = -1;

class GraphMatcher {
 public:
  GraphMatcher(const Graph& a, const Graph& b)
      : a_(a), b_(b), aToB_(a.objects.size(), kUnbound), bToA_(b.objects.size(), kUnbound) {}

  bool Run() {
    if (!Bind(a_.root, b_.root)) return false;
    while (!queue_.empty()) {
      auto [x, y] = queue_.front();
      queue_.pop_front();
      if (!SameBody(a_.objects[x].body, b_.objects[y].body)) return false;
    }
    return true;
  }

 private:
  // Pairs objects one to one; a pair seen for the first time is queued for comparison.
  bool Bind(std::uint32_t x, std::uint32_t y) {
    if (x >= a_.objects.size() || y >= b_.objects.size()) return false;
    if (aToB_[x] == kUnbound && bToA_[y] == kUnbound) {
      aToB_[x] = y;
      bToA_[y] = x;
      queue_.emplace_back(x, y);
      return true;
    }
    // Once 3 is paired with 5, meeting (3, 5) again succeeds without requeuing, which ends cycles,
    // while (3, 6) or (4, 5) fails. Checking both directions keeps one shared object from matching
    // two separate copies.
    return aToB_[x] == y && bToA_[y] == x;
  }

  bool SameValue(const Value& x, const Value& y) {
    if (x.index() != y.index()) return false;
    // Reference indices are paired, not compared as numbers; the targets' bodies are compared
    // later from the queue.
    if (const auto* r = std::get_if<ObjectRef>(&x)) return Bind(r->index, std::get<ObjectRef>(y).index);
    return x == y;
  }

  bool SameValues(const std::vector<Value>& x, const std::vector<Value>& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!SameValue(x[i], y[i])) return false;
    }
    return true;
  }

  bool SameBody(const decltype(Object::body)& x, const decltype(Object::body)& y) {
    if (x.index() != y.index()) return false;
    if (const auto* s = std::get_if<StringObject>(&x)) return s->value == std::get<StringObject>(y).value;
    if (const auto* c = std::get_if<ClassObject>(&x)) {
      const auto& d = std::get<ClassObject>(y);
      if (c->inlineValue != d.inlineValue || !c->info != !d.info) return false;
      // Both infos are null or both set by now; a shared pointer target skips the deep comparison.
      if (c->info && c->info != d.info && !(*c->info == *d.info)) return false;
      return SameValues(c->values, d.values);
    }
    const ArrayObject& p = *std::get<ArrayBox>(x);
    const ArrayObject& q = *std::get<ArrayBox>(y);
    return p.shape == q.shape && p.lengths == q.lengths && p.lowerBounds == q.lowerBounds && p.itemType == q.itemType &&
           p.primitives == q.primitives && SameValues(p.items, q.items);
  }

  const Graph& a_;
  const Graph& b_;
  std::vector<std::int64_t> aToB_;
  std::vector<std::int64_t> bToA_;
  std::deque<std::pair<std::uint32_t, std::uint32_t>> queue_;
};

}  // namespace

bool SameGraph(const Graph& a, const Graph& b) { return GraphMatcher(a, b).Run(); }

}  // namespace engine::nrbf
