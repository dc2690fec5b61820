/*
 * Turns the kinoptic-info command line into Options: the output format and file, comparison,
 * folder walking, job count, language and Summary view settings, and supplies the usage text.
 * parseOptions reads argv once, from left to right. Options with a value accept both --name=value
 * and --name value, and small parse helpers match each value word in any case, writing the target
 * only on a match. After the loop, the output file's ending may choose the format, and the
 * combinations of --compare, --only-differences and files are checked. Every error comes back as a
 * message with false.
 */
#include "Options.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace kinoptic_info {

using namespace s::app::text;

namespace {

// strcasecmp ignores ASCII case only, so "KB", "kb" and "Kb" all match.
bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The choices as the command line takes them: exactly one of the listed words, any case.
// (The settings store is lenient and falls back to the last choice; a typo on the command
// line is better reported.)
bool parseSize(const char* text, SizeChoice& out) {
    static const struct {
        const char* word;
        SizeChoice choice;
    } words[] = {{"bytes", SizeChoice::Bytes}, {"kb", SizeChoice::KB}, {"mb", SizeChoice::MB}, {"auto", SizeChoice::Auto}};
    // return out = w.choice, true assigns with the comma operator and then returns true. With no
    // match, out keeps the caller's current choice and false lets the caller report the text.
    for (const auto& w : words)
        if (same(text, w.word)) return out = w.choice, true;
    return false;
}

// Same scheme as parseSize, for the three bit-rate words.
bool parseBitRate(const char* text, BitRateChoice& out) {
    static const struct {
        const char* word;
        BitRateChoice choice;
    } words[] = {{"bps", BitRateChoice::Bps}, {"kbps", BitRateChoice::Kbps}, {"auto", BitRateChoice::Auto}};
    for (const auto& w : words)
        if (same(text, w.word)) return out = w.choice, true;
    return false;
}

// Short, Long or All for how format and codec names are shown.
bool parseNames(const char* text, NameChoice& out) {
    static const struct {
        const char* word;
        NameChoice choice;
    } words[] = {{"short", NameChoice::Short}, {"long", NameChoice::Long}, {"all", NameChoice::All}};
    for (const auto& w : words)
        if (same(text, w.word)) return out = w.choice, true;
    return false;
}

// The picture size takes only Short and All.
bool parsePicture(const char* text, PictureSizeChoice& out) {
    if (same(text, "short")) return out = PictureSizeChoice::Short, true;
    if (same(text, "all")) return out = PictureSizeChoice::All, true;
    return false;
}

// Four spellings each way in any case, so "YES" sets true and "off" sets false. Any other word, an
// empty one included, fails and leaves out unchanged.
bool parseBool(const char* text, bool& out) {
    for (const char* yes : {"1", "true", "yes", "on"})
        if (same(text, yes)) return out = true, true;
    for (const char* no : {"0", "false", "no", "off"})
        if (same(text, no)) return out = false, true;
    return false;
}

// A settings key given in ASCII, compared with the wide key without regard to case.
bool sameKey(const char* ascii, const char16_t* key) {
    // Walks both strings until either ends and lowers A to Z by adding 32 in each. For example
    // "sizetype" and u"SizeType" compare unit by unit as equal.
    for (; *ascii && *key; ++ascii, ++key) {
        char16_t a = static_cast<unsigned char>(*ascii);
        char16_t k = *key;
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
        if (k >= u'A' && k <= u'Z') k = static_cast<char16_t>(k + 32);
        if (a != k) return false;
    }
    // Both must end together, so "Size" does not match "SizeType".
    return *ascii == 0 && *key == 0;
}

// --set KEY=VALUE: any view setting by its settings key.
bool setByKey(const std::string& assignment, ViewSettings& view, std::string& error) {
    // Splits at the first '=', so the value may itself contain '='; an empty value then fails the
    // word match below.
    size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
        error = "--set expects KEY=VALUE, got '" + assignment + "'";
        return false;
    }
    std::string key = assignment.substr(0, eq);
    std::string value = assignment.substr(eq + 1);
    const char* v = value.c_str();
    // The yes/no flags come from the kViewFlags table. Each entry pairs a settings key with a
    // pointer to a bool member, and view.*member lets parseBool write that member directly.
    for (int32_t i = 0; i < kViewFlagCount; ++i) {
        if (!sameKey(key.c_str(), kViewFlags[i].key)) continue;
        if (parseBool(v, view.*(kViewFlags[i].member))) return true;
        error = "'" + value + "' is not a yes/no value for " + key;
        return false;
    }
    // The choice settings are matched key by key; each helper writes its field only when the value
    // is one of its words.
    bool ok = true;
    if (sameKey(key.c_str(), u"SizeType"))
        ok = parseSize(v, view.SizeType);
    else if (sameKey(key.c_str(), u"FormatNameType"))
        ok = parseNames(v, view.FormatNameType);
    else if (sameKey(key.c_str(), u"VideoCodecNameType"))
        ok = parseNames(v, view.VideoCodecNameType);
    else if (sameKey(key.c_str(), u"AudioCodecNameType"))
        ok = parseNames(v, view.AudioCodecNameType);
    else if (sameKey(key.c_str(), u"VideoSizeType"))
        ok = parsePicture(v, view.VideoSizeType);
    else if (sameKey(key.c_str(), u"FormatBitRateType"))
        ok = parseBitRate(v, view.FormatBitRateType);
    else if (sameKey(key.c_str(), u"VideoBitRateType"))
        ok = parseBitRate(v, view.VideoBitRateType);
    else if (sameKey(key.c_str(), u"AudioBitRateType"))
        ok = parseBitRate(v, view.AudioBitRateType);
    else {
        // An unknown key is reported before its value is looked at.
        error = "unknown view setting '" + key + "'";
        return false;
    }
    // Reached only for a known key whose value is not one of its words.
    if (!ok) error = "'" + value + "' is not a choice of " + key;
    return ok;
}

} // namespace

// The option names and value words listed here are the ones parseOptions accepts, so a change to
// one needs the same change in the other.
std::string usageText() {
    return "Usage: kinoptic-info [OPTIONS] FILE...\n"
           "Shows what is inside video and audio files.\n"
           "\n"
           "Output (one of):\n"
           "  -s, --summary          the Summary text of each file (the default)\n"
           "  -d, --detailed         the Detailed text: the container and every stream\n"
           "  -a, --all              the Summary text, then the Detailed text\n"
           "  -j, --json             the whole media information record as JSON (an array\n"
           "                         of records when more than one FILE is given; a file\n"
           "                         that cannot be read gets a record with its name, an\n"
           "                         error code and a message)\n"
           "      --csv              a table: a header row and one row per file (file name,\n"
           "                         size, duration, container, video codec, picture size,\n"
           "                         frame rate, audio codec, channels, sample rate, bit\n"
           "                         rate); a cell that begins with = + - @ or a tab gets\n"
           "                         a leading ' so that spreadsheets do not run it\n"
           "      --output-format F  one of summary, detailed, all, json, csv (the options\n"
           "                         above), xml (the JSON's tree as XML, described by the\n"
           "                         schema share/kinoptic/kinoptic-report.xsd) or html (one\n"
           "                         page: the Summary and Detailed texts of every file)\n"
           "  -o, --output FILE      write the output to FILE instead of standard output:\n"
           "                         to a new file beside it that then replaces FILE, so\n"
           "                         FILE is never left half written. Without an output\n"
           "                         option, FILE's ending chooses: .txt (detailed),\n"
           "                         .json, .csv, .xml, .html or .htm\n"
           "      --compare          the files side by side: one row per Summary value, one\n"
           "                         column per file, rows whose values differ marked '*'\n"
           "                         (with --json: one object)\n"
           "      --only-differences with --compare: only the rows whose values differ\n"
           "\n"
           "Files:\n"
           "  -r, --recursive        walk the folders among the FILEs: a file is taken when\n"
           "                         its ending is a media ending, or when FFmpeg recognises\n"
           "                         its first bytes; links to folders are not followed\n"
           "      --jobs N           read N files at once (default: the number of cores,\n"
           "                         at most 8); the output is the same for every N\n"
           "\n"
           "Summary choices:\n"
           "      --size-unit U      file size in Bytes, KB, MB or Auto (default Auto)\n"
           "      --bit-rate-unit U  bit rates in bps, kbps or Auto (default Auto)\n"
           "      --names S          format and codec names: Short, Long or All (default All)\n"
           "      --picture-size S   picture size alone (Short) or with its aspect\n"
           "                         ratios (All, the default)\n"
           "      --no-commas        no thousands separators\n"
           "      --set KEY=VALUE    any view setting by its key, for example\n"
           "                         --set VideoCodecTag=no --set AudioBitRateType=bps\n"
           "\n"
           "  -l, --lang NAME        language of the texts, by its English name (default:\n"
           "                         the language last chosen in the window program,\n"
           "                         else the user's language, else English)\n"
           "  -h, --help             this text\n"
           "  -V, --version          the program's version\n"
           "\n"
           "When several files are given, each one's output starts with a line\n"
           "'==> FILE <=='. Errors go to standard error.\n"
           "In the texts and messages, control characters other than tab and line feed\n"
           "(and bytes that are not UTF-8) are shown as U+FFFD, so that text taken from a\n"
           "file cannot send escape sequences to the terminal; JSON escapes them instead,\n"
           "XML and HTML write markup characters as references.\n"
           "Exit status: 0 when every file was read, 1 when any was not or the output\n"
           "could not be written (then an existing FILE of -o is left as it was), 2 for\n"
           "wrong usage.\n";
}

// Fills options starting at argv[1] and stops at the first problem with a message in error. Fields
// set before that point stay set.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool outputChosen = false;
    bool onlyFiles = false;
    // Giving the same output twice is allowed; only a different second choice fails. For example,
    // -j --output-format json passes, while -s --csv fails naming --csv.
    auto chooseOutput = [&](Output output, const char* name) {
        if (outputChosen && options.output != output) {
            error = std::string("only one of --summary, --detailed, --all, --json, --csv and --output-format can be "
                                "given (") +
                    name + ")";
            return false;
        }
        options.output = output;
        outputChosen = true;
        return true;
    };

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Arguments not starting with '-', empty arguments, a lone "-" and everything after "--"
        // are files, kept in order.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        // --name=value and --name value are both accepted for options with a value.
        std::string name = arg;
        std::string value;
        bool hasInlineValue = false;
        // Only long options split at '='. A short option such as -o takes its value from the next
        // argument, and "-o=x" is reported as an unknown option.
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasInlineValue = true;
            }
        }
        // Uses the inline value when there is one. Otherwise it takes the next argument and
        // advances i past it, so even "-x" after --output becomes the value; at the end of argv it
        // fails.
        auto takeValue = [&]() -> bool {
            if (hasInlineValue) return true;
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Options without a value reject an inline one, as in --help=1.
        auto noValue = [&]() -> bool {
            if (!hasInlineValue) return true;
            error = "option " + name + " takes no value";
            return false;
        };

        if (name == "-h" || name == "--help") {
            if (!noValue()) return false;
            options.help = true;
        } else if (name == "-V" || name == "--version") {
            if (!noValue()) return false;
            options.version = true;
        } else if (name == "-s" || name == "--summary") {
            if (!noValue() || !chooseOutput(Output::Summary, "--summary")) return false;
        } else if (name == "-d" || name == "--detailed") {
            if (!noValue() || !chooseOutput(Output::Detailed, "--detailed")) return false;
        } else if (name == "-a" || name == "--all") {
            if (!noValue() || !chooseOutput(Output::All, "--all")) return false;
        } else if (name == "-j" || name == "--json") {
            if (!noValue() || !chooseOutput(Output::Json, "--json")) return false;
        } else if (name == "--csv") {
            if (!noValue() || !chooseOutput(Output::Csv, "--csv")) return false;
        } else if (name == "--output-format") {
            if (!takeValue()) return false;
            static const struct {
                const char* word;
                Output output;
            } formats[] = {{"summary", Output::Summary}, {"detailed", Output::Detailed}, {"all", Output::All},
                           {"json", Output::Json},       {"csv", Output::Csv},           {"xml", Output::Xml},
                           {"html", Output::Html}};
            bool known = false;
            // The whole table is walked even though at most one word can match.
            for (const auto& f : formats) {
                if (!same(value.c_str(), f.word)) continue;
                if (!chooseOutput(f.output, "--output-format")) return false;
                known = true;
            }
            if (!known) {
                error = "'" + value + "' is not an output format (summary, detailed, all, json, csv, xml, html)";
                return false;
            }
        } else if (name == "-o" || name == "--output") {
            if (!takeValue()) return false;
            // An empty name, as from --output=, is refused.
            if (value.empty()) {
                error = "option " + name + " needs a file name";
                return false;
            }
            options.outputFile = value;
        } else if (name == "--compare") {
            if (!noValue()) return false;
            options.compare = true;
        } else if (name == "--only-differences") {
            if (!noValue()) return false;
            options.onlyDifferences = true;
        } else if (name == "-r" || name == "--recursive") {
            if (!noValue()) return false;
            options.recursive = true;
        } else if (name == "--jobs") {
            if (!takeValue()) return false;
            char* end = nullptr;
            // Only a whole decimal number from 1 to 1024 passes, because end must reach the
            // terminator: "4x", "" and "0" fail.
            const long jobs = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || jobs < 1 || jobs > 1024) {
                error = "'" + value + "' is not a number of jobs (1 or more)";
                return false;
            }
            options.jobs = static_cast<int32_t>(jobs);
        } else if (name == "-l" || name == "--lang") {
            if (!takeValue()) return false;
            options.language = value;
        } else if (name == "--size-unit") {
            if (!takeValue()) return false;
            if (!parseSize(value.c_str(), options.view.SizeType)) {
                error = "'" + value + "' is not a size unit (Bytes, KB, MB, Auto)";
                return false;
            }
        } else if (name == "--bit-rate-unit") {
            if (!takeValue()) return false;
            BitRateChoice unit;
            if (!parseBitRate(value.c_str(), unit)) {
                error = "'" + value + "' is not a bit-rate unit (bps, kbps, Auto)";
                return false;
            }
            // One unit applies to the format, video and audio bit rates together; a later --set
            // can still change one of them, since arguments are read in order.
            options.view.FormatBitRateType = options.view.VideoBitRateType = options.view.AudioBitRateType = unit;
        } else if (name == "--names") {
            if (!takeValue()) return false;
            NameChoice style;
            if (!parseNames(value.c_str(), style)) {
                error = "'" + value + "' is not a name style (Short, Long, All)";
                return false;
            }
            // One style applies to the format, video codec and audio codec names together.
            options.view.FormatNameType = options.view.VideoCodecNameType = options.view.AudioCodecNameType = style;
        } else if (name == "--picture-size") {
            if (!takeValue()) return false;
            if (!parsePicture(value.c_str(), options.view.VideoSizeType)) {
                error = "'" + value + "' is not a picture-size style (Short, All)";
                return false;
            }
        } else if (name == "--no-commas") {
            if (!noValue()) return false;
            // Turns off the thousands separators for the file size, the three bit rates and the
            // sample rate.
            ViewSettings& v = options.view;
            v.SizeComma = v.FormatBitRateComma = v.VideoBitRateComma = v.AudioBitRateComma = v.AudioSampleRateComma =
                false;
        } else if (name == "--set") {
            // setByKey writes its own error text.
            if (!takeValue() || !setByKey(value, options.view, error)) return false;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // Without an output option the ending of the output file chooses, as the window's Save Report
    // does; a comparison is a table of Summary values, or JSON.
    Output byEnding = Output::Summary;
    // The ending chooses the format only when no output option was given and formatOfFileName
    // recognises it. With --compare only an ending that gives JSON is taken; any other keeps the
    // Summary.
    if (!outputChosen && !options.outputFile.empty() &&
        s::app::text::report::formatOfFileName(options.outputFile, &byEnding) &&
        (!options.compare || byEnding == Output::Json))
        options.output = byEnding;
    // Checked after the ending is applied, so --csv or --detailed given with --compare fails here.
    if (options.compare && options.output != Output::Summary && options.output != Output::Json) {
        error = "--compare goes with the Summary or with --json only";
        return false;
    }
    if (options.onlyDifferences && !options.compare) {
        error = "--only-differences goes with --compare only";
        return false;
    }
    // --help and --version need no files; every other use needs at least one FILE.
    if (!options.help && !options.version && options.files.empty()) {
        error = "no FILE given";
        return false;
    }
    return true;
}

} // namespace kinoptic_info
