// Routines: C++20 coroutines started on a component.
//
//   Routine waiting() {
//     for (int i = 0; i < 6; ++i) { ++score; co_await WaitSeconds{0.1f}; }
//   }
//   startRoutine(waiting());
//
// A routine waits seconds of game time, one frame, or for another routine to end. Starting one runs
// it at once up to its first wait. It stops when its object is removed or hidden.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace sk::platform {

class App;
struct RoutineId;

class Routine {
 public:
  struct promise_type {
    App* app = nullptr;
    std::uint32_t index = 0;  // slot in the app's routine table

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // Suspended until the app adopts it, so that the first run knows its app.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Awaitables. Each asks the app to resume the routine later.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits for another routine (by the id its start returned) to end; at once if it already has.
struct WaitRoutine {
  std::uint32_t index, generation;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace sk::platform
