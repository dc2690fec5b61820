/*
 * One unit of work; IThread runs it once, several times or forever.
 */
#pragma once

namespace s::thread {

class ITask {
public:
    virtual ~ITask() = default;
    virtual void run() = 0;
};

} // namespace s::thread
