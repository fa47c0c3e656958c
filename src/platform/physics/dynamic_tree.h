// A dynamic bounding volume tree: the broad phase behind contacts and ray casts.
//
// Each proxy is a leaf holding a fattened box (its true box grown by the tree's margin), so that a
// proxy that moves a little stays put in the tree. A new leaf's sibling is chosen by surface area;
// on the way back up, rotations keep the heights of two siblings within kMaxLean of each other
// (so the tree is at most 1.82 log2 n high and queries and updates stay logarithmic) and, within
// that limit, swap nodes where it shrinks the boxes, so that a tree under constant motion stays as
// tight as a freshly built one.
//
// Boxes given to the tree must be finite (asserted): a NaN box would hide its neighbours from every
// query. The caller skips shapes with non-finite numbers.
//
// Short rays (feelers, ground probes) read a grid beside the tree: square cells of kCellSize over x
// and z, each listing the proxies whose fat box reaches into it (at most two cells each way; wider
// proxies sit on one list of their own). Such a ray tests the proxies of the cells its segment
// crosses and that list, whatever the world's size, where a walk down the tree costs a level more at
// every doubling of the proxies.
//
// Everything is deterministic: the same calls in the same order give the same ids, the same tree and
// the same callback order. Ids of removed proxies are reused.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/geometry.h"

namespace sk::platform {

using ProxyId = std::int32_t;
inline constexpr ProxyId kNullProxy = -1;

// Two proxies whose fat boxes overlap; a < b.
struct ProxyPair {
  ProxyId a = kNullProxy;
  ProxyId b = kNullProxy;
  friend bool operator==(const ProxyPair&, const ProxyPair&) = default;
};

struct TreeRay {
  Vec3 origin{0.0f};
  Vec3 dir{0.0f, 0.0f, 1.0f};  // unit
  float maxDistance = 0.0f;
};

class DynamicTree {
 public:
  static constexpr float kDefaultMargin = 0.25f;  // units (m) a fat box reaches past the true one
  static constexpr float kPredictionSteps = 4.0f;
  // Strict balance (one) forces rotations that ignore area and, on spread-out worlds, made queries
  // three times slower; two costs a few levels of height and keeps the boxes tight.
  static constexpr int kMaxLean = 2;
  // Cell side of the short rays' grid, a power of two so that cell coordinates divide exactly.
  static constexpr float kCellSize = 8.0f;
  // A ray whose segment's box covers at most this many cells reads the grid.
  static constexpr int kGridRayCells = 9;

  explicit DynamicTree(float margin = kDefaultMargin);

  // A new proxy for a shape with the given tight box; it counts as moved.
  [[nodiscard]] ProxyId insert(const Aabb& aabb, std::uint64_t userData);
  void remove(ProxyId proxy);
  // Gives the proxy a new tight box. Re-inserts it (and marks it moved) only when the box has left
  // the fat box; returns whether it did. `displacement`, the last step's motion, stretches the new
  // fat box ahead by kPredictionSteps such steps.
  bool move(ProxyId proxy, const Aabb& aabb, Vec3 displacement = Vec3(0.0f));
  // Makes the next collectMovedPairs report this proxy's pairs, as if it had moved.
  void markMoved(ProxyId proxy);

  [[nodiscard]] Aabb fatAabb(ProxyId proxy) const { return node(proxy).box; }
  [[nodiscard]] std::uint64_t userData(ProxyId proxy) const { return node(proxy).userData; }
  [[nodiscard]] bool wasMoved(ProxyId proxy) const { return node(proxy).moved; }

  // Calls callback(ProxyId) for each proxy whose fat box overlaps `aabb`; the callback returns
  // false to stop the query.
  template <class Callback>
  void query(const Aabb& aabb, Callback&& callback) const;

  // Calls callback(ProxyId, const TreeRay&) for each proxy whose fat box the ray's segment touches,
  // nearer boxes roughly first (a short ray: in the grid's order), with the ray as clipped so far. The callback returns the new maximum
  // distance: the ray's own to go on, a shorter one to clip (a nearest-hit search returns the hit's
  // distance), 0 or less to stop.
  template <class Callback>
  void rayCast(const TreeRay& ray, Callback&& callback) const;

  // Fills `pairs` (cleared first) with every pair of overlapping fat boxes in which at least one
  // proxy was inserted, re-inserted or marked since the last call; each pair once, sorted by
  // (a, b). Then forgets the moves.
  void collectMovedPairs(std::vector<ProxyPair>& pairs);

  [[nodiscard]] int proxyCount() const { return proxyCount_; }
  // Edges from the root to the deepest leaf; -1 when empty.
  [[nodiscard]] int height() const { return root_ == kNullProxy ? -1 : nodes_[root_].height; }
  // Whether every structural invariant holds (links, heights, balance, boxes, counts). For tests.
  [[nodiscard]] bool isValid() const;

 private:
  struct Node {
    Aabb box;
    std::uint64_t userData = 0;
    std::int32_t parent = kNullProxy;  // next free node while on the free list
    std::int32_t child1 = kNullProxy;
    std::int32_t child2 = kNullProxy;
    std::int32_t height = -1;  // 0 for a leaf, -1 for a free node
    bool moved = false;
    bool wide = false;  // a leaf on the grid's list of wide proxies, else in the cells below
    std::int32_t cellX = 0, cellZ = 0;  // the lowest cell that lists it
    std::uint8_t spanX = 0, spanZ = 0;  // cells more that list it each way, 0 or 1
    [[nodiscard]] bool isLeaf() const { return child1 == kNullProxy; }
  };

  // The depth-first stacks of the queries hold at most height + 1 entries, and the height stays
  // below 1.82 log2 n: far below this for any proxy count that fits in memory.
  static constexpr int kStackSize = 128;
  using Stack = std::array<std::int32_t, kStackSize>;

  [[nodiscard]] const Node& node(ProxyId proxy) const {
    assert(proxy >= 0 && proxy < static_cast<ProxyId>(nodes_.size()) && nodes_[proxy].height == 0);
    return nodes_[proxy];
  }
  std::int32_t allocateNode();
  void freeNode(std::int32_t index);
  void insertLeaf(std::int32_t leaf);
  void removeLeaf(std::int32_t leaf);
  std::int32_t pickSibling(const Aabb& box) const;
  // Refits boxes and heights from `index` up to the root, rotating where a subtree leans.
  void refitUpwards(std::int32_t index);
  std::int32_t balance(std::int32_t a);
  void rotateForArea(std::int32_t a);
  // Height of a sound subtree, or -2 at the first broken invariant; counts its leaves.
  int checkSubtree(std::int32_t index, int& leaves) const;
  // A leaf's place in the grid, by its fat box.
  void gridInsert(std::int32_t leaf);
  void gridRemove(std::int32_t leaf);
  bool gridListed(std::int32_t leaf) const;
  static std::uint64_t cellKey(std::int32_t x, std::int32_t z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
  }

  // Slab tests with the inverse direction. An axis the ray runs along (near enough) is a plain range
  // check instead: a ray lying in a box's face plane touches the box, where 0 · inf would be NaN.
  // A local class rather than a lambda, so that the compiler inlines the test into the loop.
  struct Slabs {
    Vec3 origin, inverse{0.0f};
    bool along[3];
    explicit Slabs(const TreeRay& ray) : origin(ray.origin) {
      for (int i = 0; i < 3; ++i) {
        along[i] = std::abs(ray.dir[i]) < 1e-12f;
        if (!along[i]) inverse[i] = 1.0f / ray.dir[i];
      }
    }
    // Where the segment of this length enters the box, or −1 when it misses it.
    [[gnu::always_inline]] float enter(const Aabb& box, float length) const {
      float in = 0.0f, out = length;
      for (int i = 0; i < 3; ++i) {
        if (along[i]) {
          if (origin[i] < box.min[i] || origin[i] > box.max[i]) return -1.0f;
          continue;
        }
        const float t1 = (box.min[i] - origin[i]) * inverse[i];
        const float t2 = (box.max[i] - origin[i]) * inverse[i];
        in = std::max(in, std::min(t1, t2));
        out = std::min(out, std::max(t1, t2));
      }
      return in <= out ? in : -1.0f;
    }
  };
  // The cells a short ray reads (x0 … x1, z0 … z1), false when it is not short or not finite.
  struct CellRange {
    std::int32_t x0, x1, z0, z1;
  };
  static bool gridRange(const TreeRay& ray, CellRange& out);

  std::vector<Node> nodes_;
  std::int32_t root_ = kNullProxy;
  std::int32_t freeList_ = kNullProxy;
  int proxyCount_ = 0;
  float margin_;
  std::vector<ProxyId> moveBuffer_;
  std::unordered_map<std::uint64_t, std::vector<ProxyId>> cells_;
  std::vector<ProxyId> wide_;
};

template <class Callback>
void DynamicTree::query(const Aabb& aabb, Callback&& callback) const {
  if (root_ == kNullProxy) return;
  Stack stack;
  int top = 0;
  stack[top++] = root_;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    if (!overlaps(n.box, aabb)) continue;
    if (n.isLeaf()) {
      if (!callback(static_cast<ProxyId>(&n - nodes_.data()))) return;
    } else {
      assert(top + 2 <= kStackSize);
      stack[top++] = n.child2;
      stack[top++] = n.child1;
    }
  }
}

template <class Callback>
void DynamicTree::rayCast(const TreeRay& input, Callback&& callback) const {
  if (root_ == kNullProxy || !(input.maxDistance > 0.0f)) return;
  TreeRay ray = input;
  const Slabs slabs(ray);
  if (CellRange cells; gridRange(ray, cells)) {
    // Every proxy whose fat box the tree walk would reach, by the same slab test, once: in the first
    // cell of the range that lists it.
    for (std::int32_t x = cells.x0; x <= cells.x1; ++x)
      for (std::int32_t z = cells.z0; z <= cells.z1; ++z) {
        const auto it = cells_.find(cellKey(x, z));
        if (it == cells_.end()) continue;
        for (const ProxyId p : it->second) {
          const Node& n = nodes_[p];
          if (x != std::max(n.cellX, cells.x0) || z != std::max(n.cellZ, cells.z0)) continue;
          if (slabs.enter(n.box, ray.maxDistance) < 0.0f) continue;
          const float value = callback(p, static_cast<const TreeRay&>(ray));
          if (value <= 0.0f) return;
          if (value < ray.maxDistance) ray.maxDistance = value;
        }
      }
    for (const ProxyId p : wide_) {
      if (slabs.enter(nodes_[p].box, ray.maxDistance) < 0.0f) continue;
      const float value = callback(p, static_cast<const TreeRay&>(ray));
      if (value <= 0.0f) return;
      if (value < ray.maxDistance) ray.maxDistance = value;
    }
    return;
  }
  struct Entry {
    std::int32_t node;
    float distance;  // where the ray enters the node's box
  };
  std::array<Entry, kStackSize> stack;
  int top = 0;
  const float rootIn = slabs.enter(nodes_[root_].box, ray.maxDistance);
  if (rootIn < 0.0f) return;
  stack[top++] = {root_, rootIn};
  while (top > 0) {
    const Entry e = stack[--top];
    if (e.distance > ray.maxDistance) continue;  // clipped since it was pushed
    const Node& n = nodes_[e.node];
    if (n.isLeaf()) {
      const float value = callback(static_cast<ProxyId>(e.node), static_cast<const TreeRay&>(ray));
      if (value <= 0.0f) return;
      if (value < ray.maxDistance) ray.maxDistance = value;
      continue;
    }
    // The nearer child goes on top, so that a nearest-hit search clips early.
    const float in1 = slabs.enter(nodes_[n.child1].box, ray.maxDistance);
    const float in2 = slabs.enter(nodes_[n.child2].box, ray.maxDistance);
    assert(top + 2 <= kStackSize);
    if (in1 >= 0.0f && in2 >= 0.0f) {
      const bool firstNearer = in1 <= in2;
      stack[top++] = firstNearer ? Entry{n.child2, in2} : Entry{n.child1, in1};
      stack[top++] = firstNearer ? Entry{n.child1, in1} : Entry{n.child2, in2};
    } else if (in1 >= 0.0f) {
      stack[top++] = {n.child1, in1};
    } else if (in2 >= 0.0f) {
      stack[top++] = {n.child2, in2};
    }
  }
}

}  // namespace sk::platform
