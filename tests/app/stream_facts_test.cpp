// The further facts in the Detailed text: where they go, what is left out, and the HDR
// summary made from them.
#include "TestSupport.h"
#include "app/text/EnglishTexts.h"
#include "app/text/InformationText.h"
#include "app/text/StreamFacts.h"

#include <gtest/gtest.h>

#include <string>

using namespace kn_test;
using namespace s::app::text;

namespace {

// Composes the Detailed text for the record and returns it as UTF-8. It releases both the text and
// the record, so a caller must not use the record after this call.
std::string detailedOf(Kinoptic* record) {
    InformationText* text = s::thread::take<InformationText>();
    text->composeDetailed(*record, EnglishTexts::instance());
    // The text is copied out before release is called on it, so nothing is read from the
    // InformationText afterwards.
    std::string d = utf8(text->detailed);
    text->release();
    record->release();
    return d;
}

// The holiday record as a probe that reads the further facts fills it.
Kinoptic* holidayWithFacts() {
    // Starts from the plain holiday record and sets a nonzero probe score. The second test shows
    // that with a score of 0 the text equals the plain record's, so the facts added below only
    // appear while the score is set.
    Kinoptic* r = holidayRecord();
    r->probeScore = 100;
    // The expected text reads these chapters with a 1/1000 time base: 5000 and 60500 become
    // 5.000000 and 60.500000 seconds. The second chapter's empty title leaves its line without a
    // colon.
    r->chapters.push_back({0, 0, 5000, 1, 1000, u"Intro"});
    r->chapters.push_back({1, 5000, 60500, 1, 1000, u""});
    // Program 1 lists streams 0 and 1, expected as "Program 1, Streams: 0, 1".
    r->programs.push_back({1, 1, {0, 1}});
    // Expected under [Attachments] as the name, the MIME type in brackets and "12345 bytes".
    r->attachments.push_back({2, u"font.ttf", u"application/x-truetype-font", 12345});
    StreamInfo* v = r->streamAt(0);
    // hasLevel gates the Level line. The video prints "Level: 41", while the audio, with hasLevel
    // false, has no Level line between Profile and Channel Layout.
    v->hasLevel = true;
    v->level = 41;
    v->bitDepth = 8;
    setText(v->chromaSubsampling, "4:2:0");
    setText(v->colorRange, "tv");
    setText(v->colorPrimaries, "bt709");
    setText(v->fieldOrder, "progressive");
    v->refs = 4;
    // The captions flag is set with no captions, which gives "Closed Captions: No" rather than no
    // line.
    v->hasCaptionsInfo = true;
    v->dispositions->add(s::thread::take<StrBuffer>()->appendAscii("default"));
    setText(v->handler, "VideoHandler");
    // hasRotation gates the value, which appears as "Rotation: -90" as the last line of the video
    // block.
    v->hasRotation = true;
    v->rotation = -90;
    StreamInfo* a = r->streamAt(1);
    a->hasLevel = false;
    // A zero bit count is unknown, so no line for it is expected in the audio block.
    a->bitsPerSample = 0;
    setText(a->channelLayout, "stereo");
    setText(a->language, "eng");
    return r;
}

} // namespace

TEST(StreamFacts, FollowEachBlockAndLeaveItsLinesAsTheyWere) {
    Kinoptic* r = holidayWithFacts();
    StreamInfo* a = r->streamAt(1);
    // The audio stream's own metadata, which is expected after its facts under a [Metadata]
    // heading.
    addMeta(a->metadataKeys, a->metadataValues, "language", "eng");
    // Each find below looks for a whole run of lines, so the order of the lines is checked as well
    // as their presence.
    const std::string d = detailedOf(r);
    // The container's lines, then its facts; its metadata, then the lists.
    EXPECT_NE(d.find("Number of Streams: 2\n"
                     "Start Time: 0.000000\n"
                     "Probe Score: 100\n"
                     "\n[Metadata]\ntitle: Holiday\n"
                     "\n[Chapters]\n"
                     "0.000000 - 5.000000: Intro\n"
                     "5.000000 - 60.500000\n"
                     "\n[Programs]\n"
                     "Program 1, Streams: 0, 1\n"
                     "\n[Attachments]\n"
                     "font.ttf (application/x-truetype-font), 12345 bytes\n"
                     "\n[Stream #0]\n"),
              std::string::npos)
        << d;
    // The video block's own lines, then its facts; nothing unknown is written.
    EXPECT_NE(d.find("Pixel Format: yuv420p\n"
                     "Has B Frames: Yes\n"
                     "Profile: High\n"
                     "Level: 41\n"
                     "Bit Depth: 8\n"
                     "Chroma Subsampling: 4:2:0\n"
                     "Colour Range: tv\n"
                     "Colour Primaries: bt709\n"
                     "Field Order: progressive\n"
                     "Reference Frames: 4\n"
                     "Closed Captions: No\n"
                     "Disposition: default\n"
                     "Handler: VideoHandler\n"
                     "Rotation: -90\n"
                     "\n[Stream #1]\n"),
              std::string::npos)
        << d;
    // The audio block: its facts before its metadata.
    EXPECT_NE(d.find("Sample Data Format: 32 bits (Float)\n"
                     "Profile: LC\n"
                     "Channel Layout: stereo\n"
                     "Language: eng\n"
                     "\n[Metadata]\nlanguage: eng\n"),
              std::string::npos)
        << d;
}

TEST(StreamFacts, ARecordWithoutProbeScoreKeepsTheOldText) {
    Kinoptic* plain = holidayRecord();
    Kinoptic* facts = holidayWithFacts();
    // Only the probe score is reset. Chapters, programs, attachments and stream facts stay set,
    // yet the text must match the plain record's.
    facts->probeScore = 0;
    // Each detailedOf call releases its own record, so both records are freed here.
    EXPECT_EQ(detailedOf(facts), detailedOf(plain));
}

TEST(StreamFacts, HdrFormatFromTheFields) {
    struct Case {
        const char* label;
        const char* transfer;
        const char* primaries;
        bool mastering;
        int32_t maxCll;  // 0: no content light level
        int32_t dvProfile;  // 0: no Dolby Vision
        const char* expected;
    };
    const Case cases[] = {
        {"HDR10 with light level", "smpte2084", "bt2020", true, 1000, 0, "HDR10, BT.2020, PQ, 1000 nit MaxCLL"},
        {"HDR10 mastering only", "smpte2084", "bt2020", true, 0, 0, "HDR10, BT.2020, PQ"},
        {"PQ without metadata", "smpte2084", "bt2020", false, 0, 0, "BT.2020, PQ"},
        {"HLG", "arib-std-b67", "bt2020", false, 0, 0, "HLG"},
        {"Dolby Vision on PQ", "smpte2084", "bt2020", true, 1000, 8, "Dolby Vision profile 8.1, BT.2020, PQ, 1000 nit MaxCLL"},
        {"Dolby Vision alone", "", "", false, 0, 5, "Dolby Vision profile 5.1"},
        {"SDR", "bt709", "bt709", false, 0, 0, ""},
        {"nothing known", "", "", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        StreamInfo* st = s::thread::take<StreamInfo>();
        st->type = StreamInfo::kTypeVideo;
        setText(st->colorTransfer, c.transfer);
        setText(st->colorPrimaries, c.primaries);
        // Mastering primaries and luminance are set together. With PQ they add the HDR10 lead,
        // which the "PQ without metadata" case lacks.
        st->hasMasteringPrimaries = st->hasMasteringLuminance = c.mastering;
        st->hasContentLight = c.maxCll > 0;
        st->maxCll = c.maxCll;
        st->hasDolbyVision = c.dvProfile > 0;
        st->dvProfile = c.dvProfile;
        // With a compatibility id of 1 a Dolby Vision profile shows as profile.1; for example,
        // profile 8 gives "8.1".
        st->dvCompatibilityId = 1;
        EXPECT_EQ(hdrFormatOf(*st), c.expected) << c.label;
        // Only a video stream has one.
        st->type = StreamInfo::kTypeAudio;
        // The same fields on a non-video stream must give an empty string.
        EXPECT_EQ(hdrFormatOf(*st), "") << c.label;
        st->release();
    }
}

TEST(StreamFacts, SecondsAsFfprobePrintsThem) {
    // Value times num over den, printed with six decimals: here 0 gives "0.000000".
    EXPECT_EQ(secondsText(0, 1, 1000000), "0.000000");
    EXPECT_EQ(secondsText(1500, 1, 1000), "1.500000");
    // -2002 × 1001 / 30000000 = -0.06680006…, which rounds to "-0.066800".
    EXPECT_EQ(secondsText(-2002, 1001, 30000000), "-0.066800");
    // A zero denominator gives an empty string instead of a division.
    EXPECT_EQ(secondsText(5, 1, 0), "");
}
