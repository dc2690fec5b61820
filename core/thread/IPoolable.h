#pragma once

namespace s::thread {

// An object that lives in its class's pool. Every class derives from it virtually,
// since a class can reach it along several interfaces (a text is an object, an input
// stream and an output stream at once).
class IPoolable {
public:
    virtual ~IPoolable() = default;
    // Gives the object back to its class's pool.
    virtual void release() = 0;
    // Back to the state right after construction; sub-objects the constructor took are kept.
    virtual void reset() = 0;
};

} // namespace s::thread
