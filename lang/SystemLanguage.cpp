/*
 * Turns a locale text, such as the value of LC_ALL, LC_MESSAGES or LANG, into a 16-bit language
 * identifier, and turns that identifier into the name the language pack is searched with.
 * idFromLocale strips the modifier and codeset and splits language from territory. It then tries
 * the pair in kVariants and, failing that, the language alone in kLocaleCodes. rawNameOf goes the
 * other way: it tries the exact identifier in kFullNames and then its low byte in kPrimaryNames,
 * and nameOf recases the result. systemLanguageName chains idFromEnvironment and nameOf once per
 * process.
 */
#include "lang/SystemLanguage.h"

#include "platform/text/Text.h"

#include <cstdlib>
#include <cstring>

namespace s::lang {

namespace {

// An exact identifier and its name; rawNameOf tries these before the low byte, so 0x0404 and
// 0x0804, which share low byte 0x04, get different names instead of both being "CHINESE".
struct FullName {
    // Compared with the whole identifier, sub-language bits included.
    uint16_t id;
    // Upper case with underscores; nameOf recases it for display.
    const char* name;
};

// Identifiers whose sub-language decides the name.
constexpr FullName kFullNames[] = {
    {0x0004, "CHINESE_SIMPLIFIED"},  {0x0804, "CHINESE_SIMPLIFIED"},  {0x1004, "CHINESE_SIMPLIFIED"},
    {0x0404, "CHINESE_TRADITIONAL"}, {0x0C04, "CHINESE_TRADITIONAL"}, {0x1404, "CHINESE_TRADITIONAL"},
    {0x7C04, "CHINESE_TRADITIONAL"}, {0x001A, "CROATIAN"},            {0x041A, "CROATIAN"},
    {0x101A, "CROATIAN"},            {0x0416, "PORTUGUESE_BRAZILIAN"}, {0x0816, "PORTUGUESE_PORTUGAL"},
    {0x081A, "SERBIAN_LATIN"},       {0x181A, "SERBIAN_LATIN"},       {0x0C1A, "SERBIAN_CYRILLIC"},
    {0x1C1A, "SERBIAN_CYRILLIC"},    {0x7C1A, "SERBIAN"},             {0x201A, "BOSNIAN"},
    {0x042E, "UPPER_SORBIAN"},       {0x082E, "LOWER_SORBIAN"},
};

// The names of the primary languages (the low eight bits), by their platform numbers.
struct PrimaryName {
    // Matched against id & 0xFF only, so every sub-language of one primary language shares this
    // name.
    uint8_t primary;
    const char* name;
};

// Searched from the front, first match wins; a low byte found nowhere here makes rawNameOf answer
// "Unknown".
constexpr PrimaryName kPrimaryNames[] = {
    {0x01, "ARABIC"},      {0x02, "BULGARIAN"},     {0x03, "CATALAN"},     {0x04, "CHINESE"},
    {0x05, "CZECH"},       {0x06, "DANISH"},        {0x07, "GERMAN"},      {0x08, "GREEK"},
    {0x09, "ENGLISH"},     {0x0A, "SPANISH"},       {0x0B, "FINNISH"},     {0x0C, "FRENCH"},
    {0x0D, "HEBREW"},      {0x0E, "HUNGARIAN"},     {0x0F, "ICELANDIC"},   {0x10, "ITALIAN"},
    {0x11, "JAPANESE"},    {0x12, "KOREAN"},        {0x13, "DUTCH"},       {0x14, "NORWEGIAN"},
    {0x15, "POLISH"},      {0x16, "PORTUGUESE"},    {0x17, "ROMANSH"},     {0x18, "ROMANIAN"},
    {0x19, "RUSSIAN"},     {0x1A, "SERBIAN"},       {0x1B, "SLOVAK"},      {0x1C, "ALBANIAN"},
    {0x1D, "SWEDISH"},     {0x1E, "THAI"},          {0x1F, "TURKISH"},     {0x20, "URDU"},
    {0x21, "INDONESIAN"},  {0x22, "UKRAINIAN"},     {0x23, "BELARUSIAN"},  {0x24, "SLOVENIAN"},
    {0x25, "ESTONIAN"},    {0x26, "LATVIAN"},       {0x27, "LITHUANIAN"},  {0x28, "TAJIK"},
    {0x29, "PERSIAN"},     {0x2A, "VIETNAMESE"},    {0x2B, "ARMENIAN"},    {0x2C, "AZERI"},
    {0x2D, "BASQUE"},      {0x2F, "MACEDONIAN"},    {0x32, "TSWANA"},      {0x34, "XHOSA"},
    {0x35, "ZULU"},        {0x36, "AFRIKAANS"},     {0x37, "GEORGIAN"},    {0x38, "FAEROESE"},
    {0x39, "HINDI"},       {0x3A, "MALTESE"},       {0x3B, "SAMI"},        {0x3C, "IRISH"},
    {0x3E, "MALAY"},       {0x3F, "KAZAK"},         {0x40, "KYRGYZ"},      {0x41, "SWAHILI"},
    {0x42, "TURKMEN"},     {0x43, "UZBEK"},         {0x44, "TATAR"},       {0x45, "BENGALI"},
    {0x46, "PUNJABI"},     {0x47, "GUJARATI"},      {0x48, "ORIYA"},       {0x49, "TAMIL"},
    {0x4A, "TELUGU"},      {0x4B, "KANNADA"},       {0x4C, "MALAYALAM"},   {0x4D, "ASSAMESE"},
    {0x4E, "MARATHI"},     {0x4F, "SANSKRIT"},      {0x50, "MONGOLIAN"},   {0x51, "TIBETAN"},
    {0x52, "WELSH"},       {0x53, "KHMER"},         {0x54, "LAO"},         {0x56, "GALICIAN"},
    {0x57, "KONKANI"},     {0x59, "SINDHI"},        {0x5A, "SYRIAC"},      {0x5B, "SINHALESE"},
    {0x5D, "INUKTITUT"},   {0x5E, "AMHARIC"},       {0x5F, "TAMAZIGHT"},   {0x60, "KASHMIRI"},
    {0x61, "NEPALI"},      {0x62, "FRISIAN"},       {0x63, "PASHTO"},      {0x64, "FILIPINO"},
    {0x65, "DIVEHI"},      {0x68, "HAUSA"},         {0x6A, "YORUBA"},      {0x6B, "QUECHUA"},
    {0x6C, "SOTHO"},       {0x6D, "BASHKIR"},       {0x6E, "LUXEMBOURGISH"}, {0x6F, "GREENLANDIC"},
    {0x70, "IGBO"},        {0x73, "TIGRIGNA"},      {0x78, "YI"},          {0x7A, "MAPUDUNGUN"},
    {0x7C, "MOHAWK"},      {0x7E, "BRETON"},        {0x80, "UIGHUR"},      {0x81, "MAORI"},
    {0x82, "OCCITAN"},     {0x83, "CORSICAN"},      {0x84, "ALSATIAN"},    {0x85, "YAKUT"},
    {0x86, "KICHE"},       {0x87, "KINYARWANDA"},   {0x88, "WOLOF"},       {0x8C, "DARI"},
};

// Locale language codes (ISO 639) and the identifier of their main variety.
struct LocaleCode {
    // Lower case, compared after idFromLocale has lowered the locale's language; several codes may
    // share one identifier, as "he" and "iw" do.
    const char* code;
    uint16_t id;
};

// Tried only after kVariants found no pair: "de_AT" is taken by kVariants (0x0C07), while "de_LU"
// falls through to "de" here and gives 0x0407.
constexpr LocaleCode kLocaleCodes[] = {
    {"ar", 0x0401},  {"bg", 0x0402},  {"ca", 0x0403},  {"zh", 0x0804},  {"cs", 0x0405},  {"da", 0x0406},
    {"de", 0x0407},  {"el", 0x0408},  {"en", 0x0409},  {"es", 0x0C0A},  {"fi", 0x040B},  {"fr", 0x040C},
    {"he", 0x040D},  {"iw", 0x040D},  {"hu", 0x040E},  {"is", 0x040F},  {"it", 0x0410},  {"ja", 0x0411},
    {"ko", 0x0412},  {"nl", 0x0413},  {"nb", 0x0414},  {"no", 0x0414},  {"nn", 0x0814},  {"pl", 0x0415},
    {"pt", 0x0416},  {"rm", 0x0417},  {"ro", 0x0418},  {"ru", 0x0419},  {"hr", 0x041A},  {"sk", 0x041B},
    {"sq", 0x041C},  {"sv", 0x041D},  {"th", 0x041E},  {"tr", 0x041F},  {"ur", 0x0420},  {"id", 0x0421},
    {"in", 0x0421},  {"uk", 0x0422},  {"be", 0x0423},  {"sl", 0x0424},  {"et", 0x0425},  {"lv", 0x0426},
    {"lt", 0x0427},  {"tg", 0x0428},  {"fa", 0x0429},  {"vi", 0x042A},  {"hy", 0x042B},  {"az", 0x042C},
    {"eu", 0x042D},  {"hsb", 0x042E}, {"dsb", 0x082E}, {"mk", 0x042F},  {"tn", 0x0432},  {"xh", 0x0434},
    {"zu", 0x0435},  {"af", 0x0436},  {"ka", 0x0437},  {"fo", 0x0438},  {"hi", 0x0439},  {"mt", 0x043A},
    {"se", 0x043B},  {"ga", 0x083C},  {"ms", 0x043E},  {"kk", 0x043F},  {"ky", 0x0440},  {"sw", 0x0441},
    {"tk", 0x0442},  {"uz", 0x0443},  {"tt", 0x0444},  {"bn", 0x0445},  {"pa", 0x0446},  {"gu", 0x0447},
    {"or", 0x0448},  {"ta", 0x0449},  {"te", 0x044A},  {"kn", 0x044B},  {"ml", 0x044C},  {"as", 0x044D},
    {"mr", 0x044E},  {"sa", 0x044F},  {"mn", 0x0450},  {"bo", 0x0451},  {"cy", 0x0452},  {"km", 0x0453},
    {"lo", 0x0454},  {"gl", 0x0456},  {"kok", 0x0457}, {"sd", 0x0859},  {"syr", 0x045A}, {"si", 0x045B},
    {"iu", 0x085D},  {"am", 0x045E},  {"ber", 0x085F}, {"tzm", 0x085F}, {"ks", 0x0460},  {"ne", 0x0461},
    {"fy", 0x0462},  {"ps", 0x0463},  {"fil", 0x0464}, {"tl", 0x0464},  {"dv", 0x0465},  {"ha", 0x0468},
    {"yo", 0x046A},  {"qu", 0x046B},  {"quz", 0x046B}, {"nso", 0x046C}, {"ba", 0x046D},  {"lb", 0x046E},
    {"kl", 0x046F},  {"ig", 0x0470},  {"ti", 0x0473},  {"ii", 0x0478},  {"arn", 0x047A}, {"moh", 0x047C},
    {"br", 0x047E},  {"ug", 0x0480},  {"mi", 0x0481},  {"oc", 0x0482},  {"co", 0x0483},  {"gsw", 0x0484},
    {"sah", 0x0485}, {"quc", 0x0486}, {"rw", 0x0487},  {"wo", 0x0488},  {"prs", 0x048C},
};

// Territory variants that change the identifier.
struct Variant {
    // Both texts must match exactly; a locale without a territory has an empty territory and never
    // matches an entry here.
    const char* code;
    // Upper case, compared after idFromLocale has raised the locale's territory.
    const char* territory;
    uint16_t id;
};

constexpr Variant kVariants[] = {
    {"zh", "CN", 0x0804}, {"zh", "SG", 0x1004}, {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04},
    {"zh", "MO", 0x1404}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816}, {"en", "GB", 0x0809},
    {"en", "AU", 0x0C09}, {"en", "CA", 0x1009}, {"de", "AT", 0x0C07}, {"de", "CH", 0x0807},
    {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C}, {"es", "MX", 0x080A},
    {"nl", "BE", 0x0813}, {"sv", "FI", 0x081D}, {"it", "CH", 0x0810}, {"bs", "BA", 0x141A},
};

} // namespace

// Example: "de_DE.UTF-8" has no '@', is cut at '.' to "de_DE", splits into "de" and "DE", finds no
// variant, and kLocaleCodes gives 0x0407.
uint16_t SystemLanguage::idFromLocale(const char* locale) {
    // A null or empty locale counts as English, as "C" does.
    if (!locale || !*locale) return 0x0409;
    // language[_territory][.codeset][@modifier]
    std::string text(locale);
    std::string modifier;
    // The modifier is cut off first because it follows the codeset ("sr_RS.UTF-8@latin"); cutting
    // at the dot first would lose it.
    size_t at = text.find('@');
    if (at != std::string::npos) {
        modifier = text.substr(at + 1);
        text.resize(at);
    }
    size_t dot = text.find('.');
    if (dot != std::string::npos) text.resize(dot);
    // Runs after the codeset is gone, so "C.UTF-8" is English too, and so is a text that was only
    // ".UTF-8".
    if (text == "C" || text == "POSIX" || text.empty()) return 0x0409;
    std::string language = text;
    std::string territory;
    // Either '_' or '-' splits, so "pt-BR" and "pt_BR" both give 0x0416; only the first separator
    // splits, and the rest stays in the territory.
    size_t underscore = text.find_first_of("_-");
    if (underscore != std::string::npos) {
        language = text.substr(0, underscore);
        territory = text.substr(underscore + 1);
    }
    // ASCII-only case folding: "PT_br" becomes language "pt" and territory "BR".
    for (char& c : language) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (char& c : territory) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);

    // Serbian: Cyrillic unless the modifier asks for the Latin script.
    if (language == "sr") return modifier == "latin" || modifier == "Latn" ? 0x081A : 0x0C1A;
    // Decided before kVariants, so the territory is ignored; only the modifier "cyrillic" gives
    // 0x201A, anything else 0x141A.
    if (language == "bs") return modifier == "cyrillic" ? 0x201A : 0x141A;
    for (const Variant& v : kVariants)
        if (language == v.code && territory == v.territory) return v.id;
    for (const LocaleCode& c : kLocaleCodes)
        if (language == c.code) return c.id;
    // An unknown language gives 0, which rawNameOf turns into "Unknown".
    return 0;
}

// Only the first set, non-empty value is parsed, even when it yields 0; the later variables are
// then not consulted. With all three unset or empty the answer is English.
uint16_t SystemLanguage::idFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value) return idFromLocale(value);
    return 0x0409;
}

// Example: 0x0C07 is not in kFullNames, its low byte 0x07 finds "GERMAN"; 0 finds neither table
// and gives "Unknown".
const char* SystemLanguage::rawNameOf(uint16_t id) {
    for (const FullName& f : kFullNames)
        if (f.id == id) return f.name;
    uint8_t primary = static_cast<uint8_t>(id & 0xFF);
    for (const PrimaryName& p : kPrimaryNames)
        if (p.primary == primary) return p.name;
    return "Unknown";
}

// Example: 0x0404 gives "CHINESE_TRADITIONAL", lowered to "chinese_traditional", then
// "Chinese_traditional".
std::u16string SystemLanguage::nameOf(uint16_t id) {
    const char* raw = rawNameOf(id);
    // Each byte becomes one UTF-16 unit, which keeps the ASCII names exact.
    std::u16string name(raw, raw + std::strlen(raw));
    // Lower case, then the first letter upper case.
    plat::text::toLower(name.data(), static_cast<int32_t>(name.size()));
    // Only an ASCII a–z first letter is raised; an empty name is left as it is.
    if (!name.empty() && name[0] >= u'a' && name[0] <= u'z') name[0] = static_cast<char16_t>(name[0] - 32);
    return name;
}

// A function-local static: built on the first call (initialization is thread-safe in C++), so
// later changes to the environment are not seen, and the returned pointer stays valid for the rest
// of the process.
const char16_t* systemLanguageName() {
    static const std::u16string name = SystemLanguage::nameOf(
        SystemLanguage::idFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
    return name.c_str();
}

} // namespace s::lang
