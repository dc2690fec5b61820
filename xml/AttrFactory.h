#pragma once
#include "core/thread/Factory.h"

#include <cstdint>

namespace s::xml {

// One attribute of an element (or, with an empty name, a run of element text). Both texts
// are separately allocated, zero-terminated copies owned by the record; make them with
// AttrFactory::copyText so that the factory can free them.
struct AttrRecord {
    uint32_t nameLength;
    char16_t* nameText;
    uint32_t valueLength;
    char16_t* valueText;
};

// The process-wide pool of attribute records.
class AttrFactory : public thread::Factory {
public:
    AttrFactory() = default;
    ~AttrFactory() override;

    static AttrFactory& instance();

    // A zero-terminated copy of `length` units of `text` (null text: an empty one), which
    // the factory frees when the record is reset or destroyed. Null when out of memory.
    static char16_t* copyText(const char16_t* text, uint32_t length);
    static void freeText(char16_t* text);

    AttrRecord* takeRecord() { return static_cast<AttrRecord*>(get()); }

    const char16_t* getClassName() const override { return u"s_xml_AttrFactory"; }
    // Factories are not pooled: a new, empty factory.
    base::IObject* newInstance() override;

    int32_t sizeOf(void* item) override;
    // A zero-filled record.
    void* generate() override;
    // Frees the two texts and zero-fills the record.
    void resetItem(void* item) override;
    // Frees the two texts and the record, and nulls the slot.
    void destroyItem(void** slot) override;
};

} // namespace s::xml
