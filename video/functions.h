#pragma once
// Free functions on the owned fields of the probe records (Kinoptic, StreamInfo): texts and
// lists taken from their pools at construction, emptied by reset() and deleted outright at
// destruction.
#include "core/base/IObject.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

#include <initializer_list>

namespace s::video {

// Takes each field's object from its class's pool.
template <class... T>
void takeFields(T*&... fields) {
    ((fields = s::thread::take<T>()), ...);
}

// Deletes each object instead of handing it back (its pool may be going away at exit) and
// clears the field.
template <class... T>
void deleteOutright(T*&... fields) {
    ((delete static_cast<s::base::IObject*>(fields), fields = nullptr), ...);
}

// Empties each text; null ones are passed over.
inline void clearTexts(std::initializer_list<s::str::strbuffer::StrBuffer*> texts) {
    for (s::str::strbuffer::StrBuffer* text : texts)
        if (text) text->clear();
}

// Empties each list that holds anything; null ones are passed over.
inline void emptyLists(std::initializer_list<s::str::strarray::StrArray*> lists) {
    for (s::str::strarray::StrArray* list : lists)
        if (list && list->count() > 0) list->reset();
}

} // namespace s::video
