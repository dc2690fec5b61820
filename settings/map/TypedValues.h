#pragma once
// What both settings stores share: IMappedData's typed getters and setters, each written
// once on the two operations a store supplies (read a number of a given type, store one),
// and the auto-flush flag.
#include <cstdint>
#include <variant>

#include "settings/map/IMappedData.h"

namespace s::map {

class TypedValues : public IMappedData {
  public:
    // Section, value name, and the default (getters) or the new value (setters).
    uint8_t getUInt8(const char16_t* sec, const char16_t* n, uint8_t d) final { return read(sec, n, d); }
    uint16_t getUInt16(const char16_t* sec, const char16_t* n, uint16_t d) final { return read(sec, n, d); }
    uint32_t getUInt32(const char16_t* sec, const char16_t* n, uint32_t d) final { return read(sec, n, d); }
    uint64_t getUInt64(const char16_t* sec, const char16_t* n, uint64_t d) final { return read(sec, n, d); }
    int8_t getInt8(const char16_t* sec, const char16_t* n, int8_t d) final { return read(sec, n, d); }
    int16_t getInt16(const char16_t* sec, const char16_t* n, int16_t d) final { return read(sec, n, d); }
    int32_t getInt32(const char16_t* sec, const char16_t* n, int32_t d) final { return read(sec, n, d); }
    int64_t getInt64(const char16_t* sec, const char16_t* n, int64_t d) final { return read(sec, n, d); }
    float getFloat(const char16_t* sec, const char16_t* n, float d) final { return read(sec, n, d); }
    double getDouble(const char16_t* sec, const char16_t* n, double d) final { return read(sec, n, d); }
    bool getBool(const char16_t* sec, const char16_t* n, bool d) final { return read(sec, n, d); }

    bool setUInt8(const char16_t* sec, const char16_t* n, uint8_t v) final { return write(sec, n, v); }
    bool setUInt16(const char16_t* sec, const char16_t* n, uint16_t v) final { return write(sec, n, v); }
    bool setUInt32(const char16_t* sec, const char16_t* n, uint32_t v) final { return write(sec, n, v); }
    bool setUInt64(const char16_t* sec, const char16_t* n, uint64_t v) final { return write(sec, n, v); }
    bool setInt8(const char16_t* sec, const char16_t* n, int8_t v) final { return write(sec, n, v); }
    bool setInt16(const char16_t* sec, const char16_t* n, int16_t v) final { return write(sec, n, v); }
    bool setInt32(const char16_t* sec, const char16_t* n, int32_t v) final { return write(sec, n, v); }
    bool setInt64(const char16_t* sec, const char16_t* n, int64_t v) final { return write(sec, n, v); }
    bool setFloat(const char16_t* sec, const char16_t* n, float v) final { return write(sec, n, v); }
    bool setDouble(const char16_t* sec, const char16_t* n, double v) final { return write(sec, n, v); }
    bool setBool(const char16_t* sec, const char16_t* n, bool v) final { return write(sec, n, v); }

    bool getAutoFlush() const final { return autoFlush_; }
    void setAutoFlush(bool on) final { autoFlush_ = on; }

  protected:
    // A value of one of the number types (bool counts as one); the alternative held is the
    // value's type.
    using Number = std::variant<uint8_t, uint16_t, uint32_t, uint64_t, int8_t, int16_t, int32_t, int64_t,
                                float, double, bool>;

    // Replaces `value` (the caller's default) by the stored value of the same type; leaves it
    // as it is when the section does not resolve or the value cannot be read.
    virtual void readNumber(const char16_t* section, const char16_t* name, Number& value) = 0;
    // Stores `value` under its own type; whether it was stored (and, with auto-flush, saved).
    virtual bool writeNumber(const char16_t* section, const char16_t* name, const Number& value) = 0;

    bool autoFlush_ = false;

  private:
    template <class T> T read(const char16_t* section, const char16_t* name, T defaultValue) {
        Number value{std::in_place_type<T>, defaultValue};
        readNumber(section, name, value);
        return std::get<T>(value);
    }
    template <class T> bool write(const char16_t* section, const char16_t* name, T value) {
        return writeNumber(section, name, Number{std::in_place_type<T>, value});
    }
};

} // namespace s::map
