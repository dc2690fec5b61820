// The report writers: the registry, the default writer's markers and entries, and the probe's
// report on the output sink.
#include "tests/video/MediaFixture.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/Probe.h"
#include "video/report/DefaultWriter.h"
#include "video/report/ReportContext.h"
#include "video/report/ReportOutput.h"
#include "video/report/ReportWriters.h"
#include "video/report/Section.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace rep = s::video::report;
namespace ff = s::video::ffmpeg;

// Points the report at a temporary file and reads back what was written.
class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(s::video::loadFfmpegLibraries());
        // Writers must be registered before findWriter can return any of them.
        rep::ReportWriters::registerAllWriters();
        out_ = std::tmpfile();
        ASSERT_NE(out_, nullptr);
        rep::setReportOutput(out_);
        // The copy fills all kSectionCount entries, so the probe's table must hold at least that
        // many.
        std::memcpy(sections_, rep::sections(), sizeof sections_);
    }
    void TearDown() override {
        // The sink goes back to stdout before the file is closed, so the report never points at a
        // closed stream.
        rep::setReportOutput(stdout);
        if (out_) std::fclose(out_);
    }
    // The file is read from its start each time, so the result holds everything written so far.
    std::string written() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        char buf[1024];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, out_)) > 0)
            text.append(buf, n);
        return text;
    }
    rep::ReportContext* open(const char* arguments = nullptr) {
        rep::ReportContext* ctx = nullptr;
        // An EXPECT rather than an ASSERT lets the helper return; callers assert that the context
        // is not null.
        EXPECT_EQ(rep::openWriter(&ctx, rep::ReportWriters::findWriter("default"), arguments, sections_,
                                  rep::kSectionCount),
                  0);
        return ctx;
    }

    std::FILE* out_ = nullptr;
    // A copy of the table, so a test can select entries without touching the probe's table.
    rep::Section sections_[rep::kSectionCount];
};

TEST_F(ReportTest, RegistryHoldsTheFormatsInOrderAndComparesNamesExactly) {
    // Writers are looked up in this order; each must be found under its exact name.
    const char* names[] = {"default", "compact", "csv", "flat", "ini", "json", "xml"};
    for (const char* name : names) {
        const rep::ReportWriter* writer = rep::ReportWriters::findWriter(name);
        ASSERT_NE(writer, nullptr) << name;
        EXPECT_STREQ(writer->name, name);
    }
    // The lookup is case-sensitive, takes no prefix, and gives null for a null name.
    EXPECT_EQ(rep::ReportWriters::findWriter("Default"), nullptr);
    EXPECT_EQ(rep::ReportWriters::findWriter("defaul"), nullptr);
    EXPECT_EQ(rep::ReportWriters::findWriter(nullptr), nullptr);
    EXPECT_EQ(rep::ReportWriters::findWriter("default")->flags, rep::ReportWriter::kFlagShowOptionalFields);
    // Registering again adds nothing.
    const int32_t count = rep::ReportWriters::count();
    rep::ReportWriters::registerAllWriters();
    EXPECT_EQ(rep::ReportWriters::count(), count);
}

TEST_F(ReportTest, RegistryRefusesMoreThanSixtyFour) {
    // The entry has a name and nothing else, which is enough to fill the registry.
    static const rep::ReportWriter extra = {"extra", 0,       nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, 0};
    // The same writer is registered until the count reaches kMaxWriters.
    while (rep::ReportWriters::count() < rep::ReportWriters::kMaxWriters)
        ASSERT_TRUE(rep::ReportWriters::registerWriter(&extra));
    EXPECT_FALSE(rep::ReportWriters::registerWriter(&extra));
    EXPECT_EQ(rep::ReportWriters::count(), rep::ReportWriters::kMaxWriters);
    // A refused registration leaves the earlier entries in place.
    EXPECT_STREQ(rep::ReportWriters::findWriter("default")->name, "default");
}

TEST_F(ReportTest, FormatsKnownByNameOnlyCannotBeOpened) {
    // The context starts out non-null, so the test shows a failed open clearing it.
    rep::ReportContext* ctx = reinterpret_cast<rep::ReportContext*>(1);
    EXPECT_EQ(
        rep::openWriter(&ctx, rep::ReportWriters::findWriter("json"), nullptr, sections_, rep::kSectionCount),
        AVERROR(ENOSYS));
    EXPECT_EQ(ctx, nullptr);
}

TEST(DefaultWriterName, UpperCasesAtMostThirtyOneCharacters) {
    char buf[32];
    EXPECT_STREQ(rep::DefaultWriter::upcaseName(buf, sizeof buf, "library_versions"), "LIBRARY_VERSIONS");
    // Only ASCII letters change; digits, '-' and the UTF-8 bytes of the accented letter pass
    // through unchanged.
    EXPECT_STREQ(rep::DefaultWriter::upcaseName(buf, sizeof buf, "a1-\xC3\xA9z"), "A1-\xC3\xA9Z");
    const char* forty = "abcdefghijabcdefghijabcdefghijabcdefghij";
    // A 32-byte buffer holds 31 characters and the terminator, so the forty-character name is cut
    // after its first 'A'.
    EXPECT_STREQ(rep::DefaultWriter::upcaseName(buf, sizeof buf, forty), "ABCDEFGHIJABCDEFGHIJABCDEFGHIJA");
}

TEST_F(ReportTest, PlainSectionsPrintMarkersAndWrappersAndArraysDoNot) {
    rep::ReportContext* ctx = open();
    ASSERT_NE(ctx, nullptr);
    // Root and streams print no markers and the stream entry is not selected, so the output is
    // just the stream and format marker pairs.
    rep::printSectionHeader(ctx, rep::kSectionRoot);
    rep::printSectionHeader(ctx, rep::kSectionStreams);
    rep::printSectionHeader(ctx, rep::kSectionStream);
    rep::printInteger(ctx, "index", 0); // not selected: not written
    rep::printSectionFooter(ctx);
    rep::printSectionFooter(ctx);
    rep::printSectionHeader(ctx, rep::kSectionFormat);
    rep::printSectionFooter(ctx);
    rep::printSectionFooter(ctx);
    // Closing the root leaves no section open, at level -1.
    EXPECT_EQ(ctx->level, -1);
    EXPECT_EQ(ctx->itemCount[0], 2u); // root's two closed children
    rep::printSectionFooter(ctx);     // nothing open: ignored
    rep::closeWriter(&ctx);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(written(), "[STREAM]\n[/STREAM]\n[FORMAT]\n[/FORMAT]\n");
}

TEST_F(ReportTest, SelectedEntriesOfNestedSectionsCarryTheParentsPrefix) {
    // showAllEntries selects every entry of a section in this copy of the table; stream tags are
    // printed with the "TAG:" prefix.
    sections_[rep::kSectionStream].showAllEntries = true;
    sections_[rep::kSectionStreamTags].showAllEntries = true;
    rep::ReportContext* ctx = open();
    ASSERT_NE(ctx, nullptr);
    AVDictionary* tags = nullptr;
    ff::av_dict_set(&tags, "language", "eng", 0);
    ff::av_dict_set(&tags, "title", "Main", 0);
    rep::printSectionHeader(ctx, rep::kSectionStream);
    rep::printInteger(ctx, "index", -3);
    rep::printString(ctx, "codec_name", "h264");
    rep::printTags(ctx, tags, rep::kSectionStreamTags);
    rep::printTags(ctx, nullptr, rep::kSectionStreamTags); // absent: nothing
    rep::printSectionFooter(ctx);
    ff::av_dict_free(&tags);
    rep::closeWriter(&ctx);
    EXPECT_EQ(written(),
              "[STREAM]\nindex=-3\ncodec_name=h264\nTAG:language=eng\nTAG:title=Main\n[/STREAM]\n");
}

// The name is used as the test name, the arguments go to openWriter, and expected is the whole
// output.
struct OptionCase {
    const char* name;
    const char* arguments;
    const char* expected;
};

class DefaultWriterOptions : public ReportTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(DefaultWriterOptions, ChangeWhatIsPrinted) {
    sections_[rep::kSectionFormat].showAllEntries = true;
    rep::ReportContext* ctx = open(GetParam().arguments);
    ASSERT_NE(ctx, nullptr);
    rep::printSectionHeader(ctx, rep::kSectionFormat);
    rep::printString(ctx, "format_name", "wav");
    rep::printInteger(ctx, "nb_streams", 1);
    rep::printSectionFooter(ctx);
    rep::closeWriter(&ctx);
    EXPECT_EQ(written(), GetParam().expected);
}

// Options are separated by ':'. nokey drops the "key=" part, and noprint_wrappers drops the
// section markers.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultWriterOptions,
    ::testing::Values(OptionCase{"Defaults", nullptr, "[FORMAT]\nformat_name=wav\nnb_streams=1\n[/FORMAT]\n"},
                      OptionCase{"NoKey", "nokey=1", "[FORMAT]\nwav\n1\n[/FORMAT]\n"},
                      OptionCase{"NoWrappers", "noprint_wrappers=1", "format_name=wav\nnb_streams=1\n"},
                      OptionCase{"Both", "nokey=1:noprint_wrappers=1", "wav\n1\n"}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST_F(ReportTest, BadWriterArgumentsAreRefused) {
    rep::ReportContext* ctx = nullptr;
    // One unknown option refuses the whole string, even though nokey is valid.
    EXPECT_LT(rep::openWriter(&ctx, rep::ReportWriters::findWriter("default"), "nokey=1:bogus=2", sections_,
                              rep::kSectionCount),
              0);
    EXPECT_EQ(ctx, nullptr);
}

TEST_F(ReportTest, SectionStackDoesNotOverflow) {
    rep::ReportContext* ctx = open();
    ASSERT_NE(ctx, nullptr);
    // kMaxLevels headers fill the stack; the next header fails, and so does kSectionCount, which
    // is one past the last section id.
    for (int i = 0; i < rep::ReportContext::kMaxLevels; ++i)
        EXPECT_TRUE(rep::printSectionHeader(ctx, rep::kSectionRoot));
    EXPECT_FALSE(rep::printSectionHeader(ctx, rep::kSectionStream));
    EXPECT_FALSE(rep::printSectionHeader(ctx, rep::kSectionCount));
    // A refused header leaves the level at the top index.
    EXPECT_EQ(ctx->level, rep::ReportContext::kMaxLevels - 1);
    rep::closeWriter(&ctx);
}

TEST_F(ReportTest, ProbeWritesOneMarkerPairPerStreamThenTheFormat) {
    ASSERT_FALSE(kn::test::mediaDir().empty());
    s::video::Kinoptic* rec = s::video::probeMedia(kn::test::mediaPath("good/h264_aac.mp4").c_str());
    ASSERT_TRUE(rec->opened);
    rec->release();
    // The file has two streams, so there are two stream pairs and then the format pair.
    EXPECT_EQ(written(), "[STREAM]\n[/STREAM]\n[STREAM]\n[/STREAM]\n[FORMAT]\n[/FORMAT]\n");
}

TEST_F(ReportTest, UnreadableFileWritesNothing) {
    ASSERT_FALSE(kn::test::mediaDir().empty());
    s::video::Kinoptic* rec = s::video::probeMedia(kn::test::mediaPath("bad/random.bin").c_str());
    EXPECT_FALSE(rec->opened);
    rec->release();
    // A file that does not open writes nothing at all, not even empty markers.
    EXPECT_EQ(written(), "");
}

TEST_F(ReportTest, SwitchedOffReportWritesNowhere) {
    ASSERT_FALSE(kn::test::mediaDir().empty());
    // SetUp pointed the sink at the temporary file; switching it off afterwards must keep every
    // write from reaching it.
    rep::setReportOutput(nullptr);
    s::video::Kinoptic* rec = s::video::probeMedia(kn::test::mediaPath("good/pcm_s16.wav").c_str());
    EXPECT_TRUE(rec->opened);
    rec->release();
    EXPECT_EQ(written(), "");
}

} // namespace
