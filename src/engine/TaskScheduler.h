#pragma once
// Runs the frame tasks: keeps each started task with its owner and wait, resumes it when the wait is
// met, and ends it with its owner.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine_component.h"
#include "platform/engine_task.h"

namespace sa::detail {

struct TaskState {
    TaskId id = 0;
    Task::Handle root;
    std::coroutine_handle<> leaf;
    Component* owner = nullptr;
    ObjectId ownerId;
    WaitKind kind = WaitKind::Frames;
    std::int64_t frame = 0;  // earliest frame to resume in
    double at = 0.0;         // time to reach (seconds waits)
    std::unique_ptr<std::function<bool()>> until;
    bool parked = false;
    bool running = false;
    bool cancelled = false;
};

class TaskScheduler {
public:
    static TaskScheduler& Get();

    TaskId Start(Component& owner, Task task);
    void Stop(TaskId id);
    void StopAll(const Component& owner);
    void Park(TaskState* state, std::coroutine_handle<> leaf, WaitRequest request);
    // Resumes every task whose wait is met: all waits but end-of-frame / only end-of-frame.
    void ResumeFrameTasks();
    void ResumeEndOfFrameTasks();
    std::size_t count() const;
    void Reset();

private:
    void Resume(TaskState& st);
    void Finish(std::size_t index);
    void ResumeWhere(bool endOfFrame);
    std::size_t IndexOf(const TaskState& st) const;

    std::vector<std::unique_ptr<TaskState>> _tasks;
    TaskId _next = 1;
    bool _inEndOfFrame = false;
    int _depth = 0;
};

}  // namespace sa::detail
