#pragma once
// A registry key: its path, its sub-keys and its values. Operations that change the registry
// return the native status (0 for success).
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::col::_array {
class ArrayP;
class ArrayU08;
} // namespace s::col::_array
namespace s::str::strarray {
class StrArray;
}

namespace s::reg {

class IRegDir : public base::IObject, public virtual thread::IPoolable {
public:
    using Status = uint32_t;

    // The key's full path ("HKEY_CURRENT_USER\\Software\\...") and its native path; texts held by
    // the key object.
    virtual const char16_t* getFullPath() const = 0;
    virtual const char16_t* getNativePath() const = 0;
    // A new, opened key object for the parent; null when the path has no backslash.
    virtual IRegDir* getParent() = 0;
    // Pooled pointer arrays that own new, opened key objects.
    virtual col::_array::ArrayP* listSubKeys() = 0;
    virtual col::_array::ArrayP* listSubKeysNamed(const char16_t* name) = 0;
    // The root key's code, its native path, and the path below the root.
    virtual uint32_t getRootCode() const = 0;
    virtual const char16_t* getNativeRoot() const = 0;
    virtual const char16_t* getSubPath() const = 0;
    // Opens the key at `subPath` below the current root (trailing backslashes ignored).
    virtual Status open(const char16_t* subPath) = 0;
    // The last part of the full path.
    virtual const char16_t* getName() const = 0;
    // Opens a key by its full name, starting with a root key's name, or by root code and sub-path.
    virtual Status setFullName(const char16_t* name) = 0;
    virtual Status openUnder(uint32_t rootCode, const char16_t* subPath) = 0;
    // Closing, testing, creating, deleting (the sub-keys always, the key itself with
    // `includeSelf`), renaming and flushing the key.
    virtual void close() = 0;
    virtual bool exists() = 0;
    virtual Status create() = 0;
    virtual Status deleteKey(bool includeSelf) = 0;
    virtual Status rename(const char16_t* newName) = 0;
    virtual Status flush() = 0;
    // The type and data size of a value (read into the key object); `expectedType` -1 accepts
    // any kind.
    virtual bool queryValue(const char16_t* name, uint32_t* outType, uint32_t* outSize, int32_t expectedType) = 0;
    // A new pooled array of the value names.
    virtual str::strarray::StrArray* listValueNames() = 0;
    // The data size of the values, of the sub-keys' values too with `recursive`; the counts of
    // sub-keys and values are added to the counters given.
    virtual int64_t totalSize(bool recursive, uint32_t* subKeyCount, uint32_t* valueCount, bool includeValues) = 0;
    // The data size of one value; 0 when it cannot be read.
    virtual uint32_t valueSize(const char16_t* name) = 0;
    // Typed getters; the value's data must have exactly the type's size.
    virtual uint8_t getUInt8(const char16_t* name, uint8_t defaultValue) = 0;
    virtual int8_t getInt8(const char16_t* name, int8_t defaultValue) = 0;
    virtual uint16_t getUInt16(const char16_t* name, uint16_t defaultValue) = 0;
    virtual int16_t getInt16(const char16_t* name, int16_t defaultValue) = 0;
    virtual uint32_t getUInt32(const char16_t* name, uint32_t defaultValue) = 0;
    virtual int32_t getInt32(const char16_t* name, int32_t defaultValue) = 0;
    virtual bool getBool(const char16_t* name, bool defaultValue) = 0;
    virtual uint64_t getUInt64(const char16_t* name, uint64_t defaultValue) = 0;
    virtual int64_t getInt64(const char16_t* name, int64_t defaultValue) = 0;
    virtual float getFloat(const char16_t* name, float defaultValue) = 0;
    virtual double getDouble(const char16_t* name, double defaultValue) = 0;
    // A text held by the key object until its next read; null when the value cannot be read
    // as text.
    virtual const char16_t* getString(const char16_t* name, bool* outExpanded = nullptr, bool expand = true) = 0;
    // A new pooled array, null when the value is not a multi-text.
    virtual str::strarray::StrArray* getMultiString(const char16_t* name) = 0;
    // The data into `bytes` (a new pooled array when null); null when it cannot be read.
    virtual col::_array::ArrayU08* getBytes(const char16_t* name, col::_array::ArrayU08* bytes = nullptr) = 0;
    // Deletes one value.
    virtual Status deleteValue(const char16_t* name) = 0;
    // Typed setters, creating the key when it is not open.
    virtual Status setUInt8(const char16_t* name, uint8_t value) = 0;
    virtual Status setInt8(const char16_t* name, int8_t value) = 0;
    virtual Status setUInt16(const char16_t* name, uint16_t value) = 0;
    virtual Status setInt16(const char16_t* name, int16_t value) = 0;
    virtual Status setUInt32(const char16_t* name, uint32_t value) = 0;
    virtual Status setInt32(const char16_t* name, int32_t value) = 0;
    virtual Status setBool(const char16_t* name, bool value) = 0;
    virtual Status setUInt64(const char16_t* name, uint64_t value) = 0;
    virtual Status setInt64(const char16_t* name, int64_t value) = 0;
    virtual Status setFloat(const char16_t* name, float value) = 0;
    virtual Status setDouble(const char16_t* name, double value) = 0;
    virtual Status setString(const char16_t* name, const char16_t* text) = 0;
    virtual Status setExpandableString(const char16_t* name, const char16_t* text) = 0;
    virtual Status setMultiString(const char16_t* name, const str::strarray::StrArray* texts) = 0;
    virtual Status setBytes(const char16_t* name, const col::_array::ArrayU08* bytes) = 0;
    virtual Status setBytes(const char16_t* name, const void* data, uint32_t size) = 0;
};

} // namespace s::reg
