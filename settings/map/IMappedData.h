#pragma once
// The settings store: sections of named, typed values addressed by (section path, value
// name) on every call. A section path has a backslash between levels ("MainWindow\View");
// the empty path is the store's root. The empty value name is the section's own value.
//
// Getters give `defaultValue` when the value cannot be read. Setters and the two delete
// operations flush when auto-flush is on; setters return whether the value was stored
// (and, with auto-flush, saved).
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::col::_array {
class ArrayU08;
}

namespace s::map {

class IMappedData : public base::IObject, public virtual thread::IPoolable {
public:
    // Writes pending changes to the backing medium.
    virtual bool flush() = 0;
    // Resolves the section, creating every missing level.
    virtual bool openSection(const char16_t* section) = 0;
    // Removes the section with everything below it.
    virtual void deleteSection(const char16_t* section) = 0;
    // Resolves the section without creating anything; false when a level is missing.
    virtual bool selectSection(const char16_t* section) = 0;
    virtual bool valueExists(const char16_t* section, const char16_t* name) = 0;

    virtual uint8_t getUInt8(const char16_t* section, const char16_t* name, uint8_t defaultValue) = 0;
    virtual uint16_t getUInt16(const char16_t* section, const char16_t* name, uint16_t defaultValue) = 0;
    virtual uint32_t getUInt32(const char16_t* section, const char16_t* name, uint32_t defaultValue) = 0;
    virtual uint64_t getUInt64(const char16_t* section, const char16_t* name, uint64_t defaultValue) = 0;
    virtual int8_t getInt8(const char16_t* section, const char16_t* name, int8_t defaultValue) = 0;
    virtual int16_t getInt16(const char16_t* section, const char16_t* name, int16_t defaultValue) = 0;
    virtual int32_t getInt32(const char16_t* section, const char16_t* name, int32_t defaultValue) = 0;
    virtual int64_t getInt64(const char16_t* section, const char16_t* name, int64_t defaultValue) = 0;
    virtual float getFloat(const char16_t* section, const char16_t* name, float defaultValue) = 0;
    virtual double getDouble(const char16_t* section, const char16_t* name, double defaultValue) = 0;
    virtual bool getBool(const char16_t* section, const char16_t* name, bool defaultValue) = 0;
    // Text held by the store, valid until the next read from it: copy it at once. When the
    // section does not resolve, `defaultValue` itself. `outExpandable` (cleared first) tells
    // a registry text of the expandable kind; `expand` asks for it with variables expanded.
    virtual const char16_t* getString(const char16_t* section, const char16_t* name, const char16_t* defaultValue,
                                      bool* outExpandable = nullptr, bool expand = false) = 0;
    // A reader kept for the interface's shape: null in both stores.
    virtual void* getObject(const char16_t*, const char16_t*) { return nullptr; }
    // The value's bytes into `bytes` (a new pooled array when null), which is returned.
    // When the section does not resolve the array comes back as it was; for a missing value
    // the file store empties it and the registry store returns null.
    virtual col::_array::ArrayU08* getBytes(const char16_t* section, const char16_t* name,
                                            col::_array::ArrayU08* bytes) = 0;
    virtual void deleteValue(const char16_t* section, const char16_t* name) = 0;

    virtual bool setUInt8(const char16_t* section, const char16_t* name, uint8_t value) = 0;
    virtual bool setUInt16(const char16_t* section, const char16_t* name, uint16_t value) = 0;
    virtual bool setUInt32(const char16_t* section, const char16_t* name, uint32_t value) = 0;
    virtual bool setUInt64(const char16_t* section, const char16_t* name, uint64_t value) = 0;
    virtual bool setInt8(const char16_t* section, const char16_t* name, int8_t value) = 0;
    virtual bool setInt16(const char16_t* section, const char16_t* name, int16_t value) = 0;
    virtual bool setInt32(const char16_t* section, const char16_t* name, int32_t value) = 0;
    virtual bool setInt64(const char16_t* section, const char16_t* name, int64_t value) = 0;
    virtual bool setFloat(const char16_t* section, const char16_t* name, float value) = 0;
    virtual bool setDouble(const char16_t* section, const char16_t* name, double value) = 0;
    virtual bool setBool(const char16_t* section, const char16_t* name, bool value) = 0;
    virtual bool setString(const char16_t* section, const char16_t* name, const char16_t* text) = 0;
    virtual bool setExpandableString(const char16_t* section, const char16_t* name, const char16_t* text) = 0;
    // A writer kept for the interface's shape: stores nothing; only the automatic flush.
    virtual bool setObject(const char16_t*, const char16_t*, void*) { return autoFlushNow(); }
    virtual bool setBytes(const char16_t* section, const char16_t* name, const col::_array::ArrayU08* bytes) = 0;

    virtual bool getAutoFlush() const = 0;
    virtual void setAutoFlush(bool on) = 0;

protected:
    // flush() when auto-flush is on; true otherwise.
    bool autoFlushNow() { return getAutoFlush() ? flush() : true; }
};

} // namespace s::map
