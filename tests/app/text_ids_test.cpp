// The information texts ask for their texts by the named ids of lang/TextIds.h, and the
// language pack tests check that every language answers each id of kUsedTextIds. These
// tests watch the ids the information texts really ask for, so an id the code starts to use
// without listing it fails here instead of showing an empty label in some language.
#include "TestSupport.h"
#include "app/text/EnglishTexts.h"
#include "app/text/Formatters.h"
#include "app/text/InformationText.h"
#include "lang/TextIds.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

using namespace kn_test;
using namespace s::app::text;

namespace {

const std::set<int32_t>& listedIds() {
    static const std::set<int32_t> ids(std::begin(s::lang::ids::kUsedTextIds),
                                       std::end(s::lang::ids::kUsedTextIds));
    return ids;
}

// Answers with the English table and remembers every id it was asked for.
class RecordingTexts : public ITextSource {
public:
    const char16_t* textOf(int32_t id) override {
        asked.insert(id);
        return EnglishTexts::instance().textOf(id);
    }
    std::set<int32_t> asked;
};

void expectListedWithEnglishText(const std::set<int32_t>& ids) {
    for (int32_t id : ids) {
        EXPECT_TRUE(listedIds().count(id)) << id << " is used but not in kUsedTextIds";
        EXPECT_NE(EnglishTexts::instance().textOf(id)[0], 0) << id << " has no English text";
    }
}

// The holiday video's record with a stream of every other type behind its video and audio.
Kinoptic* recordWithEveryStreamType() {
    Kinoptic* r = holidayRecord();
    for (int32_t type : {StreamInfo::kTypeData, StreamInfo::kTypeSubtitle, StreamInfo::kTypeAttachment,
                         StreamInfo::kTypeUnknown, 42}) {
        StreamInfo* st = addStream(r, type);
        st->timeBaseNum = 1;
        st->timeBaseDen = 1000;
        st->duration = Kinoptic::kNoValue;
    }
    return r;
}

} // namespace

TEST(TextIds, EveryEnglishTextIsOfAListedId) {
    ASSERT_GT(EnglishTexts::count(), 0);
    for (int32_t i = 0; i < EnglishTexts::count(); ++i)
        EXPECT_TRUE(listedIds().count(EnglishTexts::idAt(i))) << EnglishTexts::idAt(i);
}

TEST(TextIds, EveryIdTheInformationTextsAskForIsListed) {
    RecordingTexts texts;
    FileFacts file;
    file.valid = file.exists = file.isRegular = true;
    file.size = 15000000;
    StrBuffer* name = s::thread::take<StrBuffer>();
    name->appendAscii("holiday.mp4");
    InformationText* text = s::thread::take<InformationText>();

    // Every choice of every row, with known values and with missing ones.
    const SizeChoice sizes[] = {SizeChoice::Bytes, SizeChoice::KB, SizeChoice::MB, SizeChoice::Auto};
    const NameChoice names[] = {NameChoice::Short, NameChoice::Long, NameChoice::All};
    const PictureSizeChoice pictures[] = {PictureSizeChoice::Short, PictureSizeChoice::All};
    const BitRateChoice rates[] = {BitRateChoice::Bps, BitRateChoice::Kbps, BitRateChoice::Auto};
    for (bool missing : {false, true}) {
        Kinoptic* r = recordWithEveryStreamType();
        if (missing) {
            r->bitRate = 0;
            r->duration = Kinoptic::kNoValue;
            r->streamAt(0)->avgFrameRateNum = r->streamAt(0)->realFrameRateNum = 0;
            r->streamAt(0)->bitRate = r->streamAt(0)->frameCount = 0;
            r->streamAt(0)->hasBFrames = false;
            r->streamAt(1)->bitRate = 500;
        }
        for (int32_t i = 0; i < 4; ++i) {
            ViewSettings view;
            view.SizeType = sizes[i];
            view.FormatNameType = view.VideoCodecNameType = view.AudioCodecNameType = names[i % 3];
            view.VideoSizeType = pictures[i % 2];
            view.FormatBitRateType = view.VideoBitRateType = view.AudioBitRateType = rates[i % 3];
            text->composeSummary(name, file, *r, view, texts);
        }
        text->composeDetailed(*r, texts);
        r->release();
    }
    // Every channel count with a name and one without, every sample-format code and beyond.
    for (int32_t channels : {1, 2, 3, 6}) {
        for (int32_t format = StreamInfo::kSampleNone; format <= StreamInfo::kSampleFloat64 + 1; ++format) {
            Kinoptic* r = holidayRecord();
            r->streamAt(1)->channels = channels;
            r->streamAt(1)->sampleFormat = format;
            text->composeSummary(name, file, *r, ViewSettings{}, texts);
            text->composeDetailed(*r, texts);
            r->release();
        }
    }
    // The selection boxes of the name and bit-rate rows show their choices by id.
    for (NameChoice choice : names) texts.textOf(textIdOf(choice));
    for (BitRateChoice choice : rates) texts.textOf(textIdOf(choice));

    text->release();
    name->release();
    ASSERT_FALSE(texts.asked.empty());
    expectListedWithEnglishText(texts.asked);
}
