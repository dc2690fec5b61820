#pragma once
// Code-page descriptors and the process-wide list of the code pages the platform converts.
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::col::_array {
class ArrayP;
}

namespace s::system::codepage {

class CodePage final : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(CodePage, u"s_system_codepage_CodePage")

  public:
    CodePage() = default;
    void reset() override;

    // The platform's code-page number (65001 UTF-8, 1252 Western, ...).
    int32_t number = 0;
    // The display name ("Western (Windows-1252)").
    str::strbuffer::StrBuffer name;
};

// A descriptor from the pool with both fields set; the caller releases it.
CodePage* newCodePage(int32_t number, const char16_t* name);

// The display name of a code-page number; null when the number has none.
const char16_t* codePageName(int32_t number);

// The code pages the platform converts that have a display name, sorted by name without
// regard to case. Built once on first use and kept until the process ends; do not release.
// Elements are CodePage pointers.
col::_array::ArrayP* codePageList();

// A list built as codePageList() is, from the given platform code-page numbers instead of
// the platform's own enumeration. The caller releases it; it owns its descriptors.
col::_array::ArrayP* buildCodePageList(const int32_t* numbers, uint32_t count);

// Entries of the list. UTF-16 and UTF-16BE are always there; UTF-8 is null only when the
// platform cannot convert it.
CodePage* utf8CodePage();
CodePage* utf16CodePage();
CodePage* utf16beCodePage();

} // namespace s::system::codepage
