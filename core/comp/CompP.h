#pragma once
#include "core/base/IComparator.h"
#include "core/base/IObject.h"

#include <cstdint>

namespace s::comp {

// Orders pointer values as unsigned numbers; compare() gets the addresses of two elements.
class CompP : public base::IObject, public base::IComparator {
public:
    // The shared instance, made on first use.
    static CompP* instance();

    using Value = uintptr_t;

    int32_t compare(const void* a, const void* b) override;
    int32_t compareNoCase(const void* a, const void* b) override { return compare(a, b); }
    using base::IObject::compare;
    using base::IObject::compareNoCase;

    const char16_t* getClassName() const override { return u"s_comp_CompP"; }
    // Comparators are not pooled.
    base::IObject* newInstance() override;
};

} // namespace s::comp
