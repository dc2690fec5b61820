#pragma once
// A group of paths that share one extension.
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

namespace s::file {

namespace win {
class PathArray;
}

class Extension final : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(Extension, u"s_file_Extension")

public:
    Extension() = default;
    ~Extension() override;
    Extension(const Extension&) = delete;
    Extension& operator=(const Extension&) = delete;

    void reset() override;
    // The paths with this extension, created on first use.
    win::PathArray* getPaths();
    bool hasPaths() const { return paths != nullptr; }

    str::strbuffer::StrBuffer name;
    win::PathArray* paths = nullptr;
};

} // namespace s::file
