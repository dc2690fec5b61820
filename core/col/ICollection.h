/*
 * Joins object identity, an input-stream view, pooling and element enumeration into the one
 * interface that collections implement.
 */
#pragma once
#include "core/base/IObject.h"
#include "core/col/IEnumerable.h"
#include "core/io/IInputStreamable.h"
#include "core/thread/IPoolable.h"

namespace s::col {

class ICollection : public base::IObject,
                    public io::IInputStreamable,
                    public virtual thread::IPoolable,
                    public IEnumerable {};

} // namespace s::col
