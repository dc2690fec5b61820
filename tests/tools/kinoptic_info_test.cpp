// kinoptic-info as its users run it: output shapes, errors and exit statuses.
#include "platform/registry/Registry.h"
#include "settings/reg/MappedData.h"
#include "tests/support/VersionWindowText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared so that run() can hand the test process's whole environment to the child, including the
// LC_ALL and XDG_CONFIG_HOME the fixture sets.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Media made by tests/media/make_media.sh: from the fixture's folder, else made once here.
const std::string& mediaDir() {
    // The lambda runs once per process, on the first call. An empty result means the media could
    // be neither found nor made, and SetUp turns that into a failed assertion.
    static const std::string dir = [] {
        const char* given = std::getenv("KN_TEST_MEDIA");
        // KN_TEST_MEDIA is used only when it holds good/h264_aac.mp4, so a folder set in the
        // environment but without media is ignored.
        if (given && fs::exists(fs::path(given) / "good" / "h264_aac.mp4")) return std::string(given);
        std::string made = (fs::temp_directory_path() / "kn-info-media-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which std::string::data() allows because it
        // returns a writable pointer.
        if (!::mkdtemp(made.data())) return std::string();
        // Both the script path and the target are wrapped in single quotes, so spaces in either
        // path are kept.
        std::string command = std::string("sh '") + KN_SOURCE_DIR + "/tests/media/make_media.sh' '" + made + "'";
        if (std::system(command.c_str()) != 0) return std::string();
        // A function-local static whose destructor removes the folder made here at process exit. A
        // folder given through KN_TEST_MEDIA is never removed, because this line is reached only
        // after one is made.
        static struct Remover {
            std::string path;
            ~Remover() {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        } remover{made};
        return made;
    }();
    return dir;
}

// Joins a path relative to the media folder; "good/sound.flac" becomes <media>/good/sound.flac.
std::string media(const std::string& relative) { return mediaDir() + "/" + relative; }

// Outcome of one run: the exit status, plus standard output and standard error as raw bytes.
struct RunResult {
    int status = -1; // exit status; -1 when the program did not end by itself
    std::string out;
    std::string err;
};

// Reads a whole file as bytes. A missing or unreadable file gives an empty string, which run()
// relies on when the child was never started.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the program with `args`, its output captured in files of a private folder (standard
// output goes to `outputTo` instead when one is given). A program that has not ended after 60
// seconds is killed and reported with status -1.
RunResult run(const std::vector<std::string>& args, const std::string& outputTo = "") {
    // Runs KN_INFO_PROGRAM with args and captures its output in a private temporary folder.
    // Without that folder nothing is run, and the result keeps status -1 and empty texts.
    RunResult result;
    std::string dir = (fs::temp_directory_path() / "kn-info-run-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return result;
    std::string outPath = dir + "/out", errPath = dir + "/err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a program that reads it gets end of file at once instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Mode 0600 applies only when the file is created; an existing target such as /dev/full is
    // opened as it is.
    posix_spawn_file_actions_addopen(&actions, 1, outputTo.empty() ? outPath.c_str() : outputTo.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::string program = KN_INFO_PROGRAM;
    argv.push_back(program.data());
    // argv needs writable char pointers, so the arguments are copied, and the copies and program
    // must live until posix_spawn returns.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // The child gets environ as it stands at this call, so any setenv in a test must come before
    // run().
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int wstatus = 0;
        for (;;) {
            // Polling with WNOHANG every 10 ms lets the loop check the 60-second deadline, where a
            // blocking wait could hang on a stuck program.
            pid_t done = waitpid(pid, &wstatus, WNOHANG);
            if (done == pid) {
                // Only a normal exit sets the status. A child ended by a signal, including one
                // killed at the deadline, leaves -1.
                if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                // The killed child is waited for, so it leaves no zombie behind.
                waitpid(pid, &wstatus, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Both files are read after the child has ended, and the folder is removed, so each run leaves
    // nothing behind.
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return result;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A strict JSON checker: true when `text` is exactly one JSON value. Strings must not hold raw
// control characters; escapes must be well formed.
class JsonChecker {
public:
    // Keeps a reference to the text, so the text must outlive the checker; a temporary used in one
    // full expression is enough.
    explicit JsonChecker(const std::string& text) : s_(text) {}
    // True only for one value followed by nothing but whitespace, so "{} x" fails.
    bool valid() {
        if (!value()) return false;
        space();
        return i_ == s_.size();
    }

private:
    // Skips the four whitespace characters JSON allows, and nothing else.
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
    }
    // Skips whitespace first, so callers can match punctuation anywhere between tokens.
    bool eat(char c) {
        space();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    // Matches w at the current position without skipping whitespace. value() calls space() before
    // dispatching here, so none is left.
    bool word(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        if (s_.compare(i_, n, w) != 0) return false;
        i_ += n;
        return true;
    }
    bool string() {
        if (!eat('"')) return false;
        while (i_ < s_.size()) {
            // Reads raw bytes. Bytes of 0x80 and above pass unchecked, so UTF-8 text inside
            // strings is accepted as it stands.
            unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') return true;
            // A raw byte below 0x20, such as a tab or ESC, must be escaped, so meeting one fails
            // the string.
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (i_ >= s_.size()) return false;
            char e = s_[i_++];
            if (e == 'u') {
                for (int k = 0; k < 4; ++k)
                    if (i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_++]))) return false;
            } else if (!contains("\"\\/bfnrt", std::string(1, e))) {
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    // Accepts an optional minus, then any run of digits, '.', 'e', 'E' and '+', and needs at least
    // one character. It only tells a number-like token from nothing.
    bool number() {
        size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                                  s_[i_] == 'e' || s_[i_] == 'E' || s_[i_] == '+'))
            ++i_;
        return i_ > start;
    }
    bool value() {
        space();
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '{') {
            ++i_;
            if (eat('}')) return true;
            // Each member is a string key, a colon, then a value; a comma loops back for the next
            // member. The empty object was already handled by the eat('}') just before.
            do {
                space();
                if (!string() || !eat(':') || !value()) return false;
            } while (eat(','));
            return eat('}');
        }
        if (c == '[') {
            ++i_;
            if (eat(']')) return true;
            do {
                if (!value()) return false;
            } while (eat(','));
            return eat(']');
        }
        if (c == '"') return string();
        if (c == 't') return word("true");
        if (c == 'f') return word("false");
        if (c == 'n') return word("null");
        // Anything else is tried as a number, so a stray letter fails there.
        return number();
    }
    const std::string& s_;
    size_t i_ = 0;
};

// Every test gets LC_ALL=C, its own empty XDG_CONFIG_HOME folder and a check that the media exist.
// TearDown removes the folder.
class KinopticInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // The texts follow the user's language; these tests read the English ones.
        setenv("LC_ALL", "C", 1);
        // The user's own settings (a stored language) must not reach the program.
        std::string config = (fs::temp_directory_path() / "kn-info-config-XXXXXX").string();
        // A fresh folder per test, so no settings from the user or from another test are visible.
        ASSERT_NE(::mkdtemp(config.data()), nullptr);
        config_ = config;
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        // closeStore runs after the new folder is set, here and again in TearDown, bracketing each
        // test's use of the settings store.
        plat::registry::closeStore();
        ASSERT_FALSE(mediaDir().empty()) << "test media could not be made";
    }
    void TearDown() override {
        plat::registry::closeStore();
        std::error_code ignored;
        fs::remove_all(config_, ignored);
    }

    // Stores the window program's language choice in the settings of XDG_CONFIG_HOME and
    // closes the database, as the window program leaves it.
    static void storeLanguage(const char16_t* name) {
        // Each helper opens, uses and releases the store and then closes it, so the program run
        // next finds the database closed, as the comment says the window program leaves it.
        auto* store = s::reg::MappedData::open(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
        EXPECT_TRUE(store->setString(u"Language", u"", name));
        store->release();
        plat::registry::closeStore();
    }
    // The stored choice as the window program reads it.
    static std::u16string storedLanguage() {
        auto* store = s::reg::MappedData::open(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
        std::u16string name = store->getString(u"Language", u"", u"<none>");
        store->release();
        plat::registry::closeStore();
        return name;
    }

    std::string config_;
};

} // namespace

TEST_F(KinopticInfo, SummaryOfAFile) {
    RunResult r = run({media("good/h264_aac.mp4")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // rfind(x, 0) == 0 is the "starts with" test used throughout. The size that follows is not
    // checked.
    EXPECT_EQ(r.out.rfind("File Name: h264_aac.mp4\nFile Size: ", 0), 0u) << r.out;
    // A blank line separates sections, so [Container] follows "\n\n". The clip lasts one second,
    // which gives the Duration shown.
    EXPECT_TRUE(contains(r.out, "\n\n[Container]\nFormat: MOV,MP4,M4A,3GP,3G2,MJ2  (QuickTime / MOV)\n"
                                "Duration: 00:00:01.00\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "\n[Metadata]\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "title: Kinoptic Test\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n[Video]\nCodec: H264  (")) << r.out;
    EXPECT_TRUE(contains(r.out, "Picture Size: 64x48  (PAR 1:1, DAR 4:3)\nFrame Rate: 25.00 fps\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n[Audio]\nCodec: AAC  (")) << r.out;
    // Summary output groups thousands with a comma ("44,100 Hz"), the default that the next test
    // turns off.
    EXPECT_TRUE(contains(r.out, "Channels: Stereo\nSample Rate: 44,100 Hz\n")) << r.out;
    // Nothing of the probe's report or FFmpeg's log gets in.
    EXPECT_FALSE(contains(r.out, "[STREAM]")) << r.out;
    // No line opens with "[/", the closing tag form of the probe's report.
    EXPECT_FALSE(contains(r.out, "[/")) << r.out;
}

TEST_F(KinopticInfo, SummaryChoicesFromTheCommandLine) {
    // Each option changes one field from its default. --set AudioChannels=no drops the Channels
    // line. With --no-commas the rate is 44100 Hz, and 44100 × 2 × 16 = 1,411,200 bit/s is printed
    // as 1411 kbps.
    RunResult r = run({"--size-unit", "Bytes", "--no-commas", "--names=Short", "--picture-size", "short", "--bit-rate-unit",
                 "kbps", "--set", "AudioChannels=no", media("good/pcm_s16.wav")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The size in bytes must equal the file's size on disk, digit for digit.
    std::uintmax_t size = fs::file_size(media("good/pcm_s16.wav"));
    EXPECT_TRUE(contains(r.out, "File Size: " + std::to_string(size) + " Bytes\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Format: WAV\n")) << r.out;
    // PCM: 44100 Hz x 2 channels x 16 bits.
    EXPECT_TRUE(contains(r.out, "Codec: PCM_S16LE\nSample Rate: 44100 Hz\nSample Data Format: 16 bits (Integer)\n"
                                "Bit Rate: 1411 kbps\n"))
        << r.out;
    EXPECT_FALSE(contains(r.out, "Channels:")) << r.out;
}

TEST_F(KinopticInfo, DetailedAndAll) {
    // Detailed output has its own headings, [Format] and one [Stream #n] per stream, and no
    // [Container].
    RunResult d = run({"--detailed", media("good/vp9_opus.mkv")});
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out.rfind("File Name: vp9_opus.mkv\nFile Size (Bytes): ", 0), 0u) << d.out;
    EXPECT_TRUE(contains(d.out, "\n[Format]\nFormat (Short Name): matroska,webm\n")) << d.out;
    EXPECT_TRUE(contains(d.out, "Number of Streams: 3\n")) << d.out;
    EXPECT_TRUE(contains(d.out, "\n[Stream #0]\nType: Video\nCodec (Short Name): vp9\n")) << d.out;
    EXPECT_TRUE(contains(d.out, "\n[Stream #1]\nType: Audio\n")) << d.out;
    EXPECT_TRUE(contains(d.out, "\n[Stream #2]\nType: Sub Title\n")) << d.out;
    EXPECT_TRUE(contains(d.out, "language: eng\ntitle: Opus Track\n")) << d.out;
    EXPECT_FALSE(contains(d.out, "[Container]")) << d.out;

    // --all puts the Summary first, so [Container] comes before [Format], and the whole Detailed
    // text appears inside it.
    RunResult a = run({"--all", media("good/vp9_opus.mkv")});
    EXPECT_EQ(a.status, 0) << a.err;
    size_t container = a.out.find("\n[Container]\n");
    size_t format = a.out.find("\n[Format]\n");
    ASSERT_NE(container, std::string::npos) << a.out;
    ASSERT_NE(format, std::string::npos) << a.out;
    EXPECT_LT(container, format);
    EXPECT_TRUE(contains(a.out, d.out)) << a.out;

    // With the Summary switched off, --all is the Detailed text alone.
    RunResult noSummary = run({"--all", "--set", "Summary=no", media("good/vp9_opus.mkv")});
    // With Summary=no, --all must match --detailed byte for byte.
    EXPECT_EQ(noSummary.status, 0) << noSummary.err;
    EXPECT_EQ(noSummary.out, d.out);
}

TEST_F(KinopticInfo, JsonOfOneAndOfSeveralFiles) {
    RunResult one = run({"--json", media("good/vp9_opus.mkv")});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(JsonChecker(one.out).valid()) << one.out;
    // A single file gives one bare object.
    EXPECT_EQ(one.out.rfind("{\n", 0), 0u) << one.out;
    EXPECT_TRUE(contains(one.out, "\"formatName\": \"matroska,webm\"")) << one.out;
    EXPECT_TRUE(contains(one.out, "\"typeName\": \"subtitle\"")) << one.out;
    EXPECT_TRUE(contains(one.out, "{\"key\": \"title\", \"value\": \"Opus Track\"}")) << one.out;

    // Several files give an array of objects. random.bin fails, so the status is 1, yet both good
    // files appear and the error goes to standard error.
    RunResult several = run({"-j", media("good/sound.flac"), media("bad/random.bin"), media("good/vorbis.ogg")});
    EXPECT_EQ(several.status, 1);
    EXPECT_TRUE(JsonChecker(several.out).valid()) << several.out;
    EXPECT_EQ(several.out.rfind("[\n  {\n", 0), 0u) << several.out;
    EXPECT_TRUE(contains(several.out, "\"formatName\": \"flac\"")) << several.out;
    EXPECT_TRUE(contains(several.out, "\"formatName\": \"ogg\"")) << several.out;
    EXPECT_TRUE(contains(several.err, "random.bin")) << several.err;
}

// The further facts are added to --json and --all; what was there stays.
TEST_F(KinopticInfo, FurtherFactsInJsonAndAll) {
    // The further facts appear as members; an empty list is written as [] rather than left out.
    RunResult j = run({"--json", media("good/vp9_opus.mkv")});
    EXPECT_EQ(j.status, 0) << j.err;
    EXPECT_TRUE(JsonChecker(j.out).valid()) << j.out;
    EXPECT_TRUE(contains(j.out, "\"probeScore\": 100")) << j.out;
    EXPECT_TRUE(contains(j.out, "\"chapters\": []")) << j.out;
    EXPECT_TRUE(contains(j.out, "\"programs\": []")) << j.out;
    EXPECT_TRUE(contains(j.out, "\"chromaSubsampling\": \"4:2:0\"")) << j.out;
    EXPECT_TRUE(contains(j.out, "\"channelLayout\": \"mono\"")) << j.out;
    EXPECT_TRUE(contains(j.out, "\"language\": \"eng\"")) << j.out;
    // No flag of this file is set: the list is there, empty.
    EXPECT_TRUE(contains(j.out, "\"dispositions\": []")) << j.out;

    RunResult a = run({"--all", media("good/vp9_opus.mkv")});
    EXPECT_EQ(a.status, 0) << a.err;
    // The Opus stream starts 7 ms early, as ffprobe says too.
    EXPECT_TRUE(contains(a.out, "Number of Streams: 3\nStart Time: -0.007000\nProbe Score: 100\n")) << a.out;
    // The Detailed section keeps the thousands comma in 48,000.
    EXPECT_TRUE(contains(a.out, "Sample Rate (Hz): 48,000\n")) << a.out;
    EXPECT_TRUE(contains(a.out, "Channel Layout: mono\n")) << a.out;
    EXPECT_TRUE(contains(a.out, "Chroma Subsampling: 4:2:0\n")) << a.out;
}

TEST_F(KinopticInfo, JsonEscapesWhatNeedsIt) {
    // Metadata with quotes, a backslash, a tab, a control character and non-ASCII text.
    std::string dir = (fs::temp_directory_path() / "kn-info-json-XXXXXX").string();
    // A private folder for the generated clip, removed at the end.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::string file = dir + "/tags.ogg";
    // The title holds double quotes, a backslash, a tab, BEL (0x07) and non-ASCII UTF-8 text.
    std::string title = "say \"hi\"\\\tbell\x07 Ünïcødé 日本";
    // ffmpeg's lavfi sine source makes a 0.2-second tone, so no media file is needed. The title
    // goes inside single quotes, which works because it contains none.
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i sine=duration=0.2 -metadata "
                          "'title=" + title + "' '" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    RunResult r = run({"--json", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(JsonChecker(r.out).valid()) << r.out;
    EXPECT_TRUE(contains(r.out, "\"value\": \"say \\\"hi\\\"\\\\\\tbell\\u0007 Ünïcødé 日本\"")) << r.out;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// Several files each get a "==> path <==" header with the path as given, and every block after the
// first is preceded by a blank line.
TEST_F(KinopticInfo, SeveralFilesGetHeaderLines) {
    RunResult r = run({media("good/sound.flac"), media("good/vorbis.ogg")});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string first = "==> " + media("good/sound.flac") + " <==\nFile Name: sound.flac\n";
    std::string second = "\n==> " + media("good/vorbis.ogg") + " <==\nFile Name: vorbis.ogg\n";
    EXPECT_EQ(r.out.rfind(first, 0), 0u) << r.out;
    EXPECT_TRUE(contains(r.out, second)) << r.out;
}

TEST_F(KinopticInfo, FilesThatCannotBeRead) {
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {media("bad/missing.mp4"), "no such file"},
        {media("bad/folder.mkv"), "not a regular file"},
        {media("bad/pipe.mkv"), "not a regular file"}, // must not block on the pipe
        {media("bad/random.bin"), "not a media file FFmpeg can open"},
        {media("bad/empty.mp4"), "not a media file FFmpeg can open"},
        {media("bad/truncated.mp4"), "not a media file FFmpeg can open"},
    };
    // Each bad file alone gives status 1, an empty standard output, and one line on standard error
    // made of the program's prefix, the path and the reason.
    for (const auto& c : cases) {
        RunResult r = run({c.path});
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_EQ(r.out, "") << c.path;
        EXPECT_EQ(r.err.rfind("kinoptic-info: " + c.path + ": " + c.reason, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // One bad file among good ones: the good ones are still shown, the status says 1.
    RunResult mixed = run({media("good/sound.flac"), media("bad/folder.mkv"), media("good/vorbis.ogg")});
    // The bad file in the middle does not stop the files after it.
    EXPECT_EQ(mixed.status, 1);
    EXPECT_TRUE(contains(mixed.out, "File Name: sound.flac\n")) << mixed.out;
    EXPECT_TRUE(contains(mixed.out, "File Name: vorbis.ogg\n")) << mixed.out;
    EXPECT_TRUE(contains(mixed.err, "folder.mkv: not a regular file")) << mixed.err;
}

TEST_F(KinopticInfo, UsageErrorsExitWithTwo) {
    // No arguments, an unknown option, a bad or missing value, --json with --detailed, a value
    // given to --help and an unknown language must all exit with 2 and write nothing to standard
    // output.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", media("good/sound.flac")},
        {"--size-unit", "GB", media("good/sound.flac")},
        {"--bit-rate-unit"},
        {"--set", "NoSuchKey=1", media("good/sound.flac")},
        {"--set", "Size=maybe", media("good/sound.flac")},
        {"--json", "--detailed", media("good/sound.flac")},
        {"--help=yes"},
        {"--lang", "Klingon", media("good/sound.flac")},
    };
    for (const auto& args : cases) {
        RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(no arguments)" : args[0]);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(contains(r.err, "kinoptic-info: ")) << r.err;
    }
}

TEST_F(KinopticInfo, HelpAndVersion) {
    // --help begins with the usage line and mentions --json; --version prints the program name and
    // a version.
    RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: kinoptic-info [OPTIONS] FILE...\n", 0), 0u) << help.out;
    EXPECT_TRUE(contains(help.out, "--json")) << help.out;
    RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("kinoptic-info ", 0), 0u) << version.out;
    // The version the version window shows.
    const std::string shown = kn::test::versionWindowText();
    // versionWindowText() gives the text the version window shows; the program must print exactly
    // that, followed by a newline.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(version.out, "kinoptic-info " + shown + "\n");
}

TEST_F(KinopticInfo, OutputThatCannotBeWrittenFailsTheRun) {
    // Every write to /dev/full fails. Standard output goes there, and each case must exit 1 and
    // say so on standard error rather than end with 0.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--version"},
        {media("good/sound.flac")},
        {"--detailed", media("good/sound.flac")},
        {"--json", media("good/sound.flac"), media("good/vorbis.ogg")},
    };
    for (const auto& args : cases) {
        RunResult r = run(args, "/dev/full");
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_TRUE(contains(r.err, "kinoptic-info: could not write the output")) << r.err;
    }
}

TEST_F(KinopticInfo, DashDashEndsTheOptions) {
    std::string dir = (fs::temp_directory_path() / "kn-info-dash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    fs::copy_file(media("good/sound.flac"), dir + "/-odd.flac");
    // Run from inside the folder so the name starts with a dash.
    std::string here = fs::current_path().string();
    // Changes the test process's current folder, which the child inherits. It is restored right
    // after the run, before any check, so later tests start from the folder they expect.
    fs::current_path(dir);
    // "--" makes -odd.flac a file name rather than an option.
    RunResult r = run({"--", "-odd.flac"});
    fs::current_path(here);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("File Name: -odd.flac\n", 0), 0u) << r.out;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST_F(KinopticInfo, LanguageChoice) {
    RunResult english = run({"--lang", "English", media("good/sound.flac")});
    EXPECT_EQ(english.status, 0) << english.err;
    EXPECT_EQ(english.out.rfind("File Name: sound.flac\n", 0), 0u) << english.out;

    // Another language labels the same values with its own texts.
    RunResult german = run({"--lang", "German", media("good/sound.flac")});
    // The German output must differ from the English one while keeping the same values.
    EXPECT_EQ(german.status, 0) << german.err;
    std::string firstLine = german.out.substr(0, german.out.find('\n'));
    EXPECT_NE(firstLine, "File Name: sound.flac") << german.out;
    // The first line still ends with the file name; only its label differs.
    EXPECT_TRUE(firstLine.size() > 10 && firstLine.substr(firstLine.size() - 10) == "sound.flac") << firstLine;
    // Equal line counts show the same fields in the same layout.
    EXPECT_EQ(std::count(german.out.begin(), german.out.end(), '\n'),
              std::count(english.out.begin(), english.out.end(), '\n'));

    // Without --lang the user's language decides; C means English.
    RunResult plain = run({media("good/sound.flac")});
    // SetUp set LC_ALL to C, which gives English.
    EXPECT_EQ(plain.out, english.out);
}

TEST_F(KinopticInfo, ControlCharactersFromTheFileReachNoTerminal) {
    // ESC starting a colour sequence, DEL, the C1 control CSI (U+009B), a carriage return and a
    // tab, which is kept. The file's name holds an ESC as well.
    std::string dir = (fs::temp_directory_path() / "kn-info-ctl-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    // The file name holds ESC[2J.
    std::string file = dir + "/odd\x1b[2Jname.ogg";
    // The title holds ESC, DEL, the UTF-8 bytes C2 9B for U+009B, a carriage return and a tab.
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i sine=duration=0.2 -metadata "
                          "'title=\x1b[31mred\x7f\xc2\x9b\r\tend' '" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bad[] = {"\x1b", "\x7f", "\xc2\x9b", "\r"};
    const std::string safeTitle = "title: \uFFFD[31mred\uFFFD\uFFFD\uFFFD\tend\n";

    for (const char* output : {"--summary", "--detailed", "--all"}) {
        // Two files are given so the header line carrying the odd name is printed too.
        RunResult r = run({output, file, media("good/sound.flac")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, safeTitle)) << output << "\n" << r.out;
        EXPECT_TRUE(contains(r.out, "==> " + dir + "/odd\uFFFD[2Jname.ogg <==\n")) << r.out;
        for (const std::string& b : bad) EXPECT_FALSE(contains(r.out, b)) << output;
    }
    // JSON escapes them.
    RunResult json = run({"--json", file});
    EXPECT_TRUE(JsonChecker(json.out).valid()) << json.out;
    EXPECT_TRUE(contains(json.out, "\"title\", \"value\": \"\\u001b[31mred")) << json.out;
    // Error messages name the file the same way.
    RunResult missing = run({dir + "/gone\x1b]0;x\x07.mp4"});
    // The missing name holds ESC and BEL, and both become U+FFFD in the one error line.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kinoptic-info: " + dir + "/gone\uFFFD]0;x\uFFFD.mp4: no such file\n");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST_F(KinopticInfo, StoredLanguageIsReadButNeverWritten) {
    const std::string file = media("good/sound.flac");
    // English and German reference outputs, each chosen on the command line.
    const std::string english = run({"--lang", "English", file}).out;
    const std::string german = run({"--lang", "German", file}).out;
    ASSERT_NE(english, german);
    ASSERT_EQ(english.rfind("File Name: sound.flac\n", 0), 0u) << english;

    // Without settings nothing is read, and no settings are created, for a text or for JSON.
    EXPECT_EQ(run({file}).out, english);
    // Neither a text run nor a JSON run may create the settings folder under config_.
    EXPECT_EQ(run({"--json", file}).status, 0);
    EXPECT_FALSE(fs::exists(config_ + "/quilvane"));

    // The database file whose bytes are compared before and after each run.
    const std::string db = plat::registry::databasePath();
    struct Case {
        const char16_t* stored; // null: none stored
        const char* lcAll;
        std::vector<std::string> args;
        const std::string& expected;
    } cases[] = {
        {u"German", "C", {file}, german},                       // the stored choice
        {u"German", "C", {"--lang", "English", file}, english}, // the command line wins
        {u"English", "de_DE.UTF-8", {file}, english},            // over the system language
        {u"Esperanto", "de_DE.UTF-8", {file}, english},          // a name no pack has: English
        {nullptr, "de_DE.UTF-8", {file}, german},                // nothing stored: the system's
    };
    // Cases run in order on one database, so each case first sets or clears the stored choice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcAll);
        if (c.stored) {
            storeLanguage(c.stored);
        } else {
            auto* store = s::reg::MappedData::open(u"Software\\Quilvane\\Quilvane Kinoptic\\SaveData");
            // Removes the Language entry that the previous case stored.
            store->deleteSection(u"Language");
            store->release();
            plat::registry::closeStore();
        }
        // Read after the store has been written and closed, so it holds the database exactly as
        // the program finds it.
        const std::string before = slurp(db);
        // LC_ALL is changed only around the run, so the child sees it; it then goes back to C, the
        // value SetUp set.
        setenv("LC_ALL", c.lcAll, 1);
        RunResult r = run(c.args);
        setenv("LC_ALL", "C", 1);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.expected);
        // The database is as it was: the name in force is not written back.
        EXPECT_EQ(slurp(db), before);
        EXPECT_EQ(storedLanguage(), c.stored ? c.stored : u"<none>");
    }
}

TEST_F(KinopticInfo, AnUnreadableSettingsDatabaseCountsAsEmpty) {
    // The database file holds 4096 'Z' bytes. The run must act as if no settings exist, take
    // German from LC_ALL, report no error and leave the file untouched.
    fs::create_directories(config_ + "/quilvane");
    const std::string db = plat::registry::databasePath();
    const std::string garbage(4096, 'Z');
    std::ofstream(db, std::ios::binary) << garbage;
    const std::string file = media("good/sound.flac");
    const std::string german = run({"--lang", "German", file}).out;
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    RunResult r = run({file});
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, german);
    EXPECT_EQ(slurp(db), garbage);
}

// A file whose name is not UTF-8 (a Latin-1 name from an old archive) is read like any other;
// the byte that is not UTF-8 reaches the terminal and the JSON text as U+FFFD, never raw.
TEST_F(KinopticInfo, ANameThatIsNotUtf8IsRead) {
    std::string dir = (fs::temp_directory_path() / "kn-info-name-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    // Byte 0xE9 on its own is not valid UTF-8.
    const std::string odd = dir + "/caf\xe9.flac";
    fs::copy_file(media("good/sound.flac"), odd);
    const RunResult plain = run({media("good/sound.flac")});
    RunResult r = run({odd});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("File Name: caf\uFFFD.flac\n", 0), 0u) << r.out;
    // Everything after the name is what the same file under a plain name gives.
    ASSERT_NE(plain.out.find('\n'), std::string::npos);
    // Everything from the first newline on must match the output for the same file under a plain
    // name.
    EXPECT_EQ(r.out.substr(r.out.find('\n')), plain.out.substr(plain.out.find('\n')));
    RunResult json = run({"--json", odd});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(JsonChecker(json.out).valid()) << json.out;
    // The raw byte must not appear in the JSON; the name is written with U+FFFD instead.
    EXPECT_FALSE(contains(json.out, "\xe9")) << json.out;
    EXPECT_TRUE(contains(json.out, "caf\uFFFD.flac")) << json.out;
    RunResult several = run({odd, media("good/sound.flac")});
    EXPECT_EQ(several.status, 0) << several.err;
    EXPECT_TRUE(contains(several.out, "==> " + dir + "/caf\uFFFD.flac <==\n")) << several.out;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

namespace {

// A private folder that is removed at the end of the test.
struct TempFolder {
    // Empty when mkdtemp failed. Tests check this, and the destructor then removes nothing.
    std::string path;
    explicit TempFolder(const char* stem) {
        path = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
        if (!::mkdtemp(path.data())) path.clear();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    // Copying is disabled so that one folder is removed exactly once.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// Splits on end, which may be "\r\n" for CSV. A final piece without a terminator is kept, and a
// trailing terminator adds no empty line: "a\r\nb\r\n" gives {"a", "b"}, and "" gives no lines.
std::vector<std::string> linesOf(const std::string& text, const std::string& end = "\n") {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
        lines.push_back(text.substr(start, at - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

} // namespace

TEST_F(KinopticInfo, CsvQuotesCellsAndDisarmsFormulas) {
    TempFolder dir("kn-info-csv");
    ASSERT_FALSE(dir.path.empty());
    struct Case {
        const char* name;
        // A name starting with =, +, - or @ gets a leading apostrophe. A name with a comma or a
        // quote is put in double quotes, with inner quotes doubled. Both rules apply to
        // "=a,b.wav". An = later in the name is left alone.
        const char* cell; // the file-name cell as written
    } cases[] = {
        {"plain.wav", "plain.wav"},
        {"=1+2.wav", "'=1+2.wav"},
        {"+x.wav", "'+x.wav"},
        {"-x.wav", "'-x.wav"},
        {"@x.wav", "'@x.wav"},
        {"a,b \"c\".wav", "\"a,b \"\"c\"\".wav\""},
        {"=a,b.wav", "\"'=a,b.wav\""},
        {"x=1.wav", "x=1.wav"},
    };
    std::vector<std::string> args = {"--csv"};
    for (const Case& c : cases) {
        fs::copy_file(media("good/pcm_s16.wav"), dir.path + "/" + c.name);
        args.push_back(dir.path + "/" + c.name);
    }
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out, "\r\n");
    // One header line plus one row per file, in argument order.
    ASSERT_EQ(lines.size(), std::size(cases) + 1) << r.out;
    EXPECT_EQ(lines[0], "File Name,File Size,Duration,Container,Video,Picture Size,Frame Rate,Audio,Channels,"
                        "Sample Rate,Bit Rate");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The name, then the values of a 1 s PCM file; the sample rate and the bit rate have
        // thousands separators and are quoted for them; no video, so those cells are empty.
        const std::string rest = ",172 KB,00:00:01.00,WAV  (WAV / WAVE (Waveform Audio)),,,,"
                                 "PCM_S16LE  (PCM signed 16-bit little-endian),Stereo,\"44,100 Hz\",\"1,411 kbps\"";
        EXPECT_EQ(lines[i + 1], cases[i].cell + rest) << cases[i].name;
    }
}

// An unreadable file keeps a row: its name followed by ten empty cells, one for each of the
// header's other columns.
TEST_F(KinopticInfo, CsvKeepsARowForAFileThatCannotBeRead) {
    RunResult r = run({"--csv", media("good/sound.flac"), media("bad/random.bin")});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = linesOf(r.out, "\r\n");
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[1].rfind("sound.flac,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "random.bin,,,,,,,,,,");
    EXPECT_TRUE(contains(r.err, "random.bin: not a media file FFmpeg can open")) << r.err;
}

TEST_F(KinopticInfo, CompareMarksTheRowsThatDiffer) {
    TempFolder dir("kn-info-compare");
    ASSERT_FALSE(dir.path.empty());
    // twin is a byte copy of sound.flac, so only its name differs.
    const std::string twin = dir.path + "/twin.flac";
    fs::copy_file(media("good/sound.flac"), twin);
    const std::string flac = media("good/sound.flac");
    const std::string ogg = media("good/vorbis.ogg");

    RunResult r = run({"--compare", flac, twin, ogg});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    // A head line with the files, then one line per Summary value; the rows whose values
    // differ begin with "*".
    EXPECT_TRUE(contains(lines[0], "| " + flac)) << lines[0];
    EXPECT_TRUE(contains(lines[0], "| " + ogg)) << lines[0];
    // Rows begin with a two-character mark, "* " or two spaces, then the title and a space.
    // Comparing from offset 2 finds the row whatever its mark; no match gives an empty string.
    auto rowOf = [&](const std::string& title) {
        for (const std::string& line : lines)
            if (line.size() > 2 && line.compare(2, title.size() + 1, title + " ") == 0) return line;
        return std::string();
    };
    EXPECT_EQ(rowOf("File Name").rfind("* File Name", 0), 0u) << r.out;
    EXPECT_EQ(rowOf("Container Format").rfind("* Container Format", 0), 0u) << r.out;
    EXPECT_EQ(rowOf("Video Codec").rfind("  Video Codec", 0), 0u) << r.out; // empty for all three
    EXPECT_TRUE(contains(rowOf("Container Format"), "| FLAC  (raw FLAC)")) << r.out;

    // Two copies of one file differ only in their names.
    RunResult only = run({"--compare", "--only-differences", flac, twin});
    // One head line and one row, because the file name is the only difference.
    EXPECT_EQ(only.status, 0) << only.err;
    const std::vector<std::string> onlyLines = linesOf(only.out);
    ASSERT_EQ(onlyLines.size(), 2u) << only.out;
    EXPECT_EQ(onlyLines[1].rfind("* File Name | sound.flac ", 0), 0u) << only.out;
    // The last 11 characters are "| twin.flac".
    EXPECT_EQ(onlyLines[1].substr(onlyLines[1].size() - 11), "| twin.flac") << only.out;

    // The missing file gets an entry with error and message and a null value in each row, and it
    // sets the status to 1. The expected text is compared whole, so spacing and member order are
    // fixed.
    RunResult json = run({"--compare", "--json", "--only-differences", flac, twin, media("bad/missing.mp4")});
    EXPECT_EQ(json.status, 1);
    EXPECT_TRUE(JsonChecker(json.out).valid()) << json.out;
    EXPECT_EQ(json.out, "{\n  \"files\": [\n    {\"filePath\": \"" + flac + "\"},\n    {\"filePath\": \"" + twin +
                            "\"},\n    {\"filePath\": \"" + media("bad/missing.mp4") +
                            "\", \"error\": \"no-such-file\", \"message\": \"no such file\"}\n  ],\n"
                            "  \"rows\": [\n    {\"field\": \"File Name\", \"differs\": true, \"values\": "
                            "[\"sound.flac\", \"twin.flac\", null]}\n  ]\n}\n");
}

TEST_F(KinopticInfo, JsonGivesAFileThatCannotBeReadAnErrorRecord) {
    RunResult r = run({"--json", media("good/sound.flac"), media("bad/random.bin"), media("bad/missing.mp4"),
                       media("bad/folder.mkv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(JsonChecker(r.out).valid()) << r.out;
    // Error records list fileName, filePath, error and message in that order. Only the start of
    // the message is matched, so the folder's "(a directory)" suffix is checked while more text
    // may follow it.
    struct Expected {
        std::string file;
        std::string code;
        std::string message;
    } expected[] = {{"random.bin", "not-media", "not a media file FFmpeg can open"},
                    {"missing.mp4", "no-such-file", "no such file"},
                    {"folder.mkv", "not-a-regular-file", "not a regular file (a directory)"}};
    for (const Expected& e : expected) {
        const std::string record = "{\n    \"fileName\": \"" + e.file + "\",\n    \"filePath\": \"" +
                                   media("bad/" + e.file) + "\",\n    \"error\": \"" + e.code + "\",\n    \"message\": \"" +
                                   e.message;
        EXPECT_TRUE(contains(r.out, record)) << r.out;
    }
    // The readable file is still described in full beside the error records.
    EXPECT_TRUE(contains(r.out, "\"formatName\": \"flac\"")) << r.out;
    // The errors still reach standard error, one line each.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
}

// Whatever the number of jobs, every format prints what one job prints, byte for byte, with
// the same errors in the same order and the same status.
TEST_F(KinopticInfo, JobsDoNotChangeTheOutput) {
    // Fourteen files, four of them unreadable (random.bin, missing.mp4, pipe.mkv, truncated.mp4),
    // so every format ends with status 1.
    const std::vector<std::string> files = {
        media("good/h264_aac.mp4"), media("bad/random.bin"),   media("good/vp9_opus.mkv"), media("good/pcm_s16.wav"),
        media("bad/missing.mp4"),   media("good/mpeg2_mp2.ts"), media("good/sound.flac"),   media("bad/pipe.mkv"),
        media("good/vorbis.ogg"),   media("good/two_video.mkv"), media("good/timecode.mov"), media("bad/truncated.mp4"),
        media("good/mpeg4_mp3.avi"), media("good/sar_16_15.mp4")};
    const std::vector<std::vector<std::string>> formats = {
        {}, {"--detailed"}, {"--all"}, {"--json"}, {"--csv"}, {"--compare"}, {"--compare", "--json"}};
    for (const auto& format : formats) {
        std::vector<std::string> one = format;
        // The reference run uses the --jobs=1 spelling and the others use "--jobs N", so both
        // spellings are exercised.
        one.push_back("--jobs=1");
        one.insert(one.end(), files.begin(), files.end());
        const RunResult first = run(one);
        ASSERT_EQ(first.status, 1) << first.err;
        for (const char* jobs : {"2", "5"}) {
            std::vector<std::string> many = format;
            many.insert(many.end(), {"--jobs", jobs});
            many.insert(many.end(), files.begin(), files.end());
            const RunResult other = run(many);
            const std::string label = (format.empty() ? std::string("summary") : format[0]) + " --jobs " + jobs;
            EXPECT_EQ(other.status, first.status) << label;
            EXPECT_EQ(other.out, first.out) << label;
            EXPECT_EQ(other.err, first.err) << label;
        }
    }
}

TEST_F(KinopticInfo, RecursiveWalksFoldersByTheMediaRule) {
    TempFolder dir("kn-info-walk");
    ASSERT_FALSE(dir.path.empty());
    fs::create_directories(dir.path + "/b/c");
    fs::copy_file(media("good/sound.flac"), dir.path + "/a.flac");
    // A file with no ending but Ogg content, a text file named .pdf, and a link back to the top
    // folder.
    fs::copy_file(media("good/vorbis.ogg"), dir.path + "/b/c/noending");
    std::ofstream(dir.path + "/b/notes.pdf") << "no media here\n";
    fs::create_directory_symlink(dir.path, dir.path + "/b/loop");
    RunResult r = run({"-r", "--csv", dir.path});
    // Exactly two rows are expected, a.flac then noending. The .pdf is left out, and the link is
    // not followed, since following it would repeat a.flac.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out, "\r\n");
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[1].rfind("a.flac,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("noending,", 0), 0u) << lines[2];
    // Without -r a folder is what it always was: not a file.
    RunResult plain = run({dir.path});
    // Without -r, the folder argument is an error as before.
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(contains(plain.err, "not a regular file (a directory)")) << plain.err;
}

TEST_F(KinopticInfo, NewOptionsRefuseWrongUse) {
    // A zero, non-numeric or missing --jobs, --only-differences without --compare, clashing
    // formats, and a value given to --recursive all exit with 2.
    const std::vector<std::vector<std::string>> cases = {
        {"--jobs", "0", media("good/sound.flac")},
        {"--jobs", "two", media("good/sound.flac")},
        {"--jobs"},
        {"--only-differences", media("good/sound.flac")},
        {"--compare", "--csv", media("good/sound.flac")},
        {"--compare", "--detailed", media("good/sound.flac")},
        {"--csv", "--json", media("good/sound.flac")},
        {"--recursive=yes", media("good/sound.flac")},
    };
    for (const auto& args : cases) {
        RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(contains(r.err, "kinoptic-info: ")) << r.err;
    }
}

namespace {

// Runs a shell command line; its exit status, or -1.
int shell(const std::string& command) {
    // std::system returns a wait status. It counts only a normal exit; a failure to run and an end
    // by signal both give -1.
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Wraps text in single quotes, turning each ' into '\'' (close, escaped quote, reopen): it's
// becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The names in a folder, sorted: a report written through a temporary file leaves no other.
std::vector<std::string> namesIn(const std::string& folder) {
    // Sorted, so the comparison does not depend on directory order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const char* const kSchema = KN_SOURCE_DIR "/resources/report/kinoptic-report.xsd";

} // namespace

// A clip whose name, title and tags hold markup, quotes, a formula, a control character and a
// right-to-left override: the JSON parses, the XML parses and follows the schema, the CSV starts
// no formula, and the page shows the text without running any of it.
TEST_F(KinopticInfo, ReportsKeepHostileNamesAndTagsHarmless) {
    TempFolder dir("kn-info-hostile");
    ASSERT_FALSE(dir.path.empty());
    // Markup, quotes, &, a spreadsheet formula, byte 0x01 and U+202E, ending with "end".
    const std::string hostile = "<script>alert(\"x\")</script> & =cmd|' /C calc'!A0 \x01 \xE2\x80\xAE" "end";
    const std::string clip = dir.path + "/=cmd|' calc'!A0 <b>&.mp4";
    // Makes a 0.2-second 64x48 clip with video and audio, carrying the text in the title and in
    // the audio stream's comment.
    ASSERT_EQ(shell("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25:duration=0.2 "
                    "-f lavfi -i sine=duration=0.2 -c:v mpeg4 -c:a aac -metadata " +
                    quoted("title=" + hostile) + " -metadata:s:a:0 " + quoted("comment=" + hostile) + " " +
                    quoted(clip)),
              0);
    const std::string out = dir.path + "/out";
    fs::create_directories(out);
    // xmllint is optional; without it the XML and HTML parser checks are skipped.
    const bool xmllint = shell("command -v xmllint >/dev/null 2>&1") == 0;

    for (const char* format : {"json", "xml", "csv", "html"}) {
        SCOPED_TRACE(format);
        const std::string file = out + "/report." + format;
        // With -o, the report goes only to the file and standard output stays empty.
        RunResult r = run({"--output-format", format, "-o", file, clip, media("good/sound.flac")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string text = slurp(file);
        ASSERT_FALSE(text.empty());
        if (std::string(format) == "json") {
            EXPECT_TRUE(JsonChecker(text).valid()) << text;
            EXPECT_TRUE(contains(text, "<script>alert(\\\"x\\\")</script> & =cmd|' /C calc'!A0 \\u0001")) << text;
        } else if (std::string(format) == "xml") {
            // XML escapes markup, quotes and & as entities, and 0x01 does not appear at all.
            EXPECT_TRUE(contains(text, "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; =cmd|")) << text;
            EXPECT_FALSE(contains(text, "\x01"));
            if (xmllint) {
                EXPECT_EQ(shell("xmllint --noout --schema " + quoted(kSchema) + " " + quoted(file) + " 2>/dev/null"), 0)
                    << text;
            }
        } else if (std::string(format) == "csv") {
            const std::vector<std::string> lines = linesOf(text, "\r\n");
            ASSERT_EQ(lines.size(), 3u) << text;
            // The row starts with an apostrophe before the = of the file name.
            EXPECT_EQ(lines[1].rfind("'=cmd|' calc'!A0 <b>&.mp4,", 0), 0u) << lines[1];
            for (const std::string& line : lines)
                for (const char* start : {",=", ",+", ",@", ",\"="}) EXPECT_FALSE(contains(line, start)) << line;
        } else {
            // The page starts with a doctype and has no script tag. Text is entity-escaped, with '
            // as &#39;. It carries a Content-Security-Policy and has no attribute or import that
            // loads anything, nor 0x01 or U+202E.
            EXPECT_EQ(text.rfind("<!DOCTYPE html>\n", 0), 0u) << text;
            EXPECT_FALSE(contains(text, "<script")) << text;
            EXPECT_TRUE(contains(text, "<h2>" + dir.path + "/=cmd|&#39; calc&#39;!A0 &lt;b&gt;&amp;.mp4</h2>")) << text;
            EXPECT_TRUE(contains(text, "title: &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; =cmd|")) << text;
            EXPECT_TRUE(contains(text, "Content-Security-Policy")) << text;
            for (const char* outside : {"src=", "href=", "url(", "@import", "\x01", "\xE2\x80\xAE"})
                EXPECT_FALSE(contains(text, outside)) << outside;
            if (xmllint) {
                EXPECT_EQ(shell("xmllint --html --noout " + quoted(file) + " 2>/dev/null"), 0);
            }
        }
    }
    // Exactly the four reports remain, with no temporary file beside them.
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"report.csv", "report.html", "report.json", "report.xml"}));
}

TEST_F(KinopticInfo, OutputFormatsAndTheOutputFile) {
    TempFolder dir("kn-info-output");
    ASSERT_FALSE(dir.path.empty());
    const std::string flac = media("good/sound.flac");
    // The long option gives the same as the short forms.
    for (const auto& [word, option] : std::vector<std::pair<std::string, std::string>>{
             {"summary", "--summary"}, {"detailed", "--detailed"}, {"all", "--all"}, {"json", "--json"}, {"csv", "--csv"}}) {
        // Each --output-format word must match its short option byte for byte.
        RunResult longForm = run({"--output-format=" + word, flac});
        RunResult shortForm = run({option, flac});
        EXPECT_EQ(longForm.status, 0) << word;
        EXPECT_EQ(longForm.out, shortForm.out) << word;
    }
    // -o: nothing on standard output, the file holds what standard output would; without an
    // output option the ending chooses, an explicit option wins over the ending.
    RunResult detailed = run({"--detailed", flac});
    // The ending decides the format without regard to case (.XML) and .htm counts as HTML. An
    // unknown ending gives the summary, an explicit option wins over the ending, and with
    // --compare .txt gives the text table, whose head line starts with 11 spaces.
    const struct {
        std::vector<std::string> options;
        std::string file;
        std::string startsWith;
    } cases[] = {
        {{}, "a.txt", detailed.out},
        {{}, "b.XML", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kinoptic-report "},
        {{}, "c.htm", "<!DOCTYPE html>\n"},
        {{}, "d.json", "{\n  \"exists\": true,"},
        {{}, "e.csv", "File Name,"},
        {{}, "f.unknown", "File Name: sound.flac\n"},
        {{"--summary"}, "g.html", "File Name: sound.flac\n"},
        {{"--output-format", "xml"}, "h.txt", "<?xml "},
        // A comparison takes the ending only where it can be one.
        {{"--compare"}, "i.txt", std::string(11, ' ')},
        {{"--compare"}, "j.json", "{\n  \"files\": ["},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", dir.path + "/" + c.file, flac});
        RunResult r = run(args);
        EXPECT_EQ(r.status, 0) << c.file << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.file;
        EXPECT_EQ(slurp(dir.path + "/" + c.file).rfind(c.startsWith, 0), 0u) << c.file;
    }
    // A second run replaces the file whole.
    std::ofstream(dir.path + "/a.txt") << std::string(100000, 'x');
    // a.txt was first filled with 100000 bytes, so a report that only overwrote the start would
    // leave a tail behind.
    RunResult again = run({"--output", dir.path + "/a.txt", flac});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(slurp(dir.path + "/a.txt"), detailed.out);
    // One file per case and no leftover temporary files.
    EXPECT_EQ(namesIn(dir.path).size(), std::size(cases));
}

TEST_F(KinopticInfo, AReportThatCannotBeWrittenFailsAndLeavesTheOldFile) {
    TempFolder dir("kn-info-unwritable");
    ASSERT_FALSE(dir.path.empty());
    const std::string flac = media("good/sound.flac");
    fs::create_directories(dir.path + "/folder.html");
    struct Case {
        std::string target;
        std::string reason;
    };
    // A target whose folder does not exist, and a target that is itself a folder.
    std::vector<Case> cases = {{dir.path + "/missing/r.html", "No such file or directory"},
                               {dir.path + "/folder.html", "it is a folder"}};
    // A folder the program may not write to (the superuser may write to any folder whose
    // permissions forbid it: a folder of the kernel's own file system stands in for it).
    if (::geteuid() != 0) {
        // The folder is made read- and search-only, so no file can be created in it, and the old
        // r.html must survive.
        fs::create_directories(dir.path + "/ro");
        std::ofstream(dir.path + "/ro/r.html") << "old";
        fs::permissions(dir.path + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir.path + "/ro/r.html", "Permission denied"});
    } else if (fs::is_directory("/sys/kernel")) {
        // An empty reason matches any text after "(".
        cases.push_back({"/sys/kernel/r.html", ""});
    }
    for (const Case& c : cases) {
        RunResult r = run({"-o", c.target, flac});
        EXPECT_EQ(r.status, 1) << c.target;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(contains(r.err, "kinoptic-info: " + c.target + ": could not be written (" + c.reason)) << r.err;
    }
    if (::geteuid() != 0) {
        EXPECT_EQ(slurp(dir.path + "/ro/r.html"), "old");
        EXPECT_EQ(namesIn(dir.path + "/ro"), std::vector<std::string>{"r.html"});
        // Write permission is restored so TempFolder's destructor can remove the folder.
        fs::permissions(dir.path + "/ro", fs::perms::owner_all);
    }

    // A disk that fills up while the report is written, as a file-size limit makes it: the
    // write fails, the old report stays as it was and no part of the new one is left.
    const std::string target = dir.path + "/full/r.html";
    fs::create_directories(dir.path + "/full");
    std::ofstream(target) << "old report";
    const std::string err = dir.path + "/err";
    // ulimit -f 1 caps the size of any file the program writes at one block, and exec makes the
    // shell's status the program's. Three files make a report larger than the cap.
    const int status = shell("ulimit -f 1 && exec " + quoted(KN_INFO_PROGRAM) + " -o " + quoted(target) + " " +
                             quoted(flac) + " " + quoted(media("good/vorbis.ogg")) + " " +
                             quoted(media("good/h264_aac.mp4")) + " 2>" + quoted(err));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(contains(slurp(err), target + ": could not be written (File too large)")) << slurp(err);
    EXPECT_EQ(slurp(target), "old report");
    // Only the old report remains, with no partial or temporary file.
    EXPECT_EQ(namesIn(dir.path + "/full"), std::vector<std::string>{"r.html"});
}

TEST_F(KinopticInfo, OutputOptionsRefuseWrongUse) {
    // An unknown or missing format, two format options, -o with no file, an empty --output=, and
    // --compare with html all exit with 2.
    const std::vector<std::vector<std::string>> cases = {
        {"--output-format", "pdf", media("good/sound.flac")},
        {"--output-format"},
        {"--output-format", "xml", "--json", media("good/sound.flac")},
        {"--csv", "--output-format=html", media("good/sound.flac")},
        {"-o"},
        {"--output=", media("good/sound.flac")},
        {"--compare", "--output-format", "html", media("good/sound.flac")},
    };
    for (const auto& args : cases) {
        RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(contains(r.err, "kinoptic-info: ")) << r.err;
    }
    RunResult help = run({"--help"});
    EXPECT_TRUE(contains(help.out, "--output-format F")) << help.out;
    EXPECT_TRUE(contains(help.out, "-o, --output FILE")) << help.out;
}

// The XML of records with every kind of member the probe knows (colour and HDR facts, side
// data, dispositions, chapters, programs, attachments, time codes, files that cannot be read)
// follows the installed schema.
TEST_F(KinopticInfo, TheXmlOfEveryKindOfRecordFollowsTheSchema) {
    // Skipped without xmllint, since the schema check is the point.
    if (shell("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not available";
    TempFolder dir("kn-info-schema");
    ASSERT_FALSE(dir.path.empty());
    // make_field_media.sh fills the fields folder with clips carrying the rarer members.
    ASSERT_EQ(shell("sh " + quoted(std::string(KN_SOURCE_DIR) + "/tests/media/make_field_media.sh") + " " +
                    quoted(dir.path + "/fields")),
              0);
    std::vector<std::string> args = {"--output-format", "xml", "-o", dir.path + "/all.xml"};
    // Every entry of three folders is passed, unreadable ones included, hence status 1.
    for (const std::string& folder : {dir.path + "/fields", media("good"), media("bad")})
        for (const auto& entry : fs::directory_iterator(folder)) args.push_back(entry.path().string());
    RunResult r = run(args);
    EXPECT_EQ(r.status, 1) << r.err; // the bad files
    const std::string xml = slurp(dir.path + "/all.xml");
    // These members must appear, so the schema check really covers them.
    for (const char* member : {"<chapters type=\"array\">", "<programs type=\"array\">", "<attachments type=\"array\">",
                               "<masteringDisplay>", "<error>not-media</error>"})
        EXPECT_TRUE(contains(xml, member)) << member;
    EXPECT_EQ(shell("xmllint --noout --schema " + quoted(kSchema) + " " + quoted(dir.path + "/all.xml")), 0);
}
