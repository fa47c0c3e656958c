// Callbacks that screens and listeners attach to a reward timer and detach again by the id they got.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace sk::rewards {

template <class... A>
class Signal {
 public:
  using Fn = std::function<void(A...)>;
  Signal() = default;
  // Copies of a component start without listeners: they were attached to the original.
  Signal(const Signal&) {}
  Signal& operator=(const Signal&) { return *this; }

  int add(Fn f) {
    list_.push_back({++lastId_, std::move(f)});
    return lastId_;
  }
  void remove(int id) {
    std::erase_if(list_, [id](const auto& e) { return e.first == id; });
  }
  std::size_t size() const { return list_.size(); }
  // Listeners may attach or detach while being told: each call sees the list as it was.
  void operator()(A... args) const {
    const auto copy = list_;
    for (const auto& e : copy) e.second(args...);
  }

 private:
  std::vector<std::pair<int, Fn>> list_;
  int lastId_ = 0;
};

}  // namespace sk::rewards
