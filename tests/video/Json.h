/*
 * Reads the JSON text that tests capture from a command into a tree of Json values. JsonReader
 * keeps one cursor into the text it was given and descends recursively: each value step skips
 * whitespace, picks a branch by the next character, and leaves the cursor just past what it
 * consumed. Json nodes then answer member lookups by a linear scan over their members. runCommand
 * supplies the text by collecting a command's standard output.
 */
#pragma once
// A small JSON reader for the tests: enough for what `ffprobe -of json` prints. Objects keep
// their members in the order of the text (ffprobe prints tags in their dictionary order).
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kn::test {

struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    std::string text; // string value, or the number as written, or "true"/"false"
    // Only the field that matches kind is filled: items for an Array, members for an Object, text
    // for the rest.
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // The first member with that key wins when a key repeats. The pointer stays valid only while
    // members is not changed.
    const Json* find(const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return &m.second;
        return nullptr;
    }
    bool has(const std::string& key) const { return find(key) != nullptr; }
    // The member's text (strings and numbers alike); empty when absent.
    std::string str(const std::string& key) const {
        const Json* j = find(key);
        return j ? j->text : std::string();
    }
    // An absent key yields an empty text, and std::stoll throws on that, as it does on any text
    // that does not start with a number.
    long long integer(const std::string& key) const { return std::stoll(str(key)); }
};

class JsonReader {
  public:
    // Holds a reference, not a copy, so the text must outlive the reader and every call to parse.
    explicit JsonReader(const std::string& text) : s_(text) {}
    // Succeeds only when a single value plus trailing whitespace uses up the whole text. For
    // example, "1 2" reads the 1, skips the space, stops at the 2 and fails.
    bool parse(Json* out) {
        if (!value(out)) return false;
        skip();
        return pos_ == s_.size();
    }

  private:
    void skip() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    // Compares the word at the cursor and advances past it only on a match, so a failed try leaves
    // the position for the next branch.
    bool literal(const char* word) {
        std::string w(word);
        if (s_.compare(pos_, w.size(), w) != 0) return false;
        pos_ += w.size();
        return true;
    }
    bool string(std::string* out) {
        if (s_[pos_] != '"') return false;
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (pos_ >= s_.size()) return false;
            char e = s_[pos_++];
            switch (e) {
            case 'n':
                out->push_back('\n');
                break;
            case 't':
                out->push_back('\t');
                break;
            case 'r':
                out->push_back('\r');
                break;
            case 'b':
                out->push_back('\b');
                break;
            case 'f':
                out->push_back('\f');
                break;
            case 'u': {
                if (pos_ + 4 > s_.size()) return false;
                unsigned cp = static_cast<unsigned>(std::stoul(s_.substr(pos_, 4), nullptr, 16));
                pos_ += 4;
                if (cp < 0x80) {
                    out->push_back(static_cast<char>(cp));
                } else if (cp < 0x800) {
                    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
                    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                } else {
                    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
                    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                }
                break;
            }
            default:
                out->push_back(e);
                break;
            }
        }
        // The text ended before a closing quote, so the string is incomplete.
        if (pos_ >= s_.size()) return false;
        ++pos_;
        return true;
    }
    bool value(Json* out) {
        skip();
        if (pos_ >= s_.size()) return false;
        char c = s_[pos_];
        if (c == '{') {
            out->kind = Json::Object;
            ++pos_;
            skip();
            // An empty object ends here without reading any member.
            if (s_[pos_] == '}') return ++pos_, true;
            for (;;) {
                skip();
                std::string key;
                if (!string(&key)) return false;
                skip();
                if (s_[pos_++] != ':') return false;
                Json member;
                if (!value(&member)) return false;
                // Members are appended in the order of the text, and a repeated key is kept as a
                // second entry.
                out->members.emplace_back(std::move(key), std::move(member));
                skip();
                if (s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                // After a member only a comma or a closing brace is accepted; anything else fails
                // the whole parse.
                if (s_[pos_] == '}') return ++pos_, true;
                return false;
            }
        }
        if (c == '[') {
            out->kind = Json::Array;
            ++pos_;
            skip();
            if (s_[pos_] == ']') return ++pos_, true;
            for (;;) {
                Json item;
                if (!value(&item)) return false;
                out->items.push_back(std::move(item));
                skip();
                if (s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (s_[pos_] == ']') return ++pos_, true;
                return false;
            }
        }
        if (c == '"') {
            out->kind = Json::String;
            return string(&out->text);
        }
        if (literal("true")) {
            out->kind = Json::Bool;
            out->text = "true";
            return true;
        }
        if (literal("false")) {
            out->kind = Json::Bool;
            out->text = "false";
            return true;
        }
        if (literal("null")) {
            out->kind = Json::Null;
            return true;
        }
        // Any run of digits, signs, dots and exponent letters is kept as written; it is not
        // checked against the JSON number form or converted here.
        std::size_t start = pos_;
        while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '-' ||
                                    s_[pos_] == '+' || s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E'))
            ++pos_;
        if (pos_ == start) return false;
        out->kind = Json::Number;
        out->text = s_.substr(start, pos_ - start);
        return true;
    }

    const std::string& s_;
    std::size_t pos_ = 0;
};

// Runs `command` and returns what it wrote to standard output.
inline std::string runCommand(const std::string& command) {
    // Returns an empty string when the pipe cannot be opened. The command's exit status is not
    // looked at, so a failing command that printed nothing also gives an empty string.
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            out.append(buf, n);
        ::pclose(pipe);
    }
    return out;
}

} // namespace kn::test
