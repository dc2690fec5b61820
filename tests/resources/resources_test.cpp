/*
 * Checks the embedded resource table. Each type and id lookup must return exactly the bytes of its
 * source file under KN_RESOURCES_DIR, followed by a zero. The pictures must have JPEG markers and
 * the icons PNG headers giving their pixel size. The language pack must contain no zero byte. Type
 * names match regardless of letter case, unknown lookups give null with a zero size, and listing
 * by index agrees with lookup.
 */
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using s::res::Resources;

namespace {

std::string readSource(const std::string& relative) {
    // Binary mode keeps line endings as stored. A missing file reads as an empty string, which the
    // caller asserts against.
    std::ifstream in(std::string(KN_RESOURCES_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t bigEndian32(const unsigned char* p) {
    // Combines four bytes most significant first, so 00 00 00 40 gives 64, the order PNG uses for
    // width and height.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct Case {
    const char16_t* type;
    int id;
    const char* file;
};

// Because the count test compares against the size of this table, it must list every embedded
// resource.
const Case kCases[] = {
    {u"IDR_XML", 130, "lang/langpack.xml"}, {u"IDR_JPG", 131, "images/banner.jpg"},
    {u"IDR_JPG", 132, "images/drop.jpg"},   {u"ICON16", 128, "images/icon16.png"},
    {u"ICON32", 128, "images/icon32.png"},  {u"ICON64", 128, "images/icon64.png"},
};

} // namespace

TEST(Resources, EveryResourceHoldsExactlyTheBytesOfItsSourceFile) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        size_t size = 0;
        const unsigned char* data = Resources::find(c.type, c.id, &size);
        ASSERT_NE(data, nullptr);
        std::string source = readSource(c.file);
        ASSERT_FALSE(source.empty());
        ASSERT_EQ(size, source.size());
        EXPECT_EQ(std::memcmp(data, source.data(), size), 0);
        EXPECT_EQ(data[size], 0) << "the data is followed by a terminating zero";
    }
    EXPECT_EQ(Resources::count(), std::size(kCases));
}

TEST(Resources, PicturesAreJpegAndIconsArePngOfTheirSize) {
    for (int id : {131, 132}) {
        size_t size = 0;
        const unsigned char* jpg = Resources::find(u"IDR_JPG", id, &size);
        ASSERT_NE(jpg, nullptr);
        ASSERT_GT(size, 4u);
        // A JPEG starts with the bytes FF D8 and ends with FF D9.
        EXPECT_TRUE(jpg[0] == 0xFF && jpg[1] == 0xD8) << id;
        EXPECT_TRUE(jpg[size - 2] == 0xFF && jpg[size - 1] == 0xD9) << id;
    }
    const struct {
        const char16_t* type;
        uint32_t pixels;
    } icons[] = {{u"ICON16", 16}, {u"ICON32", 32}, {u"ICON64", 64}};
    for (const auto& icon : icons) {
        size_t size = 0;
        const unsigned char* png = Resources::find(icon.type, 128, &size);
        ASSERT_NE(png, nullptr);
        ASSERT_GT(size, 24u);
        // After the 8-byte signature comes the IHDR chunk: a 4-byte length, the type at offset 12,
        // then the width at 16 and the height at 20. That layout is why more than 24 bytes are
        // required.
        EXPECT_EQ(std::memcmp(png, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ(std::memcmp(png + 12, "IHDR", 4), 0);
        EXPECT_EQ(bigEndian32(png + 16), icon.pixels);
        EXPECT_EQ(bigEndian32(png + 20), icon.pixels);
    }
}

TEST(Resources, LanguagePackIsUtf8XmlWithoutByteOrderMark) {
    size_t size = 0;
    const unsigned char* xml = Resources::find(u"IDR_XML", 130, &size);
    ASSERT_NE(xml, nullptr);
    ASSERT_GT(size, 3u);
    EXPECT_EQ(xml[0], '<');
    // strlen stops at the first zero, so it equals size only when the terminator is the first zero
    // byte.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(xml)), size) << "no zero byte inside the text";
}

TEST(Resources, TypeIsMatchedIgnoringLetterCase) {
    size_t upper = 0, lower = 0;
    const unsigned char* a = Resources::find(u"IDR_JPG", 131, &upper);
    const unsigned char* b = Resources::find(u"idr_jpg", 131, &lower);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(upper, lower);
}

TEST(Resources, UnknownResourcesGiveNullAndZeroSize) {
    const struct {
        const char16_t* type;
        int id;
    } missing[] = {{u"IDR_XML", 131}, {u"IDR_GIF", 131}, {u"IDR_JP", 131}, {u"IDR_JPGX", 131},
                   {u"", 130},        {nullptr, 130},    {u"ICON", 128}};
    for (const auto& m : missing) {
        // The size starts nonzero to show that find writes 0 on a miss. The table covers a wrong
        // id, unknown types, a prefix and an extension of a real type, an empty type and a null
        // type.
        size_t size = 123;
        EXPECT_EQ(Resources::find(m.type, m.id, &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
    EXPECT_NE(Resources::find(u"IDR_XML", 130, nullptr), nullptr) << "the size pointer is optional";
}

TEST(Resources, ListingVisitsEveryResourceOnce) {
    for (size_t i = 0; i < Resources::count(); ++i) {
        const s::res::Resource* r = Resources::at(i);
        ASSERT_NE(r, nullptr);
        size_t size = 0;
        EXPECT_EQ(Resources::find(r->type, r->id, &size), r->data);
        EXPECT_EQ(size, r->size);
    }
    // An index equal to the count is past the end and gives null.
    EXPECT_EQ(Resources::at(Resources::count()), nullptr);
}
