/*
 * Checks the life cycle of the pooled Kinoptic record. A record taken from the thread's pool
 * starts empty. Releasing it gives its stream records back to the StreamInfo pool, already reset.
 * The next take returns that same record with its streams and texts emptied. Clearing a text keeps
 * its allocated storage.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kn_test;

TEST(Record, FreshFromThePoolIsEmpty) {
    Kinoptic* r = s::thread::take<Kinoptic>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::u16string(r->getClassName()), u"s_video_Kinoptic");
    EXPECT_FALSE(r->exists);
    EXPECT_FALSE(r->opened);
    EXPECT_EQ(r->fileName->length(), 0u);
    EXPECT_EQ(r->formatLongName->length(), 0u);
    EXPECT_EQ(r->duration, 0);
    EXPECT_EQ(r->bitRate, 0);
    EXPECT_EQ(r->metadataKeys->count(), 0u);
    EXPECT_EQ(r->streamCount(), 0);
    r->release();
}

TEST(Record, ReleasingHandsTheStreamRecordsBackReset) {
    auto& streamPool = s::thread::poolOf<StreamInfo>();
    Kinoptic* r = holidayRecord();
    StreamInfo* sub = addStream(r, StreamInfo::kTypeSubtitle);
    addMeta(sub->metadataKeys, sub->metadataValues, "language", "eng");
    // holidayRecord plus the one subtitle must give three streams, so the release below has
    // exactly three stream records to give back.
    ASSERT_EQ(r->streamCount(), 3);
    // Counted just before the release, so the check after it measures only what this release
    // returned.
    int32_t idleBefore = streamPool.idleCount();

    r->release();
    EXPECT_EQ(streamPool.idleCount(), idleBefore + 3);

    // The same record comes back first, without its streams or texts.
    Kinoptic* again = s::thread::take<Kinoptic>();
    EXPECT_EQ(again, r);
    EXPECT_EQ(again->streamCount(), 0);
    EXPECT_FALSE(again->exists);
    EXPECT_EQ(again->formatName->length(), 0u);
    EXPECT_EQ(again->metadataKeys->count(), 0u);
    EXPECT_EQ(again->metadataValues->count(), 0u);

    // And each stream record taken again is in its reset state.
    for (int i = 0; i < 3; ++i) {
        StreamInfo* st = s::thread::take<StreamInfo>();
        EXPECT_EQ(st->type, 0);
        EXPECT_EQ(st->codecName->length(), 0u);
        EXPECT_EQ(st->codecTag, 0u);
        EXPECT_EQ(st->bitRate, 0);
        EXPECT_EQ(st->width, 0);
        EXPECT_EQ(st->sampleFormat, 0);
        EXPECT_EQ(st->metadataKeys->count(), 0u);
        // Each stream is handed back to the record, so the final release returns all three to the
        // pool again.
        again->addStream(st);
    }
    again->release();
}

TEST(Record, ClearingKeepsTheTextStorage) {
    StreamInfo* st = s::thread::take<StreamInfo>();
    setText(st->codecLongName, "Advanced Audio Coding");
    uint32_t capacity = st->codecLongName->capacity();
    st->reset();
    EXPECT_EQ(st->codecLongName->length(), 0u);
    // reset empties the text without freeing it: an unchanged capacity shows the storage is kept
    // for reuse.
    EXPECT_EQ(st->codecLongName->capacity(), capacity);
    st->release();
}
