#include "app/text/EnglishTexts.h"

#include <algorithm>
#include <iterator>

namespace s::app::text {

namespace {

struct Entry {
    int32_t id;
    const char16_t* text;
};

// Sorted by id. Labels that precede a value end in one space.
constexpr Entry kEntries[] = {
    {1009000, u"Copy"},
    {1100001, u"Summary"},
    {1100002, u"Detailed"},
    {1200000, u"File Name: "},
    {1201000, u"File Size: "},
    {1201001, u"File Size (Bytes): "},
    {1201050, u"Auto"},
    {1201100, u"Comma"},
    {1201900, u"Format"},
    {1201901, u"Format (Short Name): "},
    {1201902, u"Format (Long Name): "},
    {1202001, u"Format: "},
    {1202002, u"Codec: "},
    {1202004, u"Pixel Format: "},
    {1202010, u"Short"},
    {1202020, u"Long"},
    {1202030, u"All"},
    {1202100, u"Duration: "},
    {1202101, u"Duration (Microseconds): "},
    {1203000, u"Bit Rate: "},
    {1203001, u"Bit Rate (bits/sec): "},
    {1203010, u"bps"},
    {1203020, u"kbps"},
    {1203100, u"Number of Streams: "},
    {1203200, u"Metadata: "},
    {1203500, u"Frame Rate: "},
    {1203510, u"fps"},
    {1204000, u"Picture Size: "},
    {1204010, u"PAR"},
    {1204011, u"Pixel Aspect Ratio: "},
    {1204020, u"DAR"},
    {1204021, u"Display Aspect Ratio: "},
    {1205000, u"Channels: "},
    {1205001, u"Monaural"},
    {1205002, u"Stereo"},
    {1205006, u"5.1 ch"},
    {1205100, u"Sample Rate: "},
    {1205101, u"Sample Rate (Hz): "},
    {1205110, u"Hz"},
    {1205200, u"Sample Data Format: "},
    {1205201, u"8 bits (Integer)"},
    {1205202, u"16 bits (Integer)"},
    {1205203, u"32 bits (Integer)"},
    {1205204, u"32 bits (Float)"},
    {1205205, u"64 bits (Float)"},
    {2000000, u"File Name and Size"},
    {2001000, u"Container"},
    {2001100, u"Metadata"},
    {2002000, u"Video"},
    {2002500, u"Audio"},
    {2002510, u"Data"},
    {2002520, u"Sub Title"},
    {2002530, u"Attachment"},
    {2002540, u"Unkown"},
    {2002550, u"N/A"},
    {2003000, u"Summary"},
    {2005000, u"Stream"},
    {2005100, u"Type: "},
    {2005210, u"Codec (Short Name): "},
    {2005220, u"Codec (Long Name): "},
    {2005230, u"Codec Tag: "},
    {2005240, u"Codec Tag (String): "},
    {2005250, u"Codec Time Base: "},
    {2005260, u"Time Base: "},
    {2005270, u"Real Base Frame Rate: "},
    {2005280, u"Average Frame Rate: "},
    {2005290, u"Number of Frames: "},
    {2005300, u"Width: "},
    {2005310, u"Height: "},
    {2005320, u"Has B Frames: "},
    {2005330, u"Yes"},
    {2005340, u"No"},
};

static_assert(std::is_sorted(std::begin(kEntries), std::end(kEntries),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }),
              "the English table must stay sorted by id");

} // namespace

const char16_t* EnglishTexts::textOf(int32_t id) {
    auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                               [](const Entry& e, int32_t wanted) { return e.id < wanted; });
    if (it == std::end(kEntries) || it->id != id) return u"";
    return it->text;
}

int32_t EnglishTexts::count() { return static_cast<int32_t>(std::size(kEntries)); }

int32_t EnglishTexts::idAt(int32_t index) { return (index >= 0 && index < count()) ? kEntries[index].id : 0; }

EnglishTexts& EnglishTexts::instance() {
    static EnglishTexts texts;
    return texts;
}

} // namespace s::app::text
