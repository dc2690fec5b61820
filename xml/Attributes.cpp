/*
 * An ordered list of attribute records taken from the shared AttrFactory pool. Each add copies
 * both texts into a new record, and removal hands records back to the pool. A record with an empty
 * name stands for a run of element text, which indexOf finds when asked for an empty name.
 */
#include "xml/Attributes.h"

#include "xml/AttrFactory.h"
#include "xml/Text.h"

#include <new>

namespace s::xml {

namespace {

AttrRecord* recordOf(const col::_array::ArrayP& records, int32_t i) {
    return static_cast<AttrRecord*>(records.get(static_cast<uint32_t>(i)));
}

} // namespace

Attributes::Attributes() { records_.elementDisposer = &AttrFactory::instance(); }

Attributes::~Attributes() { records_.releaseStorage(); }

base::IObject* Attributes::newInstance() { return new (std::nothrow) Attributes(); }

// i must lie in 0..count()-1; a null text reads as an empty string.
const char16_t* Attributes::nameAt(int32_t i) const {
    const char16_t* name = recordOf(records_, i)->nameText;
    return name ? name : u"";
}

int32_t Attributes::nameLengthAt(int32_t i) const { return static_cast<int32_t>(recordOf(records_, i)->nameLength); }

const char16_t* Attributes::valueAt(int32_t i) const {
    const char16_t* value = recordOf(records_, i)->valueText;
    return value ? value : u"";
}

int32_t Attributes::valueLengthAt(int32_t i) const { return static_cast<int32_t>(recordOf(records_, i)->valueLength); }

void Attributes::add(const char16_t* name, int32_t nameLength, const char16_t* value, int32_t valueLength) {
    // A null pointer forces length 0; a negative length means the text is zero-terminated and is
    // measured. Example: add(u"id", -1, u"7", -1) stores lengths 2 and 1.
    if (!name) nameLength = 0;
    if (nameLength < 0) nameLength = static_cast<int32_t>(Text::length(name));
    if (!value) valueLength = 0;
    if (valueLength < 0) valueLength = static_cast<int32_t>(Text::length(value));
    AttrFactory& factory = AttrFactory::instance();
    AttrRecord* record = factory.takeRecord();
    // Without a record the call does nothing.
    if (!record) return;
    record->nameText = AttrFactory::copyText(name, static_cast<uint32_t>(nameLength));
    record->valueText = AttrFactory::copyText(value, static_cast<uint32_t>(valueLength));
    // When either copy fails the record goes back to the pool and the attribute is not added.
    if (!record->nameText || !record->valueText) {
        factory.put(record);
        return;
    }
    record->nameLength = static_cast<uint32_t>(nameLength);
    record->valueLength = static_cast<uint32_t>(valueLength);
    records_.add(record);
}

int32_t Attributes::indexOf(const char16_t* name) const {
    // A null or empty name finds the first text run; any other name is compared without regard to
    // case and never matches a text run.
    bool empty = !name || !*name;
    for (int32_t i = 0, n = count(); i < n; ++i) {
        const AttrRecord* record = recordOf(records_, i);
        if (empty ? record->nameLength == 0 : (record->nameLength != 0 && Text::equalsNoCase(record->nameText, name)))
            return i;
    }
    return -1;
}

void Attributes::removeAt(int32_t i) {
    if (i < 0 || i >= count()) return;
    // The record is read before removal so it can be handed back to the pool afterwards.
    AttrRecord* record = recordOf(records_, i);
    records_.removeRange(static_cast<uint32_t>(i), 1);
    AttrFactory::instance().put(record);
}

// Releases the storage the same way the destructor does.
void Attributes::clear() { records_.releaseStorage(); }

} // namespace s::xml
