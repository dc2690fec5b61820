/*
 * Holds `PathWin` objects in an `ArrayP` of `IObject` pointers whose disposer is the `PathWin`
 * pool, so removing entries or resetting gives the paths back. Every pointer goes in and comes out
 * through an `IObject` cast, matching how the array stores its elements. The sorts reorder the raw
 * pointer storage in place. `groupByExtension` builds a separate array of `Extension` groups from
 * new path objects and leaves this array untouched.
 */
#include "system/file/win/PathArray.h"

#include "system/file/Extension.h"
#include "system/file/win/PathWin.h"

#include <algorithm>

namespace s::file::win {

namespace {

PathWin* at(const col::_array::ArrayP& a, uint32_t i) {
    // Elements are stored as `IObject` pointers, so the cast goes through `IObject` before going
    // down to `PathWin`.
    return static_cast<PathWin*>(static_cast<base::IObject*>(a.get(i)));
}

// Ignoring case, then shorter first.
bool lessNoCase(const str::strbuffer::StrBuffer& a, const str::strbuffer::StrBuffer& b) {
    // Example: "abc" and "ABC" compare equal ignoring case, so length decides; equal lengths give
    // false both ways, and a stable sort keeps their order.
    int32_t c = a.compareNoCase(&b);
    if (c != 0) return c < 0;
    return a.length() < b.length();
}

} // namespace

PathArray::PathArray() { array.elementDisposer = &thread::poolOf<PathWin>(); }

void PathArray::reset() {
    array.releaseStorage();
    // The disposer is set again after the storage is released, so paths added later still go back
    // to the `PathWin` pool.
    array.elementDisposer = &thread::poolOf<PathWin>();
}

PathWin* PathArray::get(uint32_t i) const { return i < array.count() ? at(array, i) : nullptr; }

IPath* PathArray::getPath(uint32_t i) const { return get(i); }

void PathArray::add(PathWin* path) {
    // A null path is ignored rather than stored.
    if (path) array.add(static_cast<base::IObject*>(path));
}

void PathArray::insert(uint32_t index, PathWin* path) {
    if (!path) return;
    // An index past the end appends.
    if (index > array.count()) index = array.count();
    void* item = static_cast<base::IObject*>(path);
    array.insert(index, &item, 1);
}

PathWin* PathArray::addText(const char16_t* text) {
    PathWin* p = newPath(text);
    add(p);
    return p;
}

void PathArray::removeAt(uint32_t index) {
    if (index >= array.count()) return;
    PathWin* p = at(array, index);
    // The entry leaves the array before it is released, so the array never holds a released
    // pointer.
    array.removeRange(index, 1);
    p->release();
}

void PathArray::removeAtUnordered(uint32_t index) {
    const uint32_t n = array.count();
    if (index >= n) return;
    PathWin* p = at(array, index);
    // Example: removing index 1 of [a, b, c] copies c over b and drops the last slot, giving [a,
    // c]. When `index` is the last slot it is copied onto itself and then dropped.
    array.set(index, array.get(n - 1));
    array.dropLast(1);
    p->release();
}

void PathArray::removeLast() {
    if (array.count() > 0) removeAt(array.count() - 1);
}

void PathArray::sortByPath() {
    void** items = array.data();
    std::stable_sort(items, items + array.count(), [](void* x, void* y) {
        auto* a = static_cast<PathWin*>(static_cast<base::IObject*>(x));
        auto* b = static_cast<PathWin*>(static_cast<base::IObject*>(y));
        // Each comparison takes two new pooled buffers for the full texts and releases them, so a
        // sort does this once per comparison.
        str::strbuffer::StrBuffer* ta = a->getFullPathInto(nullptr);
        str::strbuffer::StrBuffer* tb = b->getFullPathInto(nullptr);
        bool less = lessNoCase(*ta, *tb);
        ta->release();
        tb->release();
        return less;
    });
}

void PathArray::sortByExtension() {
    void** items = array.data();
    std::stable_sort(items, items + array.count(), [](void* x, void* y) {
        auto* a = static_cast<PathWin*>(static_cast<base::IObject*>(x));
        auto* b = static_cast<PathWin*>(static_cast<base::IObject*>(y));
        // The extensions include their dot, so ".txt" and ".TXT" tie and keep their order.
        str::strbuffer::StrBuffer* ea = a->getExtensionInto(nullptr);
        str::strbuffer::StrBuffer* eb = b->getExtensionInto(nullptr);
        bool less = lessNoCase(*ea, *eb);
        ea->release();
        eb->release();
        return less;
    });
}

col::_array::ArrayP* PathArray::groupByExtension() const {
    auto* groups = thread::take<col::_array::ArrayP>();
    if (!groups) return nullptr;
    // The groups array owns its `Extension` groups, and the caller releases the whole result.
    groups->elementDisposer = &thread::poolOf<Extension>();
    for (uint32_t i = 0; i < array.count(); ++i) {
        PathWin* p = at(array, i);
        Extension* group = nullptr;
        // A linear search over the groups; `extensionEquals` ignores ASCII case, so ".JPG" joins
        // the group named by whichever spelling came first.
        for (uint32_t g = 0; g < groups->count() && !group; ++g) {
            auto* e = static_cast<Extension*>(static_cast<base::IObject*>(groups->get(g)));
            if (p->extensionEquals(e->name.cStr())) group = e;
        }
        if (!group) {
            group = thread::take<Extension>();
            group->name.assign(p->getExtensionText());
            groups->add(static_cast<base::IObject*>(group));
        }
        // Each group gets a new path object made from the full text, not the pointer held here.
        group->getPaths()->add(newPath(p->getFullPath()));
    }
    void** items = groups->data();
    // The groups are sorted by name only after all paths are placed, so group order does not
    // depend on the order of the paths.
    std::stable_sort(items, items + groups->count(), [](void* x, void* y) {
        auto* a = static_cast<Extension*>(static_cast<base::IObject*>(x));
        auto* b = static_cast<Extension*>(static_cast<base::IObject*>(y));
        return lessNoCase(a->name, b->name);
    });
    return groups;
}

int32_t PathArray::find(const PathWin* path) const {
    if (!path) return -1;
    for (uint32_t i = 0; i < array.count(); ++i)
        if (at(array, i)->equals(path)) return static_cast<int32_t>(i);
    return -1;
}

int32_t PathArray::findText(const char16_t* text) const {
    // A temporary path lets `find` compare by full-path text, case-sensitively, through `equals`.
    PathWin* p = newPath(text);
    int32_t i = find(p);
    // `newPath` can return null, and `find` already answers -1 for that.
    if (p) p->release();
    return i;
}

} // namespace s::file::win
