#pragma once
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::col {

// A pooled cursor over the elements of a collection.
// Forward walk:  it = c->iterator();        while (it->hasNext())     use(*it->next());
// Backward walk: it = c->reverseIterator(); while (it->hasPrevious()) use(*it->previous());
// The caller releases the iterator after the walk.
class IteratorBase : public base::IObject, public virtual thread::IPoolable {
public:
    virtual int32_t index() const = 0;
    virtual void setIndex(int32_t i) = 0;
    virtual bool hasNext() const = 0;
    // The walk every iterator shares: there is an element before the cursor once the index
    // is past 0, and skipping is n single steps.
    virtual bool hasPrevious() const { return index() > 0; }
    virtual void skipForward(int32_t n) {
        for (int32_t i = 0; i < n; ++i) next();
    }
    virtual void skipBackward(int32_t n) {
        for (int32_t i = 0; i < n; ++i) previous();
    }
    // Returns the cursor, then steps it forward one element.
    virtual void* next() = 0;
    // Steps the cursor back one element and returns it.
    virtual void* previous() = 0;
};

} // namespace s::col
