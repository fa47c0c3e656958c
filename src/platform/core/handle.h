// Handles to objects and components that read as empty once their target is destroyed.
//
// Every object and component takes a slot in its app's slot table. A handle keeps the slot index and
// the slot's generation at the time it was made; destroying the target bumps the generation, so a
// stale handle is detected, never dereferenced. Index 0 is never used so that a zero handle is null.
// Handles must not outlive the app that made them.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace sk::platform {

class Object;
class Component;

class SlotTable;
// Where an object or component sits in its app's slot table.
struct SlotInfo {
  const SlotTable* table = nullptr;
  std::uint32_t index = 0;
};

class SlotTable {
 public:
  SlotTable() { slots_.push_back({}); }
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;

  std::uint32_t acquire(void* ptr) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[index].ptr = ptr;
    return index;
  }
  void release(std::uint32_t index) {
    slots_[index].ptr = nullptr;
    ++slots_[index].generation;
    free_.push_back(index);
  }
  std::uint32_t generation(std::uint32_t index) const { return slots_[index].generation; }
  void* get(std::uint32_t index, std::uint32_t generation) const {
    if (index == 0 || index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.ptr : nullptr;
  }

 private:
  struct Slot {
    void* ptr = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

// A checked handle. T is Object or a component class.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(T* target) {
    if (!target || !target->slotInfo().table) return;
    table_ = target->slotInfo().table;
    index_ = target->slotInfo().index;
    generation_ = table_->generation(index_);
  }

  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : table_(other.table_), index_(other.index_), generation_(other.generation_) {}

  T* get() const {
    if (!table_) return nullptr;
    return static_cast<T*>(static_cast<Base*>(table_->get(index_, generation_)));
  }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferenced an empty handle");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const {
    return get() == o.get();
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { *this = Ref(); }

 private:
  template <class U>
  friend class Ref;
  // Objects sit in the table as Object*, components as Component*; T may be incomplete here.
  using Base = std::conditional_t<std::is_same_v<std::remove_cv_t<T>, Object>, Object, Component>;

  const SlotTable* table_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

using ObjectRef = Ref<Object>;

}  // namespace sk::platform
