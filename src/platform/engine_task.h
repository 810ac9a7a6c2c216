#pragma once
// Frame tasks: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Task Blink() {
//       co_await Seconds{0.5f};        // game time
//       co_await NextFrame{};
//       co_await Until{[this] { return _ready; }};
//       auto loaded = [op = _load] { return op->isDone(); };   // owns state: name it first
//       co_await Until{loaded};
//       co_await OtherTask();           // runs it to its end
//   }
//   StartTask(Blink());                 // from a component; ends with the component or its object
//
// GCC 12 destroys the temporaries of a co_await expression twice (once more when the task is stopped
// while it waits), so every awaitable here is trivially destructible, and a predicate that owns
// anything (a shared_ptr, a string) must be a named local rather than a lambda written inside Until.
//
// A task starts at once and runs until its first wait. Normal waits resume after the frame's Update
// step; EndOfFrame resumes after drawing. A task started on an inactive object does not run.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace sa {

namespace detail {
struct TaskState;
enum class WaitKind : std::uint8_t { Frames, GameSeconds, RealSeconds, Until, EndOfFrame };
struct WaitRequest {
    WaitKind kind = WaitKind::Frames;
    int frames = 1;
    double seconds = 0.0;
    std::function<bool()>* until = nullptr;  // owned: the scheduler takes it over when the task parks
};
// A predicate Until may take: a named one (it is copied), or a temporary that owns nothing.
template <class F>
concept UntilPredicate = std::is_invocable_r_v<bool, F&> &&
                         (std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>);
// Parks the coroutine `leaf` of the task `state` until `request` is met; owns request.until from here on.
void SuspendTask(TaskState* state, std::coroutine_handle<> leaf, WaitRequest request);
}  // namespace detail

// A frame task (coroutine). Move-only; destroying a Task that never started frees it.
class [[nodiscard]] Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    struct promise_type {
        detail::TaskState* state = nullptr;   // the running root task this coroutine belongs to
        std::coroutine_handle<> continuation;  // the task awaiting this one
        std::exception_ptr error;
        Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    // Awaiting a Task inside another runs it within the same owner and resumes when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };

    Task() = default;
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.done(); }
    Awaiter operator co_await() const& noexcept { return Awaiter{_h}; }
    Awaiter operator co_await() const&& noexcept { return Awaiter{_h}; }

    // For the scheduler: gives up ownership of the coroutine.
    Handle Release() { return std::exchange(_h, {}); }

private:
    explicit Task(Handle h) : _h(h) {}
    Handle _h;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(Task::Handle h) { SuspendTask(h.promise().state, h, std::move(request)); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame.
struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {{detail::WaitKind::Frames, 1, 0.0, nullptr}}; }
};
// Resumes after n frames (n <= 0 does not wait).
struct Frames {
    int n = 1;
    detail::WaitAwaiter operator co_await() const { return {{detail::WaitKind::Frames, n, 0.0, nullptr}, n <= 0}; }
};
// Resumes in the first frame at which s seconds of game time (scaled) have passed; at least one frame.
struct Seconds {
    float s = 0.0f;
    detail::WaitAwaiter operator co_await() const { return {{detail::WaitKind::GameSeconds, 0, s, nullptr}}; }
};
// As Seconds, in unscaled time (time scale 0 does not stop it).
struct RealSeconds {
    float s = 0.0f;
    detail::WaitAwaiter operator co_await() const { return {{detail::WaitKind::RealSeconds, 0, s, nullptr}}; }
};
// Resumes in the first frame where the predicate holds, checked once per frame; a predicate already
// true (or an empty one) does not wait. Only for the operand of co_await: it hands its predicate over
// when awaited, and one never awaited keeps it.
class Until {
public:
    template <class F>
        requires detail::UntilPredicate<F&&>
    Until(F&& predicate) : _predicate(new std::function<bool()>(std::forward<F>(predicate))) {}
    Until(const Until&) = delete;
    Until& operator=(const Until&) = delete;
    detail::WaitAwaiter operator co_await();

private:
    std::function<bool()>* _predicate;
};
// Resumes at the end of this frame, after drawing (from inside end-of-frame: the next frame's end).
struct EndOfFrame {
    detail::WaitAwaiter operator co_await() const { return {{detail::WaitKind::EndOfFrame, 0, 0.0, nullptr}}; }
};

// Identifies a started task for StopTask.
using TaskId = std::uint64_t;

}  // namespace sa
