/*
 * Declares the abstract element that callers program against: naming and child navigation, typed
 * attribute setters and getters, text and UTF-8 serialization, and file loading and saving. It
 * also derives from IPoolable, virtually, so elements are pool objects and share one pooling base
 * on every inheritance path.
 */
#pragma once
// The element interface. Its one implementation is s::xml::Node, whose header describes the
// operations; the order here is the order of the element's operations.
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::str::strbuffer {
// These types are only passed by pointer here, so a declaration by name is enough.
class StrBuffer;
}
namespace s::col::_array {
class ArrayU08;
}
namespace s::file::win {
class PathWin;
}

namespace s::xml {

class Attributes;

class IXml : public base::IObject, public virtual thread::IPoolable {
public:
    using StrBuffer = str::strbuffer::StrBuffer;
    using ArrayU08 = col::_array::ArrayU08;

    virtual int32_t childCount() const = 0;
    virtual void dump(int32_t indent) = 0;
    // Returns the position after the parsed element; with a null end the text must be
    // zero-terminated. In Node, parsing keeps the existing attributes and children and appends to
    // them.
    virtual const char16_t* parse(const char16_t* text, const char16_t* end = nullptr) = 0;
    // Reports neither a position nor success; the whole-document checks exist only on Node.
    virtual void parseUtf8(const ArrayU08* bytes) = 0;
    virtual const char16_t* getName() const = 0;
    virtual void setName(const char16_t* text, int32_t len = -1) = 0;
    // With len -1 the comparison ignores case; with an explicit len Node compares exactly.
    virtual bool nameEquals(const char16_t* text, int32_t len = -1) const = 0;
    virtual bool isComment() const = 0;
    virtual IXml* childAt(int32_t i) const = 0;
    virtual IXml* addChild(const char16_t* name, int32_t len = -1) = 0;
    // The element takes ownership of the appended node.
    virtual void appendChild(IXml* node) = 0;
    virtual void removeChildAt(int32_t i) = 0;
    virtual bool findChild(const char16_t* name, int32_t* outIndex, int32_t len = -1) const = 0;
    virtual IXml* getChild(const char16_t* name, int32_t len = -1) const = 0;

    // The setters format the value as text and store it escaped. The hex setters write fixed-width
    // lowercase digits for each value, with no separators.
    virtual void setInt64(const char16_t* name, int64_t value) = 0;
    virtual void setUInt32(const char16_t* name, uint32_t value) = 0;
    virtual void setUInt16(const char16_t* name, uint16_t value) = 0;
    virtual void setUInt8(const char16_t* name, uint8_t value) = 0;
    virtual void setUInt64(const char16_t* name, uint64_t value) = 0;
    virtual void setInt32(const char16_t* name, int32_t value) = 0;
    virtual void setInt16(const char16_t* name, int16_t value) = 0;
    virtual void setInt8(const char16_t* name, int8_t value) = 0;
    // There is no double getter in this interface; Node adds getDouble.
    virtual void setFloat(const char16_t* name, float value) = 0;
    virtual void setDouble(const char16_t* name, double value) = 0;
    virtual void setText(const char16_t* name, const char16_t* text, int32_t len = -1) = 0;
    virtual void setHex64(const char16_t* name, const uint64_t* values, uint32_t n) = 0;
    virtual void setHex32(const char16_t* name, const uint32_t* values, uint32_t n) = 0;
    virtual void setHex16(const char16_t* name, const uint16_t* values, uint32_t n) = 0;
    virtual void setHex8(const char16_t* name, const uint8_t* values, uint32_t n) = 0;
    virtual void setBytes(const char16_t* name, const ArrayU08* bytes) = 0;
    // Each value becomes two 8-digit words, low word first.
    virtual void setHexPairs(const char16_t* name, const uint64_t* values, uint32_t n) = 0;

    // Getters use the first record whose name matches ignoring case, and give defaultValue only
    // when there is no such record.
    virtual const char16_t* getRaw(const char16_t* name, const char16_t* defaultValue) const = 0;
    virtual bool getBool(const char16_t* name, bool defaultValue) const = 0;
    virtual int8_t getInt8(const char16_t* name, int8_t defaultValue) const = 0;
    virtual int16_t getInt16(const char16_t* name, int16_t defaultValue) const = 0;
    virtual int32_t getInt32(const char16_t* name, int32_t defaultValue) const = 0;
    virtual int64_t getInt64(const char16_t* name, int64_t defaultValue) const = 0;
    virtual uint8_t getUInt8(const char16_t* name, uint8_t defaultValue) const = 0;
    virtual uint16_t getUInt16(const char16_t* name, uint16_t defaultValue) const = 0;
    virtual uint32_t getUInt32(const char16_t* name, uint32_t defaultValue) const = 0;
    virtual uint64_t getUInt64(const char16_t* name, uint64_t defaultValue) const = 0;
    // Returns whether the record was found. The buffer receives either the unescaped value or the
    // default.
    virtual bool getText(StrBuffer* buffer, const char16_t* name, const char16_t* defaultValue,
                         bool append = false) const = 0;
    // With a null buffer, a new pooled buffer is returned and the caller must release it.
    virtual StrBuffer* toText(StrBuffer* buffer, bool append = false) const = 0;
    virtual ArrayU08* toUtf8(ArrayU08* bytes = nullptr, bool append = false) const = 0;
    // Gives direct access to the records, so they can be added or removed without the typed
    // setters.
    virtual Attributes* getAttributes() = 0;

    // In Node, load reports only whether the file could be read, not whether its text parsed.
    virtual bool load(const char16_t* path) = 0;
    virtual bool loadFile(file::win::PathWin* file) = 0;
    // Node's save replaces the file as a whole through FileAccess.
    virtual bool save(const char16_t* path) const = 0;
    virtual bool saveFile(file::win::PathWin* file) const = 0;
};

} // namespace s::xml
