/*
 * Supplies and recycles attribute records for the shared pool. Records are zero-filled when
 * created and again when reset, and both texts of a record are heap copies that reset and destroy
 * free.
 */
#include "xml/AttrFactory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace s::xml {

AttrFactory::~AttrFactory() { destroyIdleItems(); }

AttrFactory& AttrFactory::instance() {
    // Never destroyed: attribute lists held by other statics give their records back
    // from their own destructors at exit.
    static AttrFactory& shared = *new AttrFactory();
    return shared;
}

char16_t* AttrFactory::copyText(const char16_t* text, uint32_t length) {
    // The size is computed in size_t so the largest uint32_t length plus the terminator does not
    // wrap to zero.
    auto* copy = static_cast<char16_t*>(std::malloc((size_t{length} + 1) * sizeof(char16_t)));
    if (!copy) return nullptr;
    // Null text or zero length yields just the terminator.
    if (text && length) std::memcpy(copy, text, size_t{length} * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

void AttrFactory::freeText(char16_t* text) { std::free(text); }

base::IObject* AttrFactory::newInstance() { return new (std::nothrow) AttrFactory(); }

int32_t AttrFactory::sizeOf(void*) { return static_cast<int32_t>(sizeof(AttrRecord)); }

void* AttrFactory::generate() { return std::calloc(1, sizeof(AttrRecord)); }

void AttrFactory::resetItem(void* item) {
    if (!item) return;
    auto* record = static_cast<AttrRecord*>(item);
    freeText(record->nameText);
    freeText(record->valueText);
    // Zero-filled so a reused record starts with null texts and zero lengths, like one from
    // generate.
    std::memset(record, 0, sizeof *record);
}

void AttrFactory::destroyItem(void** slot) {
    if (!slot || !*slot) return;
    auto* record = static_cast<AttrRecord*>(*slot);
    freeText(record->nameText);
    freeText(record->valueText);
    std::free(record);
    *slot = nullptr;
}

} // namespace s::xml
