#pragma once
// An owning array of path objects: they go back to their pool with the array.
#include "core/col/_array/ArrayP.h"
#include "core/thread/Pool.h"
#include "system/file/IPathArray.h"

#include <cstdint>

namespace s::file {
class Extension;
}

namespace s::file::win {

class PathWin;

class PathArray final : public IPathArray {
    S_POOLED_OBJECT(PathArray, u"s_file_win_PathArray")

public:
    PathArray();
    ~PathArray() override = default;
    PathArray(const PathArray&) = delete;
    PathArray& operator=(const PathArray&) = delete;

    // Gives every path back to its pool.
    void reset() override;

    uint32_t count() const override { return array.count(); }
    PathWin* get(uint32_t i) const;
    IPath* getPath(uint32_t i) const override;
    // Takes ownership of `path`.
    void add(PathWin* path);
    void insert(uint32_t index, PathWin* path);
    // Appends a new path object for `text`.
    PathWin* addText(const char16_t* text);
    // Removes (and releases) the path at `index`, keeping the order of the others.
    void removeAt(uint32_t index);
    // Removes the path at `index` by moving the last one into its place (no others move).
    void removeAtUnordered(uint32_t index);
    void removeLast();
    // Stable sorts, ignoring case; ties by length.
    void sortByPath();
    void sortByExtension();
    // Extension groups, sorted by extension, each holding the paths that have it (copies of
    // this array's paths). A pooled array that owns the groups.
    col::_array::ArrayP* groupByExtension() const;
    // The index of a path equal to `path` (by full-path text), or -1.
    int32_t find(const PathWin* path) const;
    int32_t findText(const char16_t* text) const;

    col::_array::ArrayP array;
};

} // namespace s::file::win
