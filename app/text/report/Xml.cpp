/*
 * Converts the JSON report text into XML. A Parser reads the whole text into a tree of Value, or
 * yields null on any syntax error, on trailing text or on too deep nesting. writeElement then
 * walks the tree recursively: object members become elements named by elementName, and array
 * elements become "item". xmlFromJson wraps the result in the report root element, with one "file"
 * element for each array element or for a lone top-level value.
 */
#include "app/text/report/Xml.h"

#include "app/text/report/Markup.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace s::app::text::report {

namespace {

// A JSON value: numbers keep their text.
struct Value {
    // Null is the default, so a parsed null just keeps a fresh Value unchanged.
    enum class Kind { Null, Boolean, Number, String, Array, Object } kind = Kind::Null;
    std::string text; // a string's UTF-8, a number's digits, "true" or "false"
    // Arrays use the same vector with empty keys, so writing treats both kinds alike; each child
    // is owned by its parent.
    std::vector<std::pair<std::string, std::unique_ptr<Value>>> members; // object and array (empty keys)
};

// Reads JSON as RFC 8259 has it; nesting is bounded so that no input can exhaust the stack.
class Parser {
  public:
    // Only a reference is kept, so the text must outlive the parser.
    explicit Parser(const std::string& text) : s_(text) {}

    // The whole input must be one value followed only by whitespace; "{} x" gives null.
    std::unique_ptr<Value> document() {
        auto value = parse(0);
        space();
        if (!value || i_ != s_.size()) return nullptr;
        return value;
    }

  private:
    // The top level is depth 0, and parse refuses any depth above this, so at most 201 levels can
    // nest.
    static constexpr int kMaxDepth = 200;

    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
    }
    bool eat(char c) {
        space();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    // Whitespace is not skipped here; parse has already done that before calling it.
    bool word(const char* w) {
        const std::string text(w);
        if (s_.compare(i_, text.size(), text) != 0) return false;
        i_ += text.size();
        return true;
    }
    // On a bad digit, i_ is left inside the four digits, so every caller either fails or resets
    // it.
    bool hex4(uint32_t* out) {
        if (i_ + 4 > s_.size()) return false;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
            else return false;
        }
        *out = v;
        return true;
    }
    // Bytes other than escapes are copied unchanged; UTF-8 is checked later by appendXmlText. Raw
    // control characters below 0x20 make the string invalid.
    bool string(std::string* out) {
        space();
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            switch (s_[i_++]) {
            case '"': *out += '"'; break;
            case '\\': *out += '\\'; break;
            case '/': *out += '/'; break;
            case 'b': *out += '\b'; break;
            case 'f': *out += '\f'; break;
            case 'n': *out += '\n'; break;
            case 'r': *out += '\r'; break;
            case 't': *out += '\t'; break;
            case 'u': {
                uint32_t p = 0;
                if (!hex4(&p)) return false;
                // A pair of surrogates is one character; a lone one stands for nothing and is
                // written as U+FFFD.
                if (p >= 0xD800 && p <= 0xDBFF && s_.compare(i_, 2, "\\u") == 0) {
                    const size_t back = i_;
                    i_ += 2;
                    uint32_t low = 0;
                    if (hex4(&low) && low >= 0xDC00 && low <= 0xDFFF)
                        p = 0x10000 + ((p - 0xD800) << 10) + (low - 0xDC00);
                    else
                        i_ = back;
                }
                // A surrogate still left here stands alone and becomes U+FFFD, since appendUtf8
                // takes no surrogate.
                if (p >= 0xD800 && p <= 0xDFFF) p = 0xFFFD;
                appendUtf8(*out, p);
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    // The number's text is kept unchanged: an optional minus, digits, an optional fraction and an
    // optional signed exponent. "-" alone, "1." and "1e" all fail.
    bool number(std::string* out) {
        const size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        const auto digits = [&] {
            const size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            return i_ > from;
        };
        if (!digits()) return false;
        if (i_ < s_.size() && s_[i_] == '.' && (++i_, !digits())) return false;
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) return false;
        }
        *out = s_.substr(start, i_ - start);
        return true;
    }
    // Keys are kept in order, and a repeated key yields two members. A trailing comma, as in
    // "[1,]", fails: the value after the comma begins with ']' and is then read as a number, which
    // fails.
    std::unique_ptr<Value> parse(int depth) {
        space();
        if (i_ >= s_.size() || depth > kMaxDepth) return nullptr;
        auto v = std::make_unique<Value>();
        const char c = s_[i_];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            v->kind = object ? Value::Kind::Object : Value::Kind::Array;
            ++i_;
            if (eat(object ? '}' : ']')) return v;
            do {
                std::string key;
                if (object && (!string(&key) || !eat(':'))) return nullptr;
                auto member = parse(depth + 1);
                if (!member) return nullptr;
                v->members.emplace_back(std::move(key), std::move(member));
            } while (eat(','));
            return eat(object ? '}' : ']') ? std::move(v) : nullptr;
        }
        if (c == '"') {
            v->kind = Value::Kind::String;
            return string(&v->text) ? std::move(v) : nullptr;
        }
        for (const char* truth : {"true", "false"}) {
            if (!word(truth)) continue;
            v->kind = Value::Kind::Boolean;
            v->text = truth;
            return v;
        }
        if (word("null")) return v;
        // Anything that is not a container, a string, true, false or null is tried as a number; if
        // that fails, the whole parse fails.
        v->kind = Value::Kind::Number;
        return number(&v->text) ? std::move(v) : nullptr;
    }

    const std::string& s_;
    size_t i_ = 0;
};

// A key as an XML name: letters, digits, "-", "_" and "." where XML allows them, "_" for
// everything else (and in front of a name that would begin with a digit, "-" or ".").
std::string elementName(const std::string& key) {
    std::string name;
    for (const char c : key) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        // A name cannot begin with a digit, "-" or ".", so "2x" becomes "_2x" and "a b" becomes
        // "a_b". After a lone leading "_", further invalid characters add nothing, so "%%" becomes
        // "_".
        if (name.empty() && !letter) name += '_';
        if (letter || other) name += c;
        else if (!name.empty() && name != "_") name += '_';
    }
    if (name.empty()) name.push_back('_');
    return name;
}

// Each element takes its own line, indented by `indent` spaces, and children are indented two
// more. Number and boolean texts are written unescaped: the parser lets them hold only digits,
// signs, "e", "E", ".", true or false. xsi:nil relies on the namespace declared on the root. An
// empty array or object closes itself.
void writeElement(std::string& out, const std::string& name, const Value& v, int indent) {
    out.append(static_cast<size_t>(indent), ' ');
    out += '<';
    out += name;
    switch (v.kind) {
    case Value::Kind::Null:
        out += " xsi:nil=\"true\"/>\n";
        return;
    case Value::Kind::Boolean:
    case Value::Kind::Number:
        out += v.kind == Value::Kind::Number ? " type=\"number\">" : " type=\"boolean\">";
        out += v.text;
        break;
    case Value::Kind::String:
        out += '>';
        appendXmlText(out, v.text);
        break;
    case Value::Kind::Array:
    case Value::Kind::Object:
        if (v.kind == Value::Kind::Array) out += " type=\"array\"";
        if (v.members.empty()) {
            out += "/>\n";
            return;
        }
        out += ">\n";
        for (const auto& [key, member] : v.members)
            writeElement(out, v.kind == Value::Kind::Array ? std::string("item") : elementName(key), *member,
                         indent + 2);
        // A container's closing tag is indented to line up with its opening tag.
        out.append(static_cast<size_t>(indent), ' ');
        break;
    }
    out += "</";
    out += name;
    out += ">\n";
}

} // namespace

// Text that is empty or only whitespace, or an empty array, gives a self-closing root without
// files. Any other top-level value becomes a single file element. `xml` is assigned only after a
// successful parse.
bool xmlFromJson(const std::string& json, std::string* xml) {
    std::unique_ptr<Value> root;
    bool blank = true;
    for (const char c : json) blank = blank && (c == ' ' || c == '\n' || c == '\t' || c == '\r');
    if (!blank) {
        root = Parser(json).document();
        if (!root) return false;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<kinoptic-report xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1\"";
    const bool none = !root || (root->kind == Value::Kind::Array && root->members.empty());
    if (none) {
        out += "/>\n";
    } else {
        out += ">\n";
        if (root->kind == Value::Kind::Array) {
            for (const auto& member : root->members) writeElement(out, "file", *member.second, 2);
        } else {
            writeElement(out, "file", *root, 2);
        }
        out += "</kinoptic-report>\n";
    }
    *xml = std::move(out);
    return true;
}

} // namespace s::app::text::report
