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

    // Extensions compare as the text they hold, with another extension or with a text:
    // compare, equals and hash by the text as it is, the NoCase forms ignoring case.
    int32_t compare(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    int32_t compareNoCase(const base::IComparable* other,
                          base::IComparator* comparator = nullptr) const override;
    bool equals(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    bool equalsNoCase(const base::IComparable* other, base::IComparator* comparator = nullptr) const override;
    uint32_t hash() const override { return name.hash(); }
    uint32_t hashNoCase() const override { return name.hashNoCase(); }

    // The paths with this extension, created on first use.
    win::PathArray* getPaths();
    bool hasPaths() const { return paths != nullptr; }

    str::strbuffer::StrBuffer name;
    win::PathArray* paths = nullptr;
};

} // namespace s::file
