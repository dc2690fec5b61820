#include "system/file/Extension.h"

#include "system/file/win/PathArray.h"

namespace s::file {

Extension::~Extension() { reset(); }

void Extension::reset() {
    name.clear();
    if (paths) paths->release();
    paths = nullptr;
}

win::PathArray* Extension::getPaths() {
    if (!paths) paths = thread::take<win::PathArray>();
    return paths;
}

} // namespace s::file
