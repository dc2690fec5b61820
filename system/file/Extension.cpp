/*
 * Gives an extension entry its comparison rules and its path list. Every compare, equality and
 * hash works on the name text. The paths array is taken from the thread pool on first use and
 * handed back by reset.
 */
#include "system/file/Extension.h"

#include "system/file/win/PathArray.h"

namespace s::file {

Extension::~Extension() { reset(); }

void Extension::reset() {
    name.clear();
    if (paths) paths->release();
    paths = nullptr;
}

namespace {

// What an extension compares with: another extension's text, or the object itself. A given
// comparator sees the two objects as they are.
const base::IComparable* textOf(const base::IComparable* other) {
    // An object that is not an extension is passed through as it is, so a text "jpg" compares the
    // same as an extension named "jpg".
    auto* extension = dynamic_cast<const Extension*>(other);
    return extension ? &extension->name : other;
}

} // namespace

int32_t Extension::compare(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::compare(other, comparator);
    return name.compare(textOf(other));
}

int32_t Extension::compareNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::compareNoCase(other, comparator);
    return name.compareNoCase(textOf(other));
}

bool Extension::equals(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::equals(other, comparator);
    return name.equals(textOf(other));
}

bool Extension::equalsNoCase(const base::IComparable* other, base::IComparator* comparator) const {
    if (comparator) return IComparable::equalsNoCase(other, comparator);
    return name.equalsNoCase(textOf(other));
}

win::PathArray* Extension::getPaths() {
    // Created once; later calls return the same array until reset releases it.
    if (!paths) paths = thread::take<win::PathArray>();
    return paths;
}

} // namespace s::file
