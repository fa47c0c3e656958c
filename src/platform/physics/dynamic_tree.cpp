#include "platform/physics/dynamic_tree.h"

#include <algorithm>
#include <cmath>

namespace sk::platform {

namespace {

[[maybe_unused]] bool isFinite(const Aabb& b) {
  return std::isfinite(b.min.x + b.min.y + b.min.z) && std::isfinite(b.max.x + b.max.y + b.max.z);
}

// Cell coordinates are kept well inside 32 bits; farther boxes go on the wide list.
constexpr double kCellLimit = 1e9;

// The cell of a coordinate, in doubles: exact for floats, as the cell size is a power of two.
double cellOf(float v) { return std::floor(static_cast<double>(v) / DynamicTree::kCellSize); }

}  // namespace

DynamicTree::DynamicTree(float margin) : margin_(margin) { assert(margin >= 0.0f); }

std::int32_t DynamicTree::allocateNode() {
  if (freeList_ == kNullProxy) {
    nodes_.push_back({});
    return static_cast<std::int32_t>(nodes_.size() - 1);
  }
  const std::int32_t index = freeList_;
  freeList_ = nodes_[index].parent;
  nodes_[index] = Node{};
  return index;
}

void DynamicTree::freeNode(std::int32_t index) {
  nodes_[index] = Node{};
  nodes_[index].parent = freeList_;
  freeList_ = index;
}

ProxyId DynamicTree::insert(const Aabb& aabb, std::uint64_t userData) {
  assert(isFinite(aabb));
  const std::int32_t leaf = allocateNode();
  Node& n = nodes_[leaf];
  n.box = fattened(aabb, margin_);
  n.userData = userData;
  n.height = 0;
  n.moved = true;
  insertLeaf(leaf);
  gridInsert(leaf);
  moveBuffer_.push_back(leaf);
  ++proxyCount_;
  return leaf;
}

void DynamicTree::remove(ProxyId proxy) {
  (void)node(proxy);  // asserts that it is a live proxy
  removeLeaf(proxy);
  gridRemove(proxy);
  freeNode(proxy);  // clears `moved`, so a stale move-buffer entry is skipped
  --proxyCount_;
}

bool DynamicTree::move(ProxyId proxy, const Aabb& aabb, Vec3 displacement) {
  assert(isFinite(aabb) && std::isfinite(displacement.x + displacement.y + displacement.z));
  if (contains(node(proxy).box, aabb)) return false;
  removeLeaf(proxy);
  Aabb fat = fattened(aabb, margin_);
  // Stretched ahead along the motion, so that a steady mover re-inserts every few steps only.
  const Vec3 ahead = displacement * kPredictionSteps;
  fat.min += glm::min(ahead, Vec3(0.0f));
  fat.max += glm::max(ahead, Vec3(0.0f));
  gridRemove(proxy);
  nodes_[proxy].box = fat;
  insertLeaf(proxy);
  gridInsert(proxy);
  markMoved(proxy);
  return true;
}

void DynamicTree::markMoved(ProxyId proxy) {
  (void)node(proxy);
  if (nodes_[proxy].moved) return;
  nodes_[proxy].moved = true;
  moveBuffer_.push_back(proxy);
}

std::int32_t DynamicTree::pickSibling(const Aabb& box) const {
  // Descends while giving the leaf a new parent lower down costs less than pairing it here. Going
  // down a level, every ancestor grows by the same amount (the inheritance cost).
  std::int32_t index = root_;
  while (!nodes_[index].isLeaf()) {
    const Node& n = nodes_[index];
    const float area = halfArea(n.box);
    const float combinedArea = halfArea(unite(n.box, box));
    const float cost = 2.0f * combinedArea;
    const float inheritance = 2.0f * (combinedArea - area);
    auto descendCost = [&](std::int32_t child) {
      const Node& c = nodes_[child];
      const float grown = halfArea(unite(box, c.box));
      return (c.isLeaf() ? grown : grown - halfArea(c.box)) + inheritance;
    };
    const float cost1 = descendCost(n.child1);
    const float cost2 = descendCost(n.child2);
    if (cost < cost1 && cost < cost2) break;
    index = cost1 < cost2 ? n.child1 : n.child2;
  }
  return index;
}

void DynamicTree::insertLeaf(std::int32_t leaf) {
  if (root_ == kNullProxy) {
    root_ = leaf;
    nodes_[leaf].parent = kNullProxy;
    return;
  }
  const std::int32_t sibling = pickSibling(nodes_[leaf].box);
  const std::int32_t oldParent = nodes_[sibling].parent;
  const std::int32_t newParent = allocateNode();  // may reallocate: no node references held here
  Node& p = nodes_[newParent];
  p.parent = oldParent;
  p.box = unite(nodes_[leaf].box, nodes_[sibling].box);
  p.height = nodes_[sibling].height + 1;
  p.child1 = sibling;
  p.child2 = leaf;
  if (oldParent == kNullProxy) {
    root_ = newParent;
  } else if (nodes_[oldParent].child1 == sibling) {
    nodes_[oldParent].child1 = newParent;
  } else {
    nodes_[oldParent].child2 = newParent;
  }
  nodes_[sibling].parent = newParent;
  nodes_[leaf].parent = newParent;
  refitUpwards(newParent);
}

void DynamicTree::removeLeaf(std::int32_t leaf) {
  if (leaf == root_) {
    root_ = kNullProxy;
    return;
  }
  const std::int32_t parent = nodes_[leaf].parent;
  const std::int32_t grandParent = nodes_[parent].parent;
  const std::int32_t sibling = nodes_[parent].child1 == leaf ? nodes_[parent].child2 : nodes_[parent].child1;
  nodes_[sibling].parent = grandParent;
  freeNode(parent);
  if (grandParent == kNullProxy) {
    root_ = sibling;
    return;
  }
  if (nodes_[grandParent].child1 == parent) {
    nodes_[grandParent].child1 = sibling;
  } else {
    nodes_[grandParent].child2 = sibling;
  }
  refitUpwards(grandParent);
}

void DynamicTree::refitUpwards(std::int32_t index) {
  for (bool first = true; index != kNullProxy; first = false) {
    const Aabb oldBox = nodes_[index].box;
    const int oldHeight = nodes_[index].height;
    index = balance(index);
    rotateForArea(index);
    Node& n = nodes_[index];
    const Node& c1 = nodes_[n.child1];
    const Node& c2 = nodes_[n.child2];
    n.height = 1 + std::max(c1.height, c2.height);
    n.box = unite(c1.box, c2.box);
    // Rotations keep a subtree's leaves, so once its box and height come out as before, nothing
    // above changes. (The first node is new or lost a leaf: it always goes on.)
    if (!first && n.height == oldHeight && n.box.min == oldBox.min && n.box.max == oldBox.max) return;
    index = n.parent;
  }
}

// If one child of A is more than kMaxLean levels taller than the other, lifts the taller child to
// A's place and hands A the shorter of its grandchildren (children are unordered, so any pairing is
// a valid tree). Returns the subtree's new root, whose sides then differ by at most kMaxLean.
std::int32_t DynamicTree::balance(std::int32_t iA) {
  Node& a = nodes_[iA];
  if (a.isLeaf() || a.height < 2) return iA;
  const std::int32_t iB = a.child1;
  const std::int32_t iC = a.child2;
  const int lean = nodes_[iC].height - nodes_[iB].height;
  if (std::abs(lean) <= kMaxLean) return iA;

  // Up is the taller child, `stay` the other; A keeps `stay` in the same slot.
  const bool rightTaller = lean > 1;
  const std::int32_t iUp = rightTaller ? iC : iB;
  const std::int32_t iStay = rightTaller ? iB : iC;
  Node& up = nodes_[iUp];
  const std::int32_t iF = up.child1;
  const std::int32_t iG = up.child2;

  up.child1 = iA;
  up.parent = a.parent;
  a.parent = iUp;
  if (up.parent == kNullProxy) {
    root_ = iUp;
  } else if (nodes_[up.parent].child1 == iA) {
    nodes_[up.parent].child1 = iUp;
  } else {
    nodes_[up.parent].child2 = iUp;
  }

  // The taller grandchild stays with `up`, the shorter moves under A where `up` was.
  const bool fTaller = nodes_[iF].height > nodes_[iG].height;
  const std::int32_t iKeep = fTaller ? iF : iG;
  const std::int32_t iMove = fTaller ? iG : iF;
  up.child2 = iKeep;
  if (rightTaller) {
    a.child2 = iMove;
  } else {
    a.child1 = iMove;
  }
  nodes_[iMove].parent = iA;
  a.box = unite(nodes_[iStay].box, nodes_[iMove].box);
  a.height = 1 + std::max(nodes_[iStay].height, nodes_[iMove].height);

  // When a leaf was paired with a tall sibling, A may still lean (by less than before) and is fixed
  // the same way. That done, `up` is within bounds: its children are `keep` (one below up's old
  // height h) and A's subtree, no lower than `move` (≥ h − 1 − kMaxLean) and no higher than h.
  const std::int32_t iLow = balance(iA);
  Node& top = nodes_[iUp];
  top.box = unite(nodes_[iLow].box, nodes_[iKeep].box);
  top.height = 1 + std::max(nodes_[iLow].height, nodes_[iKeep].height);
  return iUp;
}

// Swaps one child of A with a grandchild under its other child where that shrinks the child's box
// most, within the lean limit: tree rotations that keep a moving tree as tight as a fresh one.
void DynamicTree::rotateForArea(std::int32_t iA) {
  const Node& a = nodes_[iA];
  if (a.isLeaf()) return;
  const auto within = [](int h1, int h2) { return std::abs(h1 - h2) <= kMaxLean; };
  // A rotation: `uncle` (a child of A) and `nephew` (a child of A's other child `mid`) trade places.
  struct Rotation {
    std::int32_t uncle = kNullProxy, mid = kNullProxy, nephew = kNullProxy, cousin = kNullProxy;
    float gain = 0.0f;
  } best;
  for (const auto& [iUncle, iMid] : {std::pair{a.child1, a.child2}, std::pair{a.child2, a.child1}}) {
    const Node& uncle = nodes_[iUncle];
    const Node& mid = nodes_[iMid];
    if (mid.isLeaf()) continue;
    for (const auto& [iNephew, iCousin] :
         {std::pair{mid.child1, mid.child2}, std::pair{mid.child2, mid.child1}}) {
      const Node& cousin = nodes_[iCousin];
      const float gain = halfArea(mid.box) - halfArea(unite(uncle.box, cousin.box));
      const int newMidHeight = 1 + std::max(uncle.height, cousin.height);
      if (gain > best.gain && within(uncle.height, cousin.height) &&
          within(nodes_[iNephew].height, newMidHeight)) {
        best = {iUncle, iMid, iNephew, iCousin, gain};
      }
    }
  }
  if (best.gain <= 0.0f) return;
  Node& parent = nodes_[iA];
  (parent.child1 == best.uncle ? parent.child1 : parent.child2) = best.nephew;
  nodes_[best.nephew].parent = iA;
  Node& mid = nodes_[best.mid];
  (mid.child1 == best.nephew ? mid.child1 : mid.child2) = best.uncle;
  nodes_[best.uncle].parent = best.mid;
  mid.box = unite(nodes_[best.uncle].box, nodes_[best.cousin].box);
  mid.height = 1 + std::max(nodes_[best.uncle].height, nodes_[best.cousin].height);
}

void DynamicTree::collectMovedPairs(std::vector<ProxyPair>& pairs) {
  pairs.clear();
  std::sort(moveBuffer_.begin(), moveBuffer_.end());
  moveBuffer_.erase(std::unique(moveBuffer_.begin(), moveBuffer_.end()), moveBuffer_.end());
  // Entries of removed proxies (or of ids since reused by inner nodes) are no longer moved leaves.
  std::erase_if(moveBuffer_, [&](ProxyId id) { return nodes_[id].height != 0 || !nodes_[id].moved; });
  for (const ProxyId m : moveBuffer_) {
    query(nodes_[m].box, [&](ProxyId other) {
      // A pair of two moved proxies is reported from the lower id only.
      if (other == m || (nodes_[other].moved && other < m)) return true;
      pairs.push_back({std::min(m, other), std::max(m, other)});
      return true;
    });
  }
  for (const ProxyId m : moveBuffer_) nodes_[m].moved = false;
  moveBuffer_.clear();
  std::sort(pairs.begin(), pairs.end(),
            [](const ProxyPair& x, const ProxyPair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
}

void DynamicTree::gridInsert(std::int32_t leaf) {
  Node& n = nodes_[leaf];
  const double x0 = cellOf(n.box.min.x), x1 = cellOf(n.box.max.x);
  const double z0 = cellOf(n.box.min.z), z1 = cellOf(n.box.max.z);
  n.wide = !(x1 - x0 <= 1 && z1 - z0 <= 1 && std::abs(x0) < kCellLimit && std::abs(z0) < kCellLimit);
  if (n.wide) {
    wide_.push_back(leaf);
    return;
  }
  n.cellX = static_cast<std::int32_t>(x0);
  n.cellZ = static_cast<std::int32_t>(z0);
  n.spanX = static_cast<std::uint8_t>(x1 - x0);
  n.spanZ = static_cast<std::uint8_t>(z1 - z0);
  for (std::int32_t x = n.cellX; x <= n.cellX + n.spanX; ++x)
    for (std::int32_t z = n.cellZ; z <= n.cellZ + n.spanZ; ++z) cells_[cellKey(x, z)].push_back(leaf);
}

void DynamicTree::gridRemove(std::int32_t leaf) {
  const Node& n = nodes_[leaf];
  if (n.wide) {
    wide_.erase(std::find(wide_.begin(), wide_.end(), leaf));
    return;
  }
  for (std::int32_t x = n.cellX; x <= n.cellX + n.spanX; ++x)
    for (std::int32_t z = n.cellZ; z <= n.cellZ + n.spanZ; ++z) {
      auto it = cells_.find(cellKey(x, z));
      assert(it != cells_.end());
      std::vector<ProxyId>& list = it->second;
      list.erase(std::find(list.begin(), list.end(), leaf));
      if (list.empty()) cells_.erase(it);
    }
}

bool DynamicTree::gridListed(std::int32_t leaf) const {
  const Node& n = nodes_[leaf];
  if (n.wide) return std::count(wide_.begin(), wide_.end(), leaf) == 1;
  const auto cell = [](float v) { return static_cast<std::int32_t>(cellOf(v)); };
  if (n.cellX != cell(n.box.min.x) || n.cellX + n.spanX != cell(n.box.max.x) || n.cellZ != cell(n.box.min.z) ||
      n.cellZ + n.spanZ != cell(n.box.max.z))
    return false;
  for (std::int32_t x = n.cellX; x <= n.cellX + n.spanX; ++x)
    for (std::int32_t z = n.cellZ; z <= n.cellZ + n.spanZ; ++z) {
      const auto it = cells_.find(cellKey(x, z));
      if (it == cells_.end() || std::count(it->second.begin(), it->second.end(), leaf) != 1) return false;
    }
  return true;
}

bool DynamicTree::gridRange(const TreeRay& ray, CellRange& out) {
  const Vec3 end = ray.origin + ray.dir * ray.maxDistance;
  // Padded past the slab test's rounding: a box it lets the ray touch shares a cell with the range.
  const float pad = 0.05f + 1e-5f * (std::abs(ray.origin.x) + std::abs(ray.origin.z) + ray.maxDistance);
  const double x0 = cellOf(std::min(ray.origin.x, end.x) - pad), x1 = cellOf(std::max(ray.origin.x, end.x) + pad);
  const double z0 = cellOf(std::min(ray.origin.z, end.z) - pad), z1 = cellOf(std::max(ray.origin.z, end.z) + pad);
  // NaN fails every comparison: such a ray takes the tree walk.
  if (!((x1 - x0 + 1) * (z1 - z0 + 1) <= kGridRayCells)) return false;
  if (!(std::abs(x0) < kCellLimit && std::abs(x1) < kCellLimit && std::abs(z0) < kCellLimit &&
        std::abs(z1) < kCellLimit))
    return false;
  out = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x1), static_cast<std::int32_t>(z0),
         static_cast<std::int32_t>(z1)};
  return true;
}

int DynamicTree::checkSubtree(std::int32_t index, int& leaves) const {
  const Node& n = nodes_[index];
  if (n.isLeaf()) {
    ++leaves;
    return n.height == 0 && n.child2 == kNullProxy && gridListed(index) ? 0 : -2;
  }
  if (n.child2 == kNullProxy || nodes_[n.child1].parent != index || nodes_[n.child2].parent != index)
    return -2;
  const int h1 = checkSubtree(n.child1, leaves);
  const int h2 = checkSubtree(n.child2, leaves);
  if (h1 < 0 || h2 < 0 || std::abs(h1 - h2) > kMaxLean || n.height != 1 + std::max(h1, h2)) return -2;
  const Aabb united = unite(nodes_[n.child1].box, nodes_[n.child2].box);
  if (united.min != n.box.min || united.max != n.box.max) return -2;
  return n.height;
}

bool DynamicTree::isValid() const {
  int freeCount = 0;
  for (std::int32_t i = freeList_; i != kNullProxy; i = nodes_[i].parent) {
    if (nodes_[i].height != -1 || ++freeCount > static_cast<int>(nodes_.size())) return false;
  }
  if (root_ == kNullProxy)
    return proxyCount_ == 0 && freeCount == static_cast<int>(nodes_.size()) && cells_.empty() && wide_.empty();
  if (nodes_[root_].parent != kNullProxy) return false;
  int leaves = 0;
  if (checkSubtree(root_, leaves) < 0 || leaves != proxyCount_) return false;
  // Nothing listed but live leaves (each leaf's own listings are checked with it).
  std::size_t listings = 0, expected = 0, wide = 0;
  for (const auto& [key, list] : cells_) listings += list.size();
  for (const Node& n : nodes_) {
    if (n.height != 0) continue;
    if (n.wide) ++wide;
    else expected += static_cast<std::size_t>((n.spanX + 1) * (n.spanZ + 1));
  }
  if (listings != expected || wide_.size() != wide) return false;
  // A tree of n leaves has n − 1 inner nodes; everything else must be on the free list.
  return 2 * leaves - 1 + freeCount == static_cast<int>(nodes_.size());
}

}  // namespace sk::platform
