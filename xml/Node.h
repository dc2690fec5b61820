#pragma once
// The XML element node: a pooled element with its attributes and child elements, a
// parser for the restricted syntax our own files use, and the serializer that writes
// that same syntax back.
//
// The syntax: elements with attributes in double quotes, element text, comments. No
// namespaces, declarations, CDATA or character references beyond the few the escaping
// rules use. "<?...?>" before an element is skipped. Values are stored escaped, exactly
// as they appear in the file; they are escaped when set and unescaped when read as text.
#include "core/col/_array/ArrayP.h"
#include "core/thread/Pool.h"
#include "xml/Attributes.h"
#include "xml/IXml.h"

#include <cstdint>

namespace s::str::strbuffer {
class StrBuffer;
}
namespace s::col::_array {
class ArrayU08;
}
namespace s::file::win {
class PathWin;
}

namespace s::xml {

class Node : public IXml {
    S_POOLED_OBJECT(Node, u"s_xml_Node")
public:
    // Elements nested deeper than this end the parse (the document counts as incomplete),
    // so hostile input cannot exhaust the stack.
    static constexpr int32_t kMaxDepth = 256;

    Node();
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The number of child elements.
    int32_t childCount() const override;
    // Empties the node: no name, no attributes, no children (each child goes back to its pool).
    void reset() override;
    // Has no effect.
    void dump(int32_t indent) override;
    // Parses one element starting at `text` and returns the position after it. The text
    // ends at `end`, or at its terminating zero when `end` is null.
    const char16_t* parse(const char16_t* text, const char16_t* end = nullptr) override;
    // Decodes the bytes as UTF-8 and parses them.
    void parseUtf8(const col::_array::ArrayU08* bytes) override;
    void parseUtf8(const uint8_t* bytes, uint32_t count);
    // Parses a whole document: true when one element was read up to its end and only white
    // space follows, false for truncated or malformed text (what was read is kept).
    bool parseDocument(const char16_t* text, const char16_t* end = nullptr);
    bool parseDocumentUtf8(const uint8_t* bytes, uint32_t count);
    // The name, or null when unset.
    const char16_t* getName() const override { return name_; }
    int32_t getNameLength() const { return nameLength_; }
    // Sets the name; len -1: up to the terminating zero.
    void setName(const char16_t* text, int32_t len = -1) override;
    // Whether the name is `text`. len -1: the whole name compared with `text` ignoring case;
    // otherwise the name must be exactly the first `len` units of `text`.
    bool nameEquals(const char16_t* text, int32_t len = -1) const override;
    // True when the name begins with "!".
    bool isComment() const override;
    // Child i; null outside [0, childCount()).
    Node* childAt(int32_t i) const override;
    // A new node from the pool, named, appended and returned.
    Node* addChild(const char16_t* name, int32_t len = -1) override;
    // Appends the node as a child (now owned by this node).
    void appendChild(IXml* node) override;
    // Removes child i: it goes back to the pool with its whole subtree.
    void removeChildAt(int32_t i) override;
    // Whether a child's nameEquals(name, len); *outIndex is the first such child's index.
    bool findChild(const char16_t* name, int32_t* outIndex, int32_t len = -1) const override;
    // The first child whose nameEquals(name, len); null when there is none.
    Node* getChild(const char16_t* name, int32_t len = -1) const override;

    // Typed setters. Each appends a new record; an attribute of the same name is not
    // replaced. An empty name stores element text.
    void setInt64(const char16_t* name, int64_t value) override;
    void setUInt32(const char16_t* name, uint32_t value) override;
    void setUInt16(const char16_t* name, uint16_t value) override;
    void setUInt8(const char16_t* name, uint8_t value) override;
    void setUInt64(const char16_t* name, uint64_t value) override;
    void setInt32(const char16_t* name, int32_t value) override;
    void setInt16(const char16_t* name, int16_t value) override;
    void setInt8(const char16_t* name, int8_t value) override;
    void setFloat(const char16_t* name, float value) override;
    void setDouble(const char16_t* name, double value) override;
    // Escaped by the attribute rules, or by the element-text rules for an empty name.
    void setText(const char16_t* name, const char16_t* text, int32_t len = -1) override;
    void setHex64(const char16_t* name, const uint64_t* values, uint32_t n) override;
    void setHex32(const char16_t* name, const uint32_t* values, uint32_t n) override;
    void setHex16(const char16_t* name, const uint16_t* values, uint32_t n) override;
    void setHex8(const char16_t* name, const uint8_t* values, uint32_t n) override;
    void setBytes(const char16_t* name, const col::_array::ArrayU08* bytes) override;
    // 64-bit values written as their two 32-bit words, low word first.
    void setHexPairs(const char16_t* name, const uint64_t* values, uint32_t n) override;

    // The stored (escaped) value of the first attribute named `name` ignoring case.
    const char16_t* getRaw(const char16_t* name, const char16_t* defaultValue) const override;
    // True when the stored value starts with "1" or "true".
    bool getBool(const char16_t* name, bool defaultValue) const override;
    // Typed getters: the stored value of the first attribute named `name` ignoring case, by the
    // C library's text-to-number conversion, narrowed; `defaultValue` when there is none.
    int8_t getInt8(const char16_t* name, int8_t defaultValue) const override;
    int16_t getInt16(const char16_t* name, int16_t defaultValue) const override;
    int32_t getInt32(const char16_t* name, int32_t defaultValue) const override;
    int64_t getInt64(const char16_t* name, int64_t defaultValue) const override;
    uint8_t getUInt8(const char16_t* name, uint8_t defaultValue) const override;
    uint16_t getUInt16(const char16_t* name, uint16_t defaultValue) const override;
    uint32_t getUInt32(const char16_t* name, uint32_t defaultValue) const override;
    uint64_t getUInt64(const char16_t* name, uint64_t defaultValue) const override;
    double getDouble(const char16_t* name, double defaultValue) const;
    // The unescaped value into `buffer` (cleared first unless `append`); when missing,
    // `defaultValue` instead. Returns whether the value was found.
    bool getText(str::strbuffer::StrBuffer* buffer, const char16_t* name, const char16_t* defaultValue,
                         bool append = false) const override;
    // The serialized element (a new pooled buffer when `buffer` is null).
    str::strbuffer::StrBuffer* toText(str::strbuffer::StrBuffer* buffer, bool append = false) const override;
    // toText as UTF-8 without a terminator (a new pooled array when `bytes` is null).
    col::_array::ArrayU08* toUtf8(col::_array::ArrayU08* bytes = nullptr, bool append = false) const override;
    // The attribute records, in the order they were stored.
    Attributes* getAttributes() override { return &attributes_; }
    const Attributes* getAttributes() const { return &attributes_; }

    // Reading and writing UTF-8 files. A file that cannot be read leaves the node as
    // it was and gives false. Saving writes a temporary file beside the target, flushes it
    // to the disk and renames it over the target, so the target is either the old file or
    // the whole new one; the parent folders are created when missing.
    bool load(const char16_t* path) override;
    bool loadFile(file::win::PathWin* file) override;
    bool save(const char16_t* path) const override;
    bool saveFile(file::win::PathWin* file) const override;
    // load() of a whole document: false also when the file is truncated or malformed.
    bool loadDocument(const char16_t* path);
    bool loadDocumentFile(file::win::PathWin* file);

private:
    const char16_t* parseAt(const char16_t* p, const char16_t* end, int32_t depth, bool& complete);
    void addRecord(const char16_t* name, const char16_t* value, int32_t valueLength);
    void setFormatted(const char16_t* name, const char* text);
    int32_t findRecord(const char16_t* name) const;

    col::_array::ArrayP children_;
    Attributes attributes_;
    char16_t* name_ = nullptr;
    int32_t nameLength_ = 0;
};

} // namespace s::xml
