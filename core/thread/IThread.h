#pragma once
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"
#include "core/thread/ITask.h"

#include <cstdint>

namespace s::thread {

// A pooled operating-system thread that runs tasks on request. Run requests set the
// task and a run count (-1: without end), optionally paced by a fixed pause or a fixed
// rate, and wake the thread; it turns idle again when the count is used up.
class IThread : public base::IObject, public virtual IPoolable, public ITask {
public:
    using RunFunction = void (*)();

    virtual uint32_t getThreadId() = 0;
    virtual void runOnce(ITask* task) = 0;
    virtual void runTimes(ITask* task, int32_t n) = 0;
    // Pauses `ms` after every run but the last.
    virtual void runTimesPaced(ITask* task, int32_t n, uint32_t ms) = 0;
    // Starts a run every `ms` (pauses only for what is left of the period).
    virtual void runTimesAtRate(ITask* task, int32_t n, uint32_t ms) = 0;
    virtual void runForever(ITask* task) = 0;
    virtual void runForeverPaced(ITask* task, uint32_t ms) = 0;
    virtual void runForeverAtRate(ITask* task, uint32_t ms) = 0;
    virtual bool isIdle() = 0;
    virtual void waitIdle() = 0;
    // Waits up to `ms` for idleness; a thread still busy then is given up and replaced.
    // True when the thread became idle in time.
    virtual bool waitIdleOrRestart(uint32_t ms) = 0;
    // Lets the current run finish, then turns idle.
    virtual void stopRepeating() = 0;
    virtual void stopAndWait() = 0;
    virtual void waitExit() = 0;
    virtual void requestExit() = 0;
    virtual void exit() = 0;
    // A one-shot sleep before the next pass of the thread's loop.
    virtual void delay(uint32_t ms) = 0;
    virtual void resume() = 0;
    virtual void suspend() = 0;
    virtual int32_t getPriority() = 0;
    virtual void setPriority(int32_t priority) = 0;
    // What run() calls when the thread object itself is run as a task.
    virtual void setRunFunction(RunFunction fn) = 0;
};

} // namespace s::thread
