/*
 * Checks that the attribute record pool gives back a record it was handed, with its lengths and
 * text pointers cleared. It also checks that destroyItem frees a record's copied texts together
 * with the record and sets the caller's slot to null.
 */
#include "xml/AttrFactory.h"

#include <gtest/gtest.h>

#include <string>

TEST(AttrFactory, RecordsComeBackZeroedAndTextsAreFreed) {
    s::xml::AttrFactory factory;
    auto* r = factory.takeRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nameText, nullptr);
    r->nameText = s::xml::AttrFactory::copyText(u"id", 2);
    r->nameLength = 2;
    r->valueText = s::xml::AttrFactory::copyText(u"7", 1);
    r->valueLength = 1;
    EXPECT_EQ(std::u16string(r->nameText), u"id");
    factory.put(r);
    auto* again = factory.takeRecord();
    // The pool reuses the record just put back, so the same pointer returns.
    EXPECT_EQ(again, r);
    EXPECT_EQ(again->nameLength, 0u);
    EXPECT_EQ(again->nameText, nullptr);
    EXPECT_EQ(again->valueText, nullptr);
    again->valueText = s::xml::AttrFactory::copyText(u"x", 1);
    void* slot = again;
    factory.destroyItem(&slot);  // frees the text and the record (checked by the sanitizers)
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(std::u16string(factory.getClassName()), u"s_xml_AttrFactory");
}
