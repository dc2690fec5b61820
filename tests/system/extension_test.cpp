#include "core/base/Held.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "system/file/Extension.h"

#include <gtest/gtest.h>

#include <string>

using s::file::Extension;
using s::str::strbuffer::StrBuffer;

namespace {

Extension* extension(const char16_t* text) {
    auto* e = s::thread::take<Extension>();
    e->name.assign(text);
    return e;
}

} // namespace

// Extensions compare as the texts they hold: the plain forms by the text as it is, the NoCase
// forms ignoring case; a text held elsewhere compares the same way.
TEST(Extension, ComparesAsTheTextItHolds) {
    struct Case {
        const char16_t *a, *b;
        int32_t order;  // sign of compare
        bool equalNoCase;
    } cases[] = {
        {u".mp4", u".mp4", 0, true},
        {u".mp4", u".MP4", 1, true},  // 'm' (0x6D) after 'M' (0x4D)
        {u".avi", u".mkv", -1, false},
        {u".mkv", u".mk", 1, false},
        {u"", u"", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a)) + " / " +
                     std::string(c.b, c.b + std::char_traits<char16_t>::length(c.b)));
        s::base::Held<Extension> a(extension(c.a)), b(extension(c.b));
        s::base::Held<StrBuffer> text(s::str::strbuffer::newStr(c.b));
        for (const s::base::IComparable* other : {static_cast<const s::base::IComparable*>(b.get()),
                                                  static_cast<const s::base::IComparable*>(text.get())}) {
            EXPECT_EQ(a->compare(other) > 0, c.order > 0);
            EXPECT_EQ(a->compare(other) < 0, c.order < 0);
            EXPECT_EQ(a->equals(other), c.order == 0);
            EXPECT_EQ(a->equalsNoCase(other), c.equalNoCase);
            EXPECT_EQ(a->compareNoCase(other) == 0, c.equalNoCase);
        }
        EXPECT_EQ(a->hash() == b->hash(), c.order == 0);
        s::base::Held<StrBuffer> same(s::str::strbuffer::newStr(c.a));
        EXPECT_EQ(a->hash(), same->hash());
        EXPECT_EQ(a->hashNoCase(), same->hashNoCase());
        if (c.equalNoCase) {
            EXPECT_EQ(a->hashNoCase(), b->hashNoCase());
        }
    }
}
