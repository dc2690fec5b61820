/*
 * Keeps a table of display names for code-page numbers and builds from it the list of CodePage
 * descriptors for the code pages the platform converts. build turns platform numbers into pooled
 * descriptors, skips numbers without a name, adds UTF-16 and UTF-16BE when missing, looks up
 * UTF-8, and sorts the list by name without regard to case. theList builds that list once under a
 * lock and keeps it for codePageList and the UTF accessors. buildCodePageList returns a separate
 * list made from the numbers it is given.
 */
#include "core/system/codepage/CodePage.h"

#include "core/col/_array/ArrayP.h"
#include "core/col/_array/functions.h"
#include "core/thread/ObjLocker.h"
#include "platform/text/Text.h"

#include <string_view>
#include <vector>

namespace s::system::codepage {

namespace {

struct NamedCodePage {
    int32_t number;
    const char16_t* name;
};

// A table searched linearly from number to display name; codePageName returns the first matching
// entry.
constexpr NamedCodePage kNames[] = {
    {850, u"Western (IBM-850)"},
    {852, u"Central European (IBM-852)"},
    {855, u"Cyrillic (IBM-855)"},
    {857, u"Turkish (IBM-857)"},
    {866, u"Russian (CP-866)"},
    {874, u"Thai (Windows-874)"},
    {932, u"Japanese (Shift_JIS)"},
    {936, u"Chinese Simplified (GBK)"},
    {949, u"Korean (UHC)"},
    {950, u"Chinese Traditional (Big5)"},
    {1200, u"UTF-16"},
    {1201, u"UTF-16BE"},
    {1250, u"Central European (Windows-1250)"},
    {1251, u"Cyrillic (Windows-1251)"},
    {1252, u"Western (Windows-1252)"},
    {1253, u"Greek (Windows-1253)"},
    {1254, u"Turkish (Windows-1254)"},
    {1255, u"Hebrew (Windows-1255)"},
    {1256, u"Arabic (Windows-1256)"},
    {1257, u"Baltic (Windows-1257)"},
    {1258, u"Vetnamese (Windows-1258)"},
    {1361, u"Korean (JOHAB)"},
    {20000, u"Chinese Traditional (CNS)"},
    {20127, u"English (ASCII)"},
    {20866, u"Russian (KOI8)"},
    {20932, u"Japanese (EUC-JP)"},
    {20936, u"Chinese Simplified (GB2312)"},
    {21866, u"Ukrainian (KOI8-U)"},
    {28591, u"Western (ISO 8859-1)"},
    {28592, u"Central European (ISO 8859-2)"},
    {28594, u"Baltic (ISO 8859-4)"},
    {28595, u"Cyrillic (ISO 8859-5)"},
    {28597, u"Greek (ISO 8859-7)"},
    {28599, u"Turkish (ISO 8859-9)"},
    {28605, u"Western (ISO 8859-15)"},
    {50220, u"Japanese (ISO-2022-JP)"},
    {50225, u"Korean (ISO-2022-KR)"},
    {50227, u"Chinese Simplified (ISO-2022-CN)"},
    {50229, u"Chinese Traditional (Big5-HKSCS)"},
    {51949, u"Korean (EUC-KR)"},
    {52936, u"Chinese Simplified (HZ)"},
    {54936, u"Chinese Simplified (GB18030)"},
    {65001, u"UTF-8"},
};

struct CodePageList {
    col::_array::ArrayP* list = nullptr;
    CodePage* utf8 = nullptr;
    CodePage* utf16 = nullptr;
    CodePage* utf16be = nullptr;
};

// Elements are cast back to CodePage through IObject, the type they were added as.
CodePage* at(col::_array::ArrayP* list, uint32_t i) {
    return static_cast<CodePage*>(static_cast<base::IObject*>(list->get(i)));
}

int32_t compareNames(void* a, void* b, void*) {
    auto* x = static_cast<CodePage*>(static_cast<base::IObject*>(a));
    auto* y = static_cast<CodePage*>(static_cast<base::IObject*>(b));
    return x->name.compareNoCase(&y->name, nullptr);
}

// The first entry with `number`; when there is none, a new one with `name` is added.
CodePage* findOrAdd(col::_array::ArrayP* list, int32_t number, const char16_t* name, bool add) {
    for (uint32_t i = 0; i < list->count(); ++i)
        if (at(list, i)->number == number) return at(list, i);
    // With add false a missing number gives null, which is how utf8 can stay null.
    if (!add) return nullptr;
    CodePage* page = newCodePage(number, name);
    list->add(static_cast<base::IObject*>(page));
    return page;
}

CodePageList build(const int32_t* numbers, uint32_t count) {
    CodePageList result;
    result.list = thread::take<col::_array::ArrayP>();
    // The list holds its descriptors with the CodePage pool as its element disposer.
    result.list->elementDisposer = &thread::poolOf<CodePage>();
    // 1. Every number the platform converts that has a display name, except Mac pages.
    for (uint32_t k = 0; k < count; ++k) {
        int32_t number = numbers[k];
        const char16_t* name = codePageName(number);
        if (!name || std::u16string_view(name).find(u"MAC") != std::u16string_view::npos) continue;
        result.list->add(static_cast<base::IObject*>(newCodePage(number, name)));
    }
    // 2. The Unicode entries; UTF-16 in both byte orders is ours to convert in any case.
    result.utf8 = findOrAdd(result.list, plat::text::kCodePageUtf8, nullptr, false);
    // Both UTF-16 entries are given a name here, so they are present even when the platform lists
    // neither.
    result.utf16 = findOrAdd(result.list, plat::text::kCodePageUtf16, u"UTF-16", true);
    result.utf16be = findOrAdd(result.list, plat::text::kCodePageUtf16Be, u"UTF-16BE", true);
    // 3. By name, without regard to case.
    col::_array::sortAscending(result.list, compareNames, nullptr);
    return result;
}

// Built once; the list and its descriptors live until the process ends.
const CodePageList& theList() {
    // The locker is made with new and never destroyed, so it stays usable until the process ends.
    static thread::ObjLocker& locker = *new thread::ObjLocker();
    static CodePageList* list = nullptr;
    // The lock is held across both the check and the build, so concurrent first calls build only
    // one list.
    thread::ObjLocker::Scope hold(locker);
    if (!list) {
        std::vector<int32_t> numbers = plat::text::supportedCodePages();
        list = new CodePageList(build(numbers.data(), static_cast<uint32_t>(numbers.size())));
    }
    return *list;
}

} // namespace

// Restores the empty state: number 0 and the name's storage released.
void CodePage::reset() {
    number = 0;
    name.releaseStorage();
}

CodePage* newCodePage(int32_t number, const char16_t* name) {
    CodePage* page = thread::take<CodePage>();
    page->number = number;
    page->name.assign(name);
    return page;
}

const char16_t* codePageName(int32_t number) {
    for (const auto& entry : kNames)
        if (entry.number == number) return entry.name;
    return nullptr;
}

col::_array::ArrayP* buildCodePageList(const int32_t* numbers, uint32_t count) {
    // Only the list is kept. The UTF pointers found by build are dropped, but their descriptors
    // stay in the list.
    return build(numbers, count).list;
}

col::_array::ArrayP* codePageList() {
    return theList().list;
}

CodePage* utf8CodePage() {
    return theList().utf8;
}

CodePage* utf16CodePage() {
    return theList().utf16;
}

CodePage* utf16beCodePage() {
    return theList().utf16be;
}

} // namespace s::system::codepage
