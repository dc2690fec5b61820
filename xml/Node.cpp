/*
 * Implements the element node: a recursive parser over UTF-16 text, typed setters that format
 * values and append them as escaped records, getters that convert the first matching record, a
 * serializer, and file loading and saving through FileAccess. Parsing writes into the existing
 * node; it replaces the name but appends attributes and children, so a fresh tree needs a reset
 * node. Children and temporary buffers come from the thread pools, and each temporary is released
 * before the call returns.
 */
#include "xml/Node.h"

#include "core/col/_array/ArrayU08.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "system/file/win/PathWin.h"
#include "xml/FileAccess.h"
#include "xml/Text.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace s::xml {

using col::_array::ArrayU08;
using str::strbuffer::StrBuffer;

namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

const char16_t* skipSpace(const char16_t* p, const char16_t* end) {
    while (p < end && isSpace(*p)) ++p;
    return p;
}

const char16_t* skipTo(const char16_t* p, const char16_t* end, char16_t c) {
    while (p < end && *p != c) ++p;
    return p;
}

// The position after the first occurrence of `what` (n units) at or after p; null when
// there is none.
const char16_t* skipPast(const char16_t* p, const char16_t* end, const char16_t* what, int32_t n) {
    for (; end - p >= n; ++p)
        if (std::memcmp(p, what, sizeof(char16_t) * n) == 0) return p + n;
    return nullptr;
}

// At "<?": the position after the closing "?>"; null when it is missing.
const char16_t* skipInstruction(const char16_t* p, const char16_t* end) {
    return skipPast(p + 2, end, u"?>", 2);
}

bool isInstruction(const char16_t* p, const char16_t* end) { return end - p >= 2 && p[0] == u'<' && p[1] == u'?'; }

// Appends the units of one argument-free printf-style conversion.
void widenInto(std::u16string& out, const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

} // namespace

// The Node pool is set as the children array's element disposer; reset and the destructor depend
// on it to give child elements back.
Node::Node() { children_.elementDisposer = &thread::poolOf<Node>(); }

Node::~Node() {
    delete[] name_;
    name_ = nullptr;
    // The embedded arrays give the children and the records back as they are destroyed.
}

int32_t Node::childCount() const { return static_cast<int32_t>(children_.count()); }

// Parsing and the setters only ever append. Freeing the name and emptying both arrays is what lets
// a pooled node be reused as if new.
void Node::reset() {
    delete[] name_;
    name_ = nullptr;
    nameLength_ = 0;
    attributes_.clear();
    children_.releaseStorage();
}

void Node::dump(int32_t) {}

// Whether the element was complete is ignored here; parseDocument is the checking variant.
const char16_t* Node::parse(const char16_t* text, const char16_t* end) {
    if (!text) return text;
    // The length is counted once, so the parser only ever compares against end.
    if (!end) end = text + Text::length(text);
    bool complete = true;
    return parseAt(text, end, 0, complete);
}

bool Node::parseDocument(const char16_t* text, const char16_t* end) {
    if (!text) return false;
    if (!end) end = text + Text::length(text);
    bool complete = true;
    const char16_t* after = parseAt(text, end, 0, complete);
    // Four conditions must hold: no truncation anywhere in the tree, a non-empty name, a root that
    // is not a comment, and only white space after it. For example "<a/> x" fails on the last
    // condition alone.
    return complete && nameLength_ > 0 && !isComment() && skipSpace(after, end) == end;
}

// Every way of running out of text before an element is closed clears `complete`.
const char16_t* Node::parseAt(const char16_t* p, const char16_t* end, int32_t depth, bool& complete) {
    // Every truncation returns end, so each caller up the recursion also stops at the end of the
    // text.
    auto truncated = [&complete, end]() {
        complete = false;
        return end;
    };
    // 1. The first less-than sign, past any processing instructions before it.
    p = skipTo(p, end, u'<');
    // Each "<?...?>" is skipped and the search resumes at the next '<'; an unclosed one truncates
    // the parse.
    while (isInstruction(p, end)) {
        const char16_t* after = skipInstruction(p, end);
        if (!after) return truncated();
        p = skipTo(after, end, u'<');
    }
    // No '<' is left, for example in empty or all-white-space text.
    if (p >= end) return truncated();
    const char16_t* open = p;
    p = skipSpace(p + 1, end);

    // 2-3. A comment is named "!" and the two units after it; nothing else of it is kept.
    if (p < end && *p == u'!') {
        // The name is "!" plus up to two more units, normally "!--"; isComment looks only at the
        // first unit.
        setName(p, static_cast<int32_t>(std::min<ptrdiff_t>(3, end - p)));
        // The search for "-->" starts four units after '<', past "<!--", so "<!-->" does not close
        // itself.
        p = std::min(open + 4, end);
        const char16_t* after = skipPast(p, end, u"-->", 3);
        return after ? after : truncated();
    }
    const char16_t* nameStart = p;
    while (p < end && !isSpace(*p) && *p != u'/' && *p != u'>') ++p;
    // The name may be empty, as in "<>"; parseDocument rejects that at the root.
    setName(nameStart, static_cast<int32_t>(p - nameStart));

    // 4. Attributes: name="value", the value kept as it stands (escaped).
    for (;;) {
        p = skipSpace(p, end);
        if (p >= end) return truncated();
        // A '/' ends the attribute list, so "<a b/>" and "<a/>" both continue at the empty-element
        // case.
        if (*p == u'>' || *p == u'/') break;
        const char16_t* attrName = p;
        while (p < end && *p != u'=' && !isSpace(*p) && *p != u'>' && *p != u'/') ++p;
        const char16_t* attrNameEnd = p;
        p = skipSpace(p, end);
        if (p >= end) return truncated();
        if (*p != u'=') continue; // a name without a value: nothing to keep
        // Only double quotes delimit a value, and any units between '=' and the next '"' are
        // skipped.
        p = skipTo(p, end, u'"');
        if (p >= end) return truncated();
        const char16_t* value = ++p;
        p = skipTo(p, end, u'"');
        // A record with an empty name would be element text: such an attribute is dropped.
        if (attrNameEnd > attrName)
            attributes_.add(attrName, static_cast<int32_t>(attrNameEnd - attrName), value,
                            static_cast<int32_t>(p - value));
        // The record was added even without a closing quote, so a truncated parse keeps the
        // partial value.
        if (p >= end) return truncated();
        ++p;
    }

    // 5. An empty element.
    if (*p == u'/') {
        // Anything between '/' and '>' is skipped, so "<a / >" is empty too.
        p = skipTo(p, end, u'>');
        return p < end ? p + 1 : truncated();
    }

    // 6. Element text and children up to the closing tag.
    p = skipSpace(p + 1, end);
    for (;;) {
        // White space after '>' and after each child is skipped, but trailing white space before
        // '<' is kept. Each text run becomes its own record, so "<a>x<b/>y</a>" stores two text
        // records, and serialize writes only the first.
        if (p < end && *p != u'<') {
            const char16_t* text = p;
            p = skipTo(p, end, u'<');
            attributes_.add(nullptr, 0, text, static_cast<int32_t>(p - text));
        }
        // After '<' at least one more unit is needed to tell a closing tag, an instruction and a
        // child apart.
        if (end - p < 2) return truncated();
        // Any closing tag ends this element, because its name is never compared with ours.
        if (p[1] == u'/') {
            p = skipTo(p, end, u'>');
            return p < end ? p + 1 : truncated();
        }
        if (p[1] == u'?') {
            const char16_t* after = skipInstruction(p, end);
            if (!after) return truncated();
            p = skipSpace(after, end);
            continue;
        }
        // Too deep to be one of our documents: stop reading here.
        if (depth + 1 >= kMaxDepth) return truncated();
        // The root has depth 0 and kMaxDepth is 256, so the deepest element read sits at depth
        // 255.
        Node* child = thread::take<Node>();
        if (!child) return truncated();
        p = child->parseAt(p, end, depth + 1, complete);
        // A comment is parsed like a child so that the parser moves past it, and is then given
        // back to the pool instead of being kept.
        if (child->isComment())
            child->release();
        else
            appendChild(child);
        p = skipSpace(p, end);
    }
}

void Node::parseUtf8(const ArrayU08* bytes) {
    if (!bytes) return;
    parseUtf8(bytes->data(), bytes->count());
}

void Node::parseUtf8(const uint8_t* bytes, uint32_t count) {
    StrBuffer* text = thread::take<StrBuffer>();
    if (!text) return;
    // The decoded text lives in the pooled buffer only while the parse runs. setName and
    // Attributes copy whatever they keep, so the buffer can be released right after.
    if (bytes && count) text->fromUtf8(reinterpret_cast<const char*>(bytes), false, static_cast<int32_t>(count));
    const char16_t* data = text->data();
    bool complete = true;
    if (data) parseAt(data, data + text->length(), 0, complete);
    text->release();
}

bool Node::parseDocumentUtf8(const uint8_t* bytes, uint32_t count) {
    StrBuffer* text = thread::take<StrBuffer>();
    if (!text) return false;
    if (bytes && count) text->fromUtf8(reinterpret_cast<const char*>(bytes), false, static_cast<int32_t>(count));
    const char16_t* data = text->data();
    // Empty input gives false either way: there is no data, or the parse finds no '<'.
    bool complete = data && parseDocument(data, data + text->length());
    text->release();
    return complete;
}

// A fresh zero-terminated copy is made even for length 0, so getName is non-null after any
// setName.
void Node::setName(const char16_t* text, int32_t len) {
    if (len < 0) len = text ? static_cast<int32_t>(Text::length(text)) : 0;
    delete[] name_;
    name_ = new char16_t[static_cast<size_t>(len) + 1];
    if (len) std::memcpy(name_, text, sizeof(char16_t) * static_cast<size_t>(len));
    name_[len] = 0;
    nameLength_ = len;
}

// For example nameEquals(u"ITEM") matches the name "item", but nameEquals(u"ITEM", 4) does not.
bool Node::nameEquals(const char16_t* text, int32_t len) const {
    if (!text) return false;
    if (len < 0) return Text::equalsNoCase(name_ ? name_ : u"", text);
    return nameLength_ == len && (len == 0 || std::memcmp(name_, text, sizeof(char16_t) * len) == 0);
}

bool Node::isComment() const { return name_ && name_[0] == u'!'; }

Node* Node::childAt(int32_t i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    // Children are stored as IObject pointers, which is the type appendChild adds.
    return static_cast<Node*>(static_cast<base::IObject*>(children_.get(static_cast<uint32_t>(i))));
}

Node* Node::addChild(const char16_t* name, int32_t len) {
    Node* child = thread::take<Node>();
    if (!child) return nullptr;
    child->setName(name, len);
    appendChild(child);
    return child;
}

void Node::appendChild(IXml* node) {
    if (node) children_.add(static_cast<base::IObject*>(node));
}

void Node::removeChildAt(int32_t i) {
    Node* child = childAt(i);
    if (!child) return;
    // The entry is removed before the release, so the array never holds a released child.
    children_.removeRange(static_cast<uint32_t>(i), 1);
    child->release();
}

bool Node::findChild(const char16_t* name, int32_t* outIndex, int32_t len) const {
    for (int32_t i = 0, n = childCount(); i < n; ++i) {
        if (childAt(i)->nameEquals(name, len)) {
            if (outIndex) *outIndex = i;
            return true;
        }
    }
    // On a miss *outIndex becomes -1, so a caller can test the index instead of the result.
    if (outIndex) *outIndex = -1;
    return false;
}

Node* Node::getChild(const char16_t* name, int32_t len) const {
    int32_t i = -1;
    return findChild(name, &i, len) ? childAt(i) : nullptr;
}

// ---- setters ----

void Node::addRecord(const char16_t* name, const char16_t* value, int32_t valueLength) {
    // Records are appended and never replaced. setInt32(u"n", 1) followed by setInt32(u"n", 2)
    // leaves two records, and getInt32(u"n", 0) returns 1.
    attributes_.add(name, -1, value, valueLength);
}

// The formatted text is narrow ASCII, so widening each byte to one unit is exact.
void Node::setFormatted(const char16_t* name, const char* text) {
    std::u16string wide;
    widenInto(wide, text, std::strlen(text));
    addRecord(name, wide.c_str(), static_cast<int32_t>(wide.size()));
}

void Node::setInt64(const char16_t* name, int64_t value) {
    char out[32];
    std::snprintf(out, sizeof out, "%lld", static_cast<long long>(value));
    setFormatted(name, out);
}

// Unsigned 64-bit values are written signed, like the other 64-bit setter; they read back
// unchanged through the 64-bit conversion.
void Node::setUInt64(const char16_t* name, uint64_t value) { setInt64(name, static_cast<int64_t>(value)); }

void Node::setUInt32(const char16_t* name, uint32_t value) {
    char out[16];
    std::snprintf(out, sizeof out, "%u", value);
    setFormatted(name, out);
}

void Node::setUInt16(const char16_t* name, uint16_t value) { setUInt32(name, value); }
void Node::setUInt8(const char16_t* name, uint8_t value) { setUInt32(name, value); }

void Node::setInt32(const char16_t* name, int32_t value) {
    char out[16];
    std::snprintf(out, sizeof out, "%d", value);
    setFormatted(name, out);
}

void Node::setInt16(const char16_t* name, int16_t value) { setInt32(name, value); }
void Node::setInt8(const char16_t* name, int8_t value) { setInt32(name, value); }

void Node::setFloat(const char16_t* name, float value) { setDouble(name, static_cast<double>(value)); }

// Six decimals in fixed notation, independent of the process locale so that files are the
// same everywhere. The buffer holds the longest double in that notation.
void Node::setDouble(const char16_t* name, double value) {
    char out[400];
    // One byte is held back so that the terminator always fits, because to_chars does not write
    // one.
    auto result = std::to_chars(out, out + sizeof out - 1, value, std::chars_format::fixed, 6);
    *result.ptr = 0;
    setFormatted(name, out);
}

void Node::setText(const char16_t* name, const char16_t* text, int32_t len) {
    if (!text) text = u"";
    if (len < 0) len = static_cast<int32_t>(Text::length(text));
    std::u16string escaped;
    if (name && *name)
        Text::escapeAttribute(escaped, text, len);
    else
        Text::escapeElementText(escaped, text, len);
    addRecord(name, escaped.c_str(), static_cast<int32_t>(escaped.size()));
}

namespace {

// Every width goes through the long-long conversion, and the padded width fixes the number of
// digits per value: setHex16 of {0x1A, 0xBEEF} writes "001abeef".
template <class T>
void appendHex(std::u16string& out, const T* values, uint32_t n, const char* format) {
    char digits[24];
    for (uint32_t i = 0; i < n; ++i) {
        int k = std::snprintf(digits, sizeof digits, format, static_cast<unsigned long long>(values[i]));
        widenInto(out, digits, static_cast<size_t>(k));
    }
}

} // namespace

void Node::setHex64(const char16_t* name, const uint64_t* values, uint32_t n) {
    std::u16string out;
    appendHex(out, values, n, "%016llx");
    addRecord(name, out.c_str(), static_cast<int32_t>(out.size()));
}

void Node::setHex32(const char16_t* name, const uint32_t* values, uint32_t n) {
    std::u16string out;
    appendHex(out, values, n, "%08llx");
    addRecord(name, out.c_str(), static_cast<int32_t>(out.size()));
}

void Node::setHex16(const char16_t* name, const uint16_t* values, uint32_t n) {
    std::u16string out;
    appendHex(out, values, n, "%04llx");
    addRecord(name, out.c_str(), static_cast<int32_t>(out.size()));
}

void Node::setHex8(const char16_t* name, const uint8_t* values, uint32_t n) {
    std::u16string out;
    appendHex(out, values, n, "%02llx");
    addRecord(name, out.c_str(), static_cast<int32_t>(out.size()));
}

void Node::setBytes(const char16_t* name, const ArrayU08* bytes) {
    // A null array still stores a record, with an empty value.
    setHex8(name, bytes ? bytes->data() : nullptr, bytes ? bytes->count() : 0);
}

void Node::setHexPairs(const char16_t* name, const uint64_t* values, uint32_t n) {
    std::u16string out;
    char digits[24];
    for (uint32_t i = 0; i < n; ++i) {
        // For example 0x0000000100000002 is written "0000000200000001".
        int k = std::snprintf(digits, sizeof digits, "%08x%08x", static_cast<uint32_t>(values[i]),
                              static_cast<uint32_t>(values[i] >> 32));
        widenInto(out, digits, static_cast<size_t>(k));
    }
    addRecord(name, out.c_str(), static_cast<int32_t>(out.size()));
}

// ---- getters ----

int32_t Node::findRecord(const char16_t* name) const { return attributes_.indexOf(name); }

const char16_t* Node::getRaw(const char16_t* name, const char16_t* defaultValue) const {
    // Lookup ignores case and takes the first match, so the earliest duplicate wins.
    int32_t i = findRecord(name);
    return i < 0 ? defaultValue : attributes_.valueAt(i);
}

namespace {

// Only the leading units are compared: "1", "10" and "trueish" are true, while "True" and "yes"
// are false. A short value stops at the first mismatch, before its terminator.
bool isTrue(const char16_t* v) {
    return v[0] == u'1' || (v[0] == u't' && v[1] == u'r' && v[2] == u'u' && v[3] == u'e');
}

// The attribute text `raw` converted and narrowed to T, or `defaultValue` when the attribute
// is not there.
template <class T, class R>
T convertOr(const char16_t* raw, R (*convert)(const char16_t*), T defaultValue) {
    // Narrowing is a plain cast, so a value out of range wraps: if the conversion returns 300,
    // getUInt8 gives 44.
    return raw ? static_cast<T>(convert(raw)) : defaultValue;
}

} // namespace

bool Node::getBool(const char16_t* name, bool defaultValue) const {
    return convertOr(getRaw(name, nullptr), &isTrue, defaultValue);
}

int8_t Node::getInt8(const char16_t* name, int8_t defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toInt32, defaultValue);
}

int16_t Node::getInt16(const char16_t* name, int16_t defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toInt32, defaultValue);
}

int32_t Node::getInt32(const char16_t* name, int32_t defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toInt32, defaultValue);
}

int64_t Node::getInt64(const char16_t* name, int64_t defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toInt64, defaultValue);
}

uint8_t Node::getUInt8(const char16_t* name, uint8_t defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toUInt32, defaultValue);
}

uint16_t Node::getUInt16(const char16_t* name, uint16_t defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toUInt32, defaultValue);
}

uint32_t Node::getUInt32(const char16_t* name, uint32_t defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toUInt32, defaultValue);
}

uint64_t Node::getUInt64(const char16_t* name, uint64_t defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toInt64, defaultValue);
}

double Node::getDouble(const char16_t* name, double defaultValue) const {
    return convertOr(getRaw(name, nullptr), &Text::toDouble, defaultValue);
}

bool Node::getText(StrBuffer* buffer, const char16_t* name, const char16_t* defaultValue, bool append) const {
    if (!buffer) return false;
    // The clear happens before the lookup, so a miss with no default leaves the buffer empty
    // unless appending.
    if (!append) buffer->clear();
    int32_t i = findRecord(name);
    if (i < 0) {
        if (defaultValue) buffer->appendChars(defaultValue, static_cast<uint32_t>(Text::length(defaultValue)));
        return false;
    }
    std::u16string out;
    // The record's name chooses the unescaping rules, as in setText; an empty name reads the first
    // element-text record.
    if (name && *name)
        Text::unescapeAttribute(out, attributes_.valueAt(i), attributes_.valueLengthAt(i));
    else
        Text::unescapeElementText(out, attributes_.valueAt(i), attributes_.valueLengthAt(i));
    buffer->appendChars(out.data(), static_cast<uint32_t>(out.size()));
    return true;
}

// ---- serialization ----

namespace {

// Writes the syntax parseAt reads: attributes in stored order with their escaped values, then the
// first text record, then the children. There is no white space and no "<a/>" form; every element
// gets an explicit closing tag.
void serialize(const Node* node, std::u16string& out) {
    const char16_t* name = node->getName() ? node->getName() : u"";
    const Attributes* attributes = node->getAttributes();
    out += u'<';
    out += name;
    int32_t text = -1;
    for (int32_t i = 0, n = attributes->count(); i < n; ++i) {
        if (attributes->nameLengthAt(i) == 0) {
            if (text < 0) text = i;
            continue;
        }
        out += u' ';
        out.append(attributes->nameAt(i), static_cast<size_t>(attributes->nameLengthAt(i)));
        out += u"=\"";
        out.append(attributes->valueAt(i), static_cast<size_t>(attributes->valueLengthAt(i)));
        out += u'"';
    }
    out += u'>';
    if (text >= 0) out.append(attributes->valueAt(text), static_cast<size_t>(attributes->valueLengthAt(text)));
    for (int32_t i = 0, n = node->childCount(); i < n; ++i) serialize(node->childAt(i), out);
    out += u"</";
    out += name;
    out += u'>';
}

} // namespace

StrBuffer* Node::toText(StrBuffer* buffer, bool append) const {
    // A null buffer takes a new one from the pool, which the caller owns; append then has no
    // effect.
    if (!buffer) {
        buffer = thread::take<StrBuffer>();
        if (!buffer) return nullptr;
    } else if (!append) {
        buffer->clear();
    }
    std::u16string out;
    serialize(this, out);
    buffer->appendChars(out.data(), static_cast<uint32_t>(out.size()));
    return buffer;
}

ArrayU08* Node::toUtf8(ArrayU08* bytes, bool append) const {
    // The temporary text buffer holds the serialized tree only for the conversion.
    StrBuffer* text = toText(nullptr, false);
    // If no buffer can be taken, `bytes` comes back unchanged, possibly null.
    if (!text) return bytes;
    bytes = text->toUtf8Raw(bytes, append);
    text->release();
    return bytes;
}

// ---- files ----

bool Node::load(const char16_t* path) {
    ArrayU08* bytes = thread::take<ArrayU08>();
    if (!bytes) return false;
    bool ok = FileAccess::readAll(path, bytes);
    // The parse result is not checked, so a readable but malformed file still returns true with
    // whatever was read.
    if (ok) parseUtf8(bytes);
    bytes->release();
    return ok;
}

bool Node::loadDocument(const char16_t* path) {
    ArrayU08* bytes = thread::take<ArrayU08>();
    if (!bytes) return false;
    // Both the read and the whole-document check must succeed. A failed read leaves the node
    // unchanged, and a failed parse keeps what was read.
    bool ok = FileAccess::readAll(path, bytes) && parseDocumentUtf8(bytes->data(), bytes->count());
    bytes->release();
    return ok;
}

bool Node::loadFile(file::win::PathWin* file) { return file && file->isValid() && load(file->getFullPath()); }

bool Node::loadDocumentFile(file::win::PathWin* file) {
    return file && file->isValid() && loadDocument(file->getFullPath());
}

// The path object names the file; the writing itself is the whole-file replace, so that a
// failed save never leaves a partial file.
bool Node::saveFile(file::win::PathWin* file) const { return file && file->isValid() && save(file->getFullPath()); }

bool Node::save(const char16_t* path) const {
    // The tree is serialized into a new pooled array before the file is touched, so nothing is
    // written if serialization fails.
    ArrayU08* bytes = toUtf8(nullptr, false);
    if (!bytes) return false;
    bool ok = FileAccess::replaceAll(path, bytes);
    bytes->release();
    return ok;
}

} // namespace s::xml
