/*
 * Loads and saves the Summary page's ViewSettings through an IMappedData store, one section at a
 * time. Every boolean member goes through the kViewFlags table of key and member-pointer pairs, so
 * reading and writing walk the same key list. Each enum choice is stored as a key text taken from
 * an array indexed by the enum value. Reading starts from a default-constructed ViewSettings and
 * passes each default to the store as its fallback. Writing opens the section, then skips every
 * value the store already holds, and reports whether all writes succeeded.
 */
#include "app/text/ViewSettings.h"

#include <string_view>

#include "lang/TextIds.h"
#include "settings/map/IMappedData.h"

#include <cstddef>

namespace s::app::text {

namespace ids = s::lang::ids;

// Both readViewSettings and writeViewSettings walk this table, so a bool added to ViewSettings
// without a row here is neither loaded nor saved; each string is both the settings key and the
// member's name.
const ViewFlag kViewFlags[] = {
    {u"FileName", &ViewSettings::FileName},
    {u"Size", &ViewSettings::Size},
    {u"FormatName", &ViewSettings::FormatName},
    {u"FormatBitRate", &ViewSettings::FormatBitRate},
    {u"FormatDuration", &ViewSettings::FormatDuration},
    {u"FormatMetadata", &ViewSettings::FormatMetadata},
    {u"VideoCodecName", &ViewSettings::VideoCodecName},
    {u"VideoBitRate", &ViewSettings::VideoBitRate},
    {u"VideoSize", &ViewSettings::VideoSize},
    {u"VideoFrameRate", &ViewSettings::VideoFrameRate},
    {u"VideoCodecTag", &ViewSettings::VideoCodecTag},
    {u"AudioCodecName", &ViewSettings::AudioCodecName},
    {u"AudioBitRate", &ViewSettings::AudioBitRate},
    {u"AudioChannels", &ViewSettings::AudioChannels},
    {u"AudioSampleRate", &ViewSettings::AudioSampleRate},
    {u"AudioSampleFormat", &ViewSettings::AudioSampleFormat},
    {u"Summary", &ViewSettings::Summary},
    {u"SizeComma", &ViewSettings::SizeComma},
    {u"FormatBitRateComma", &ViewSettings::FormatBitRateComma},
    {u"VideoBitRateComma", &ViewSettings::VideoBitRateComma},
    {u"AudioBitRateComma", &ViewSettings::AudioBitRateComma},
    {u"AudioSampleRateComma", &ViewSettings::AudioSampleRateComma},
};
// Derived from the array size, so adding a row needs no other change.
const int32_t kViewFlagCount = static_cast<int32_t>(sizeof(kViewFlags) / sizeof(kViewFlags[0]));

namespace {

// Each array's order must equal its enum's numeric values: keyOf indexes by the value and pick
// returns the index, e.g. SizeChoice::MB is 2 and kSizeKeys[2] is "MB". The last entry doubles as
// the fallback for unmatched text.
constexpr const char16_t* kSizeKeys[] = {u"Bytes", u"KB", u"MB", u"Auto"};
constexpr const char16_t* kNameKeys[] = {u"Short", u"Long", u"All"};
constexpr const char16_t* kPictureSizeKeys[] = {u"Short", u"All"};
constexpr const char16_t* kBitRateKeys[] = {u"bps", u"kbps", u"Auto"};

// Folds only ASCII A to Z by adding 32 ('M' 0x4D becomes 'm' 0x6D); every other character is
// compared as it is.
char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool equalsNoCase(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b)
        if (foldAscii(*a) != foldAscii(*b)) return false;
    // True only when both strings ended together, so "KB" against "KBX" is false even though the
    // shared part matched.
    return *a == *b;
}

// The position of the first key the text matches, else the last position.
template <std::size_t N>
int32_t pick(const char16_t* const (&keys)[N], const char16_t* text) {
    // A null text skips the search. The loop never tests the last key, since a miss returns that
    // position anyway: "mb" gives 2, while "GB" or "auto" both give 3 (Auto).
    if (text)
        for (std::size_t i = 0; i + 1 < N; ++i)
            if (equalsNoCase(keys[i], text)) return static_cast<int32_t>(i);
    return static_cast<int32_t>(N - 1);
}

} // namespace

// The enum value is used directly as the array index, so the choice must lie within its enum's
// range.
const char16_t* keyOf(SizeChoice choice) { return kSizeKeys[static_cast<int32_t>(choice)]; }
const char16_t* keyOf(NameChoice choice) { return kNameKeys[static_cast<int32_t>(choice)]; }
const char16_t* keyOf(PictureSizeChoice choice) { return kPictureSizeKeys[static_cast<int32_t>(choice)]; }
const char16_t* keyOf(BitRateChoice choice) { return kBitRateKeys[static_cast<int32_t>(choice)]; }

SizeChoice parseSizeChoice(const char16_t* text) { return static_cast<SizeChoice>(pick(kSizeKeys, text)); }
NameChoice parseNameChoice(const char16_t* text) { return static_cast<NameChoice>(pick(kNameKeys, text)); }
PictureSizeChoice parsePictureSizeChoice(const char16_t* text) {
    return static_cast<PictureSizeChoice>(pick(kPictureSizeKeys, text));
}
BitRateChoice parseBitRateChoice(const char16_t* text) {
    return static_cast<BitRateChoice>(pick(kBitRateKeys, text));
}

int32_t textIdOf(NameChoice choice) {
    switch (choice) {
    case NameChoice::Short: return ids::kNameShort;
    case NameChoice::Long: return ids::kNameLong;
    case NameChoice::All: return ids::kNameAll;
    }
    // Reached only for a value outside the enum's cases, e.g. an integer cast into NameChoice; it
    // falls back to the All text.
    return ids::kNameAll;
}

int32_t textIdOf(BitRateChoice choice) {
    switch (choice) {
    case BitRateChoice::Bps: return ids::kBps;
    case BitRateChoice::Kbps: return ids::kKbps;
    case BitRateChoice::Auto: return ids::kAuto;
    }
    return ids::kAuto;
}

void readViewSettings(s::map::IMappedData& store, const char16_t* section, ViewSettings& view) {
    // Every fallback comes from this default-constructed object, so a missing or unreadable key
    // keeps the value the struct declares.
    const ViewSettings defaults;
    view.TabIndex = store.getInt32(section, u"TabIndex", defaults.TabIndex);
    for (int32_t i = 0; i < kViewFlagCount; ++i)
        view.*(kViewFlags[i].member) = store.getBool(section, kViewFlags[i].key, defaults.*(kViewFlags[i].member));
    // The fallback is the default choice's own key text, so a missing key parses back to that
    // default; a stored "kb" matches "KB" because parsing ignores case.
    view.SizeType = parseSizeChoice(store.getString(section, u"SizeType", keyOf(defaults.SizeType)));
    view.FormatNameType = parseNameChoice(store.getString(section, u"FormatNameType", keyOf(defaults.FormatNameType)));
    view.VideoCodecNameType =
        parseNameChoice(store.getString(section, u"VideoCodecNameType", keyOf(defaults.VideoCodecNameType)));
    view.AudioCodecNameType =
        parseNameChoice(store.getString(section, u"AudioCodecNameType", keyOf(defaults.AudioCodecNameType)));
    view.VideoSizeType =
        parsePictureSizeChoice(store.getString(section, u"VideoSizeType", keyOf(defaults.VideoSizeType)));
    view.FormatBitRateType =
        parseBitRateChoice(store.getString(section, u"FormatBitRateType", keyOf(defaults.FormatBitRateType)));
    view.VideoBitRateType =
        parseBitRateChoice(store.getString(section, u"VideoBitRateType", keyOf(defaults.VideoBitRateType)));
    view.AudioBitRateType =
        parseBitRateChoice(store.getString(section, u"AudioBitRateType", keyOf(defaults.AudioBitRateType)));
}

namespace {

// Every write of the registry store reaches the disk on its own: a value stored already
// (same kind, same data) is left alone, so that saving an unchanged view costs no writes.
bool putInt(s::map::IMappedData& store, const char16_t* section, const char16_t* key, int32_t value) {
    // The two reads use different fallbacks, value and then ~value (for 5, that is -6). A stored
    // value that cannot be read as an integer returns the fallback, so only when both reads give
    // value is that integer really stored and the write skipped.
    if (store.valueExists(section, key) && store.getInt32(section, key, value) == value &&
        store.getInt32(section, key, ~value) == value)
        return true;
    return store.setInt32(section, key, value);
}

bool putBool(s::map::IMappedData& store, const char16_t* section, const char16_t* key, bool value) {
    // With !value as the fallback, getting value back means it was actually stored, not defaulted.
    if (store.valueExists(section, key) && store.getBool(section, key, !value) == value) return true;
    return store.setBool(section, key, value);
}

bool putString(s::map::IMappedData& store, const char16_t* section, const char16_t* key, const char16_t* value) {
    // The null fallback tells a missing key apart from a stored one. The comparison is
    // case-sensitive, so a stored "auto" differs from "Auto" and is rewritten.
    const char16_t* stored = store.getString(section, key, nullptr);
    if (stored && std::u16string_view(stored) == value) return true;
    return store.setString(section, key, value);
}

} // namespace

bool writeViewSettings(s::map::IMappedData& store, const char16_t* section, const ViewSettings& view) {
    // The section is opened before any value is compared or written.
    store.openSection(section);
    bool ok = putInt(store, section, u"TabIndex", view.TabIndex);
    for (int32_t i = 0; i < kViewFlagCount; ++i)
        ok = putBool(store, section, kViewFlags[i].key, view.*(kViewFlags[i].member)) && ok;
    ok = putString(store, section, u"SizeType", keyOf(view.SizeType)) && ok;
    ok = putString(store, section, u"FormatNameType", keyOf(view.FormatNameType)) && ok;
    ok = putString(store, section, u"VideoCodecNameType", keyOf(view.VideoCodecNameType)) && ok;
    ok = putString(store, section, u"AudioCodecNameType", keyOf(view.AudioCodecNameType)) && ok;
    ok = putString(store, section, u"VideoSizeType", keyOf(view.VideoSizeType)) && ok;
    ok = putString(store, section, u"FormatBitRateType", keyOf(view.FormatBitRateType)) && ok;
    ok = putString(store, section, u"VideoBitRateType", keyOf(view.VideoBitRateType)) && ok;
    ok = putString(store, section, u"AudioBitRateType", keyOf(view.AudioBitRateType)) && ok;
    return ok;
}

} // namespace s::app::text
