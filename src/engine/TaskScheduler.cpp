/*
 * Runs coroutine tasks on behalf of components. Start takes over the coroutine and runs it to its
 * first wait; the wait calls Park, which records in the TaskState when to go on, and a later
 * ResumeWhere pass resumes it. Nested tasks share the TaskState of the outermost one, so a single
 * record follows the whole chain. Running tasks are only flagged when stopped and are freed once
 * off the stack. During a pass, freed tasks leave empty slots in _tasks, which are erased when the
 * outermost pass ends.
 */
#include "engine/TaskScheduler.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/World.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_time.h"

namespace sa {

// ---- Task -----------------------------------------------------------------------------------

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
    // A finished child jumps straight into the task that awaited it. A root task has no
    // continuation, so control returns to whoever called resume.
    if (auto next = h.promise().continuation) return next;
    return std::noop_coroutine();
}

std::coroutine_handle<> Task::Awaiter::await_suspend(Handle parent) noexcept {
    // The child inherits the scheduler record, so a wait deep inside it parks the whole chain. If
    // A awaits B and B waits, leaf is B while root stays A.
    child.promise().state = parent.promise().state;
    child.promise().continuation = parent;
    return child;
}

void Task::Awaiter::await_resume() const {
    // An error in a child surfaces at the parent's await, where it can be caught; left uncaught,
    // it travels up to the root and is logged by Resume.
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        // The old coroutine frame is destroyed before the new one is taken, as each Task owns its
        // handle.
        if (_h) _h.destroy();
        _h = std::exchange(o._h, {});
    }
    return *this;
}

Task::~Task() {
    if (_h) _h.destroy();
}

detail::WaitAwaiter Until::operator co_await() {
    // Takes the predicate away from the Until. If it is empty or already true the task goes on
    // without suspending; otherwise the raw pointer is released into the request and Park becomes
    // its owner.
    std::unique_ptr<std::function<bool()>> predicate(std::exchange(_predicate, nullptr));
    if (predicate && *predicate && !(*predicate)()) return {{detail::WaitKind::Until, 0, 0.0, predicate.release()}, false};
    return {{detail::WaitKind::Until, 0, 0.0, nullptr}, true};
}

namespace detail {

void SuspendTask(TaskState* state, std::coroutine_handle<> leaf, WaitRequest request) {
    TaskScheduler::Get().Park(state, leaf, std::move(request));
}

namespace {
// Waits are given in float seconds: 0.1f is a hair above 0.1, and five 0.02 s frames must reach it.
constexpr double kTimeEpsilon = 1e-5;

// An exception_ptr cannot be read directly, so it is thrown again and caught by type.
std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

TaskScheduler& TaskScheduler::Get() {
    static TaskScheduler scheduler;
    return scheduler;
}

// Returns 0 when nothing was started; real ids begin at 1. On the early returns the Task parameter
// still owns the coroutine and destroys it. A nonzero id may belong to a task that has already
// finished during this call.
TaskId TaskScheduler::Start(Component& owner, Task task) {
    if (!task.valid() || task.done()) return 0;
    if (!owner.gameObject().activeInHierarchy() || ComponentAccess::destroyed(owner)) {
        log::Error("!!! StartTask ERROR !!! the object '{}' is inactive; the task does not run", owner.name());
        return 0;
    }
    auto st = std::make_unique<TaskState>();
    st->id = _next++;
    st->root = task.Release();
    st->root.promise().state = st.get();
    st->leaf = st->root;
    st->owner = &owner;
    st->ownerId = owner.id();
    ++ComponentAccess::taskCount(owner);
    TaskState& ref = *st;
    _tasks.push_back(std::move(st));
    // Copied before Resume, which may free the state if the task ends at once.
    const TaskId id = ref.id;
    // Counts nested resumes, so a task started from inside another is not freed until the outer
    // call can clean up.
    ++_depth;
    Resume(ref);
    --_depth;
    return id;
}

void TaskScheduler::Park(TaskState* state, std::coroutine_handle<> leaf, WaitRequest request) {
    // Owned from the first line, so the predicate is freed on the early return too.
    std::unique_ptr<std::function<bool()>> until(request.until);
    if (!state) {
        log::Error("!!! Task ERROR !!! a task waited without being started by StartTask; it never resumes");
        return;
    }
    const std::int64_t frame = Time::frameCount();
    state->leaf = leaf;
    state->kind = request.kind;
    state->parked = true;
    switch (request.kind) {
        // Counts below one still wait a frame: at frame 10 a request for 3 resumes in frame 13,
        // and one for 0 in frame 11.
        case WaitKind::Frames: state->frame = frame + std::max(1, request.frames); break;
        case WaitKind::GameSeconds:
            state->frame = frame + 1;
            state->at = Time::time() + request.seconds;
            break;
        case WaitKind::RealSeconds:
            state->frame = frame + 1;
            state->at = Time::unscaledTime() + request.seconds;
            break;
        case WaitKind::Until:
            state->frame = frame + 1;
            state->until = std::move(until);
            break;
        // A wait made during the end-of-frame pass moves to the next frame; one made earlier is
        // met in this frame's pass.
        case WaitKind::EndOfFrame: state->frame = _inEndOfFrame ? frame + 1 : frame; break;
    }
}

// Runs the innermost coroutine until it suspends or the chain ends. The state may be freed on
// return, so callers must look at the slot again before using it.
void TaskScheduler::Resume(TaskState& st) {
    st.parked = false;
    st.running = true;
    st.leaf.resume();
    st.running = false;
    if (st.root.done()) {
        if (auto& error = st.root.promise().error) {
            // The owner may have been destroyed by its own task, so the pointer is followed only
            // while the id is alive.
            const GameObject* go = st.ownerId.Alive() ? &st.owner->gameObject() : nullptr;
            LogHookError("Task", go, Describe(error).c_str());
        }
        st.cancelled = true;
    }
    if (st.cancelled && _depth <= 1) {
        // Ended or stopped while running: free it now that it is off the stack.
        Finish(IndexOf(st));
    }
}

std::size_t TaskScheduler::IndexOf(const TaskState& st) const {
    // Searches from the back, where recent tasks are. A miss returns the size, which Finish
    // ignores.
    for (std::size_t i = _tasks.size(); i-- > 0;) {
        if (_tasks[i].get() == &st) return i;
    }
    return _tasks.size();
}

void TaskScheduler::Finish(std::size_t index) {
    if (index >= _tasks.size() || !_tasks[index]) return;
    // The slot is emptied before the coroutine is destroyed, because destructors of its locals may
    // call back into the scheduler and must not find this task again.
    std::unique_ptr<TaskState> st = std::move(_tasks[index]);
    if (st->ownerId.Alive()) --ComponentAccess::taskCount(*st->owner);
    st->root.destroy();
}

void TaskScheduler::Stop(TaskId id) {
    for (std::size_t i = 0; i < _tasks.size(); ++i) {
        TaskState* st = _tasks[i].get();
        if (!st || st->id != id) continue;
        // A running coroutine cannot be destroyed under its own feet; it continues to its next
        // suspension and is freed after that.
        if (st->running) {
            st->cancelled = true;
        } else {
            Finish(i);
        }
        return;
    }
}

void TaskScheduler::StopAll(const Component& owner) {
    for (std::size_t i = 0; i < _tasks.size(); ++i) {
        TaskState* st = _tasks[i].get();
        // Address and id must both match, since a new component may occupy the address of a dead
        // one.
        if (!st || st->owner != &owner || !(st->ownerId == owner.id())) continue;
        if (st->running) {
            st->cancelled = true;
        } else {
            Finish(i);
        }
    }
}

void TaskScheduler::ResumeFrameTasks() { ResumeWhere(false); }

void TaskScheduler::ResumeEndOfFrameTasks() {
    _inEndOfFrame = true;
    ResumeWhere(true);
    _inEndOfFrame = false;
}

void TaskScheduler::ResumeWhere(bool endOfFrame) {
    const std::int64_t frame = Time::frameCount();
    // The size is fixed up front: tasks started during the pass have already run their first
    // stretch and wait for a later pass.
    const std::size_t n = _tasks.size();
    ++_depth;
    for (std::size_t i = 0; i < n; ++i) {
        TaskState* st = _tasks[i].get();
        if (!st || !st->parked || st->cancelled) continue;
        if ((st->kind == WaitKind::EndOfFrame) != endOfFrame || frame < st->frame) continue;
        bool ready = true;
        switch (st->kind) {
            case WaitKind::GameSeconds: ready = Time::time() + kTimeEpsilon >= st->at; break;
            case WaitKind::RealSeconds: ready = Time::unscaledTime() + kTimeEpsilon >= st->at; break;
            case WaitKind::Until:
                // Counted as running: a predicate that stops its task or destroys its object must not
                // free the state it is called from.
                st->running = true;
                // A standard exception from the predicate ends the task: it is logged, flagged,
                // and the slot is freed below.
                try {
                    ready = st->until && (*st->until)();
                } catch (const std::exception& e) {
                    LogHookError("Until", st->ownerId.Alive() ? &st->owner->gameObject() : nullptr, e.what());
                    st->cancelled = true;
                    ready = false;
                }
                st->running = false;
                ready = ready && !st->cancelled;
                break;
            default: break;
        }
        if (ready) Resume(*st);
        // Resume may have emptied the slot, so it is read afresh instead of through st.
        if (_tasks[i] && _tasks[i]->cancelled && !_tasks[i]->running) Finish(i);
    }
    --_depth;
    if (_depth > 0) return;
    for (std::size_t i = 0; i < _tasks.size(); ++i) {
        if (_tasks[i] && _tasks[i]->cancelled && !_tasks[i]->running) Finish(i);
    }
    // Erasing shifts indices, so it waits until no outer pass is still walking the list.
    std::erase_if(_tasks, [](const auto& p) { return p == nullptr; });
}

std::size_t TaskScheduler::count() const {
    return static_cast<std::size_t>(std::count_if(_tasks.begin(), _tasks.end(), [](const auto& p) { return p != nullptr; }));
}

void TaskScheduler::Reset() {
    // Taken out first: a destroyed frame's locals may stop or start tasks while this runs.
    std::vector<std::unique_ptr<TaskState>> tasks = std::move(_tasks);
    _tasks.clear();
    for (auto& st : tasks) {
        if (st) st->root.destroy();
    }
    tasks.clear();
    _next = 1;
    _depth = 0;
    _inEndOfFrame = false;
}

}  // namespace detail

// ---- Component's task API ------------------------------------------------------------------

TaskId Component::StartTask(Task task) { return detail::TaskScheduler::Get().Start(*this, std::move(task)); }
void Component::StopTask(TaskId id) { detail::TaskScheduler::Get().Stop(id); }
void Component::StopAllTasks() {
    // The count rises in Start and falls in Finish, which spares components without tasks the
    // scan.
    if (_taskCount > 0) detail::TaskScheduler::Get().StopAll(*this);
}

}  // namespace sa
