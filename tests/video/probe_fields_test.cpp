// The colour, HDR, side-data, disposition, tag, chapter, program and attachment facts of the
// probe against ffprobe on the clips of tests/media/make_field_media.sh, field by field, the
// Detailed text those facts give, and the packed record that keeps them all.
#include "app/text/EnglishTexts.h"
#include "app/text/InformationText.h"
#include "app/text/StreamFacts.h"
#include "app/text/report/Json.h"
#include "core/base/Held.h"
#include "tests/video/Json.h"
#include "tests/video/MediaFixture.h"
#include "tests/video/RecordText.h"
#include "tests/video/TestText.h"
#include "video/Ffmpeg.h"
#include "video/Kinoptic.h"
#include "video/PackedRecord.h"
#include "video/Probe.h"
#include "video/StreamInfo.h"
#include "platform/text/Text.h"
#include "video/report/ReportOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using kn::test::Json;
using kn::test::utf8;
using s::video::Kinoptic;
using s::video::StreamInfo;

// The clips: from KN_TEST_FIELD_MEDIA (made once by CTest), else made here once per process.
const std::string& fieldMediaDir() {
    // The clip directory is worked out once per process, in a function-local static. If making the
    // clips fails, the empty result stays cached, so the script is not run again and every later
    // SetUp fails at its assertion.
    static const std::string dir = [] {
        const char* given = std::getenv("KN_TEST_FIELD_MEDIA");
        // Only the presence of hdr10.mp4 is checked, as the sign that the given directory holds
        // the clips. Without it, the clips are made in a fresh temporary directory instead.
        if (given && std::filesystem::exists(std::filesystem::path(given) / "hdr10.mp4")) return std::string(given);
        std::string made = kn::test::makeTempDir("kn-field-media");
        if (made.empty()) return made;
        // The script is run by sh, with the new directory as its one argument, quoted in single
        // quotes.
        const std::string command =
            std::string("sh '") + KN_SOURCE_DIR + "/tests/media/make_field_media.sh' '" + made + "'";
        // A non-zero exit gives an empty string rather than a directory of missing clips. The
        // tests then stop at SetUp instead of comparing against absent files.
        if (std::system(command.c_str()) != 0) return std::string();
        return made;
    }();
    return dir;
}

// The path is joined without checking that the clip exists, so a missing clip shows up as a failed
// probe.
std::string clipPath(const std::string& name) { return fieldMediaDir() + "/" + name; }

class FieldTest : public ::testing::Test {
  protected:
    // The clips are made on the first SetUp that needs them. Report output is sent to null for the
    // test and put back to stdout in TearDown.
    void SetUp() override {
        ASSERT_TRUE(s::video::loadFfmpegLibraries());
        ASSERT_FALSE(fieldMediaDir().empty()) << "the clips could not be made";
        s::video::report::setReportOutput(nullptr);
    }
    void TearDown() override { s::video::report::setReportOutput(stdout); }
    // The probe is called with only the path, so no stop flag is given. The caller owns the
    // returned record and must release it.
    static Kinoptic* probe(const std::string& name) {
        return s::video::probeMedia(kn::test::widen(clipPath(name)).c_str());
    }
};

// One compared value: what the record says and what ffprobe printed ("" for absent on
// either side).
struct Field {
    std::string name;
    std::string ours;
    std::string theirs;
};

// The length is passed explicitly, so the conversion covers exactly the text's units.
std::string utf8Of(const std::u16string& text) { return plat::text::toUtf8(text.data(), text.size()); }

std::string number(int64_t value) { return std::to_string(value); }
// The fraction is printed as stored, without reducing. For example, {34000, 50000} gives
// "34000/50000", the form ffprobe prints and the Detailed text below expects.
std::string fraction(const StreamInfo::Fraction& f) { return number(f.num) + "/" + number(f.den); }

// ffprobe leaves a colour property out, or prints "unknown", when it is not known.
std::string known(const Json& object, const std::string& key) {
    // "unknown" is turned into "", so it matches the record's empty text for a colour property it
    // does not know.
    const std::string value = object.str(key);
    return value == "unknown" ? std::string() : value;
}

// Returns the first side-data entry whose type matches. It returns null when the stream has no
// side_data_list or no entry of that type.
const Json* sideData(const Json& stream, const std::string& type) {
    if (const Json* list = stream.find("side_data_list"))
        for (const Json& item : list->items)
            if (item.str("side_data_type") == type) return &item;
    return nullptr;
}

// A missing tags object or missing key both give "".
std::string tag(const Json& object, const std::string& key) {
    const Json* tags = object.find("tags");
    return tags ? tags->str(key) : std::string();
}

// The stream's codec_type picks the video-only and audio-only fields. Every other type, such as
// subtitles, gets only the common colour, disposition, tag and side-data fields.
void addStreamFields(std::vector<Field>& out, const StreamInfo& st, const Json& js) {
    const std::string type = js.str("codec_type");
    const std::string profile = utf8(st.profile);
    // The record's "Unknown" profile is mapped to "" to match ffprobe leaving the profile out.
    out.push_back({"profile", profile == "Unknown" ? "" : profile, js.str("profile")});
    if (type == "video") {
        // A stream without a level is written as -99, so it compares against the -99 that ffprobe
        // prints for an unknown level.
        out.push_back({"level", number(st.hasLevel ? st.level : -99), js.str("level")});
        out.push_back({"refs", number(st.refs), js.str("refs")});
        out.push_back({"closed_captions", st.closedCaptions ? "1" : "0", js.str("closed_captions")});
        // Bit depth is compared only when ffprobe prints bits_per_raw_sample. Otherwise both sides
        // are "".
        out.push_back({"pix_fmt depth or raw sample size", js.has("bits_per_raw_sample") ? number(st.bitDepth) : "",
                       js.str("bits_per_raw_sample")});
    }
    out.push_back({"color_range", utf8(st.colorRange), known(js, "color_range")});
    out.push_back({"color_space", utf8(st.colorSpace), known(js, "color_space")});
    out.push_back({"color_primaries", utf8(st.colorPrimaries), known(js, "color_primaries")});
    out.push_back({"color_transfer", utf8(st.colorTransfer), known(js, "color_transfer")});
    out.push_back({"chroma_location", utf8(st.chromaLocation), known(js, "chroma_location")});
    out.push_back({"field_order", utf8(st.fieldOrder), known(js, "field_order")});
    if (type == "audio") {
        out.push_back({"channel_layout", utf8(st.channelLayout), js.str("channel_layout")});
        out.push_back({"bits_per_sample", number(st.bitsPerSample), js.str("bits_per_sample")});
    }
    std::string ours;
    // Both sides are joined with a trailing space. ffprobe's side takes its disposition keys set
    // to "1" in its own key order, so the record's dispositions must come in that same order to
    // agree.
    for (uint32_t i = 0; i < st.dispositions->count(); ++i) ours += utf8(st.dispositions->at(i)) + " ";
    std::string theirs;
    if (const Json* d = js.find("disposition"))
        for (const auto& m : d->members)
            if (m.second.text == "1") theirs += m.first + " ";
    out.push_back({"disposition", ours, theirs});
    out.push_back({"language", utf8(st.language), tag(js, "language")});
    out.push_back({"title", utf8(st.title), tag(js, "title")});
    out.push_back({"handler_name", utf8(st.handler), tag(js, "handler_name")});

    const Json* matrix = sideData(js, "Display Matrix");
    // Rotation is given only when the record has one. It is compared against "" when ffprobe shows
    // no Display Matrix.
    out.push_back({"rotation", st.hasRotation ? number(st.rotation) : "", matrix ? matrix->str("rotation") : ""});
    const Json* stereo = sideData(js, "Stereo 3D");
    out.push_back({"stereo3d type", utf8(st.stereo3d), stereo ? stereo->str("type") : ""});
    // Inversion is compared only when ffprobe has a Stereo 3D entry. Without one, both sides are
    // "" whatever the record's flag holds.
    out.push_back({"stereo3d inverted", stereo ? (st.stereo3dInverted ? "1" : "0") : "",
                   stereo ? stereo->str("inverted") : ""});
    const Json* sphere = sideData(js, "Spherical Mapping");
    out.push_back({"projection", utf8(st.spherical), sphere ? sphere->str("projection") : ""});
    // Yaw, pitch and roll are only compared when ffprobe shows a spherical mapping.
    if (sphere) {
        out.push_back({"yaw", number(st.sphericalYaw), sphere->str("yaw")});
        out.push_back({"pitch", number(st.sphericalPitch), sphere->str("pitch")});
        out.push_back({"roll", number(st.sphericalRoll), sphere->str("roll")});
    }
    const Json* mastering = sideData(js, "Mastering display metadata");
    // The keys run red x,y, green x,y, blue x,y, white point x,y. Index k of masteringPrimaries is
    // paired with kPrimaries[k], so the record must keep the same order.
    static const char* const kPrimaries[8] = {"red_x",  "red_y",  "green_x",       "green_y",
                                              "blue_x", "blue_y", "white_point_x", "white_point_y"};
    for (int k = 0; k < 8; ++k)
        out.push_back({kPrimaries[k], st.hasMasteringPrimaries ? fraction(st.masteringPrimaries[k]) : "",
                       mastering ? mastering->str(kPrimaries[k]) : ""});
    out.push_back({"min_luminance", st.hasMasteringLuminance ? fraction(st.minLuminance) : "",
                   mastering ? mastering->str("min_luminance") : ""});
    out.push_back({"max_luminance", st.hasMasteringLuminance ? fraction(st.maxLuminance) : "",
                   mastering ? mastering->str("max_luminance") : ""});
    const Json* light = sideData(js, "Content light level metadata");
    out.push_back({"max_content", st.hasContentLight ? number(st.maxCll) : "", light ? light->str("max_content") : ""});
    out.push_back({"max_average", st.hasContentLight ? number(st.maxFall) : "", light ? light->str("max_average") : ""});
    const Json* dovi = sideData(js, "DOVI configuration record");
    // Each Dolby Vision key is paired with its record value. The value is compared only when the
    // record has Dolby Vision; otherwise it is "", and ffprobe's side is "" without a DOVI entry.
    const struct {
        const char* key;
        int64_t value;
    } dv[] = {{"dv_version_major", st.dvVersionMajor},
              {"dv_version_minor", st.dvVersionMinor},
              {"dv_profile", st.dvProfile},
              {"dv_level", st.dvLevel},
              {"rpu_present_flag", st.dvRpu},
              {"el_present_flag", st.dvEl},
              {"bl_present_flag", st.dvBl},
              {"dv_bl_signal_compatibility_id", st.dvCompatibilityId}};
    for (const auto& f : dv)
        out.push_back({f.key, st.hasDolbyVision ? number(f.value) : "", dovi ? dovi->str(f.key) : ""});
}

// The caller has already asserted that "format" and "streams" exist, so both are dereferenced here
// without a check.
void addContainerFields(std::vector<Field>& out, const Kinoptic& rec, const Json& root) {
    const Json& format = *root.find("format");
    // The record's start time is written as seconds text with the time base 1/1000000, in the form
    // ffprobe prints start_time.
    out.push_back({"start_time", s::app::text::secondsText(rec.startTime, 1, 1000000), format.str("start_time")});
    out.push_back({"probe_score", number(rec.probeScore), format.str("probe_score")});
    const Json* chapters = root.find("chapters");
    // The counts are compared on their own. The loop below stops at the shorter list, so a count
    // mismatch fails once here and no index runs past either list.
    out.push_back({"chapters", number(static_cast<int64_t>(rec.chapters.size())),
                   number(chapters ? static_cast<int64_t>(chapters->items.size()) : 0)});
    for (size_t i = 0; chapters && i < chapters->items.size() && i < rec.chapters.size(); ++i) {
        const Kinoptic::Chapter& c = rec.chapters[i];
        const Json& jc = chapters->items[i];
        out.push_back({"chapter start_time", s::app::text::secondsText(c.start, c.timeBaseNum, c.timeBaseDen),
                       jc.str("start_time")});
        out.push_back(
            {"chapter end_time", s::app::text::secondsText(c.end, c.timeBaseNum, c.timeBaseDen), jc.str("end_time")});
        out.push_back({"chapter title", utf8Of(c.title), tag(jc, "title")});
    }
    const Json* programs = root.find("programs");
    out.push_back({"programs", number(static_cast<int64_t>(rec.programs.size())),
                   number(programs ? static_cast<int64_t>(programs->items.size()) : 0)});
    for (size_t i = 0; programs && i < programs->items.size() && i < rec.programs.size(); ++i) {
        const Kinoptic::Program& p = rec.programs[i];
        const Json& jp = programs->items[i];
        out.push_back({"program_id", number(p.id), jp.str("program_id")});
        out.push_back({"program_num", number(p.number), jp.str("program_num")});
        std::string ours;
        // Program stream indices are joined with spaces on both sides, so the order must agree.
        for (int32_t s : p.streams) ours += number(s) + " ";
        std::string theirs;
        if (const Json* streams = jp.find("streams"))
            for (const Json& s : streams->items) theirs += s.str("index") + " ";
        out.push_back({"program streams", ours, theirs});
    }
    // ffprobe lists attachments as streams of type "attachment". They are matched in order against
    // the record's attachment list.
    const Json* streams = root.find("streams");
    size_t attachment = 0;
    for (const Json& js : streams->items) {
        if (js.str("codec_type") != "attachment") continue;
        const bool have = attachment < rec.attachments.size();
        const Kinoptic::Attachment none;
        // When ffprobe has more attachments than the record, the extra ones are compared against a
        // default Attachment, and their size against "".
        const Kinoptic::Attachment& a = have ? rec.attachments[attachment] : none;
        out.push_back({"attachment filename", utf8Of(a.fileName), tag(js, "filename")});
        out.push_back({"attachment mimetype", utf8Of(a.mediaType), tag(js, "mimetype")});
        out.push_back({"attachment extradata_size", have ? number(a.size) : "", js.str("extradata_size")});
        ++attachment;
    }
    // The final value of attachment is ffprobe's attachment count, so the counts are compared
    // after the loop.
    out.push_back({"attachments", number(static_cast<int64_t>(rec.attachments.size())), number(static_cast<int64_t>(attachment))});
}

// Both the ffprobe comparison and the packed-record test run over these clips.
const char* const kClips[] = {"hdr10.mp4",      "dolby.mp4",    "hlg.mkv",     "rotated.mp4", "vr.mp4",
                              "interlaced.mpg", "chapters.mkv", "programs.ts", "subs.mkv"};

// Every fact of every clip, container and streams, against ffprobe's JSON; the number of
// fields that agree is printed.
TEST_F(FieldTest, EveryFieldAgreesWithFfprobe) {
    // Counting runs across all clips. A mismatch fails through EXPECT_EQ but the tally goes on,
    // and the totals are printed and recorded as test properties.
    int compared = 0;
    int agreed = 0;
    for (const char* clip : kClips) {
        SCOPED_TRACE(clip);
        // ffprobe must be on the PATH; its JSON holds streams, format, chapters and programs.
        const std::string text = kn::test::runCommand(
            "ffprobe -v error -of json -show_streams -show_format -show_chapters -show_programs '" + clipPath(clip) +
            "'");
        Json root;
        ASSERT_TRUE(kn::test::JsonReader(text).parse(&root)) << text;
        const Json* streams = root.find("streams");
        ASSERT_TRUE(streams && root.find("format"));

        // The stream counts must be equal, so record stream i pairs with ffprobe stream i below.
        Kinoptic* rec = probe(clip);
        ASSERT_TRUE(rec->opened);
        ASSERT_EQ(static_cast<size_t>(rec->streamCount()), streams->items.size());
        std::vector<Field> fields;
        addContainerFields(fields, *rec, root);
        for (int32_t i = 0; i < rec->streamCount(); ++i) {
            std::vector<Field> one;
            addStreamFields(one, *rec->streamAt(i), streams->items[static_cast<size_t>(i)]);
            // Each stream field is prefixed with its index, for example "stream 0 color_space", so
            // a failure names its stream.
            for (Field& f : one) f.name = "stream " + std::to_string(i) + " " + f.name;
            fields.insert(fields.end(), one.begin(), one.end());
        }
        // The record is released before comparing; the fields hold their own strings.
        rec->release();
        for (const Field& f : fields) {
            EXPECT_EQ(f.ours, f.theirs) << f.name;
            ++compared;
            if (f.ours == f.theirs) ++agreed;
        }
    }
    std::cout << "fields agreeing with ffprobe: " << agreed << " of " << compared << "\n";
    RecordProperty("agreed", agreed);
    RecordProperty("compared", compared);
}

// What each clip is made to show, seen from the record: the comparison above would also pass
// if both programs missed a fact.
TEST_F(FieldTest, EachClipShowsWhatItWasMadeFor) {
    // The fact member is a plain function pointer, so each lambda below must have no captures.
    struct Case {
        const char* clip;
        int32_t stream;
        std::string (*fact)(const StreamInfo&);
        const char* expected;
    };
    const Case cases[] = {
        {"hdr10.mp4", 0, [](const StreamInfo& s) { return s::app::text::hdrFormatOf(s); },
         "HDR10, BT.2020, PQ, 1000 nit MaxCLL"},
        {"dolby.mp4", 0, [](const StreamInfo& s) { return s::app::text::hdrFormatOf(s); },
         "Dolby Vision profile 8.1, BT.2020, PQ, 1000 nit MaxCLL"},
        {"hlg.mkv", 0, [](const StreamInfo& s) { return s::app::text::hdrFormatOf(s); }, "HLG"},
        {"hdr10.mp4", 0, [](const StreamInfo& s) { return utf8(s.chromaSubsampling) + " " + std::to_string(s.bitDepth); },
         "4:2:0 10"},
        {"rotated.mp4", 0, [](const StreamInfo& s) { return std::to_string(s.rotation); }, "90"},
        {"vr.mp4", 0, [](const StreamInfo& s) { return utf8(s.stereo3d) + ", " + utf8(s.spherical); },
         "side by side, equirectangular"},
        {"interlaced.mpg", 0, [](const StreamInfo& s) { return utf8(s.fieldOrder); }, "tt"},
        {"subs.mkv", 1, [](const StreamInfo& s) { return utf8(s.dispositions->at(0)) + "+" + utf8(s.dispositions->at(1)) + " " + utf8(s.language); },
         "default+forced fra"},
        {"subs.mkv", 2, [](const StreamInfo& s) { return utf8(s.dispositions->at(0)); }, "hearing_impaired"},
        {"programs.ts", 1, [](const StreamInfo& s) { return utf8(s.channelLayout); }, "mono"},
    };
    for (const Case& c : cases) {
        Kinoptic* rec = probe(c.clip);
        // This assertion stops the test before streamAt is asked for an index the clip does not
        // have.
        ASSERT_GT(rec->streamCount(), c.stream) << c.clip;
        EXPECT_EQ(c.fact(*rec->streamAt(c.stream)), c.expected) << c.clip;
        rec->release();
    }
    // Chapters and attachments come from chapters.mkv, programs from programs.ts.
    Kinoptic* mkv = probe("chapters.mkv");
    ASSERT_EQ(mkv->chapters.size(), 2u);
    EXPECT_TRUE(mkv->chapters[1].title == u"Closing");
    ASSERT_EQ(mkv->attachments.size(), 1u);
    EXPECT_TRUE(mkv->attachments[0].fileName == u"font.ttf");
    EXPECT_EQ(mkv->attachments[0].size, 3000);
    mkv->release();
    Kinoptic* ts = probe("programs.ts");
    ASSERT_EQ(ts->programs.size(), 2u);
    EXPECT_EQ(ts->programs[0].streams, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ts->programs[1].streams, (std::vector<int32_t>{2}));
    ts->release();
}

// The Detailed text of a real HDR10 clip: the facts follow the stream's own lines, the HDR
// format closes the block, the stream's metadata comes after it as before.
TEST_F(FieldTest, DetailedTextOfTheHdr10Clip) {
    Kinoptic* rec = probe("hdr10.mp4");
    // The text object is released only after its Detailed string has been copied out.
    auto* text = s::thread::take<s::app::text::InformationText>();
    text->composeDetailed(*rec, s::app::text::EnglishTexts::instance());
    rec->release();
    const std::string d = utf8(text->detailed);
    text->release();
    // Only substrings are looked for, so lines before, between and after these blocks may change.
    EXPECT_NE(d.find("Number of Streams: 1\nStart Time: 0.000000\nProbe Score: 100\n\n[Metadata]\n"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("Has B Frames: Yes\nProfile: Main 10\nLevel: 30\nBit Depth: 10\nChroma Subsampling: 4:2:0\n"
                     "Colour Range: tv\nColour Space: bt2020nc\nColour Primaries: bt2020\n"
                     "Transfer Characteristics: smpte2084\n"),
              std::string::npos)
        << d;
    // The mastering values are shown unreduced. For example, min 50/10000 and max 10000000/10000
    // give 0.005 and 1000 nit.
    EXPECT_NE(d.find("Mastering Display Primaries: R 34000/50000 16000/50000, G 13250/50000 34500/50000, "
                     "B 7500/50000 3000/50000, WP 15635/50000 16450/50000\n"
                     "Mastering Display Luminance: min 50/10000, max 10000000/10000\n"
                     "Content Light Level: MaxCLL 1000, MaxFALL 400\n"
                     "HDR Format: HDR10, BT.2020, PQ, 1000 nit MaxCLL\n\n[Metadata]\n"),
              std::string::npos)
        << d;
}

// The Detailed text is returned as UTF-8, so two records can be compared as strings.
std::string detailedOf(const Kinoptic& record) {
    auto* text = s::thread::take<s::app::text::InformationText>();
    text->composeDetailed(record, s::app::text::EnglishTexts::instance());
    std::string out = utf8(text->detailed);
    text->release();
    return out;
}

// The record's JSON report is returned as a string, for the same comparison.
std::string jsonOf(const Kinoptic& record) {
    std::string out;
    s::app::text::report::appendRecordJson(out, record, 0);
    return out;
}

// A record packed and made again, as the Files page keeps its records, gives every fact of
// every clip back: each field of the record and of its streams, the chapters, programs and
// attachments (the Detailed text and the JSON report show them); packed after other bytes
// too, as the records of a list follow one another in one block.
TEST_F(FieldTest, PackedRecordGivesEveryFactBack) {
    // A prefix of 0, 1 or 6 bytes starts packing at both odd and even lengths. The returned offset
    // must still be even.
    for (const char* clip : kClips)
        for (const std::size_t before : {std::size_t(0), std::size_t(1), std::size_t(6)}) {
            SCOPED_TRACE(std::string(clip) + " after " + std::to_string(before) + " bytes");
            s::base::Held<Kinoptic> rec(probe(clip));
            ASSERT_TRUE(rec->opened);
            std::string bytes(before, 'x');
            const std::size_t at = s::video::PackedRecord::pack(*rec, bytes);
            EXPECT_EQ(at % 2, 0u) << "the texts' units lie at even offsets";
            // Unpacking starts at the offset pack returned, so the prefix bytes are skipped.
            s::base::Held<Kinoptic> again(s::video::PackedRecord::unpack(std::string_view(bytes).substr(at)));
            // recordText covers each field of the record and its streams. The list sizes, Detailed
            // text and JSON check the rest.
            EXPECT_EQ(kn::test::recordText(*again), kn::test::recordText(*rec));
            EXPECT_EQ(again->chapters.size(), rec->chapters.size());
            EXPECT_EQ(again->programs.size(), rec->programs.size());
            EXPECT_EQ(again->attachments.size(), rec->attachments.size());
            EXPECT_EQ(detailedOf(*again), detailedOf(*rec));
            EXPECT_EQ(jsonOf(*again), jsonOf(*rec));
        }
}

// Bytes cut short make a record with what they hold and nothing read past their end; no
// bytes make an empty record.
TEST_F(FieldTest, PackedRecordCutShortReadsNoFurther) {
    s::base::Held<Kinoptic> rec(probe("chapters.mkv"));
    std::string bytes;
    s::video::PackedRecord::pack(*rec, bytes);
    // The cuts are: nothing, one byte, 40 bytes, half, and all but the last byte.
    for (const std::size_t keep : {std::size_t(0), std::size_t(1), std::size_t(40), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        // A copy of its own, so that a read past the end is one past an allocation.
        const std::string cut = bytes.substr(0, keep);
        // Every cut, including no bytes at all, must still give a record rather than null.
        s::base::Held<Kinoptic> again(s::video::PackedRecord::unpack(cut));
        ASSERT_TRUE(again);
        // A cut record may lose streams but never gains any.
        EXPECT_LE(again->streamCount(), rec->streamCount());
        if (keep == 0) {
            EXPECT_FALSE(again->opened);
        }
    }
}

} // namespace
