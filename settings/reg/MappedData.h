#pragma once
// The settings store kept in the registry of the current user: the store's root is a key
// under HKEY_CURRENT_USER, a section is the sub-key at root path + "\" + section path, and a
// value is a registry value of that key (the empty name is the key's unnamed value). Every
// write goes to the registry at once, so flush() has nothing to do.
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "settings/map/IMappedData.h"

namespace s::lang {
class Localizer;
}
namespace s::reg::win {
class RegDir;
}

namespace s::reg {

class MappedData : public map::IMappedData {
    S_POOLED_OBJECT(MappedData, u"s_reg_MappedData")
public:
    // The program's root key below "Software\Quilvane\" when the pack has no registry name.
    static constexpr const char16_t* kDefaultProductName = u"Quilvane Kinoptic";

    MappedData() = default;
    ~MappedData() override;
    MappedData(const MappedData&) = delete;
    MappedData& operator=(const MappedData&) = delete;

    // No keys, auto-flush off.
    void reset() override;

    // A store from the pool whose root is the key `rootPath` under HKEY_CURRENT_USER.
    // Nothing is created in the registry until the first write.
    static MappedData* open(const char16_t* rootPath);
    // The program's store: "Software\Quilvane\" + the pack's registry name (text 300000)
    // + "\SaveData".
    static MappedData* openRegistryStore(lang::Localizer* localizer);

    bool flush() override { return true; }
    bool openSection(const char16_t* section) override;
    void deleteSection(const char16_t* section) override;
    bool selectSection(const char16_t* section) override;
    bool valueExists(const char16_t* section, const char16_t* name) override;

    uint8_t getUInt8(const char16_t* section, const char16_t* name, uint8_t defaultValue) override;
    uint16_t getUInt16(const char16_t* section, const char16_t* name, uint16_t defaultValue) override;
    uint32_t getUInt32(const char16_t* section, const char16_t* name, uint32_t defaultValue) override;
    uint64_t getUInt64(const char16_t* section, const char16_t* name, uint64_t defaultValue) override;
    int8_t getInt8(const char16_t* section, const char16_t* name, int8_t defaultValue) override;
    int16_t getInt16(const char16_t* section, const char16_t* name, int16_t defaultValue) override;
    int32_t getInt32(const char16_t* section, const char16_t* name, int32_t defaultValue) override;
    int64_t getInt64(const char16_t* section, const char16_t* name, int64_t defaultValue) override;
    float getFloat(const char16_t* section, const char16_t* name, float defaultValue) override;
    double getDouble(const char16_t* section, const char16_t* name, double defaultValue) override;
    bool getBool(const char16_t* section, const char16_t* name, bool defaultValue) override;
    const char16_t* getString(const char16_t* section, const char16_t* name, const char16_t* defaultValue,
                              bool* outExpandable = nullptr, bool expand = false) override;
    col::_array::ArrayU08* getBytes(const char16_t* section, const char16_t* name,
                                    col::_array::ArrayU08* bytes) override;
    void deleteValue(const char16_t* section, const char16_t* name) override;

    bool setUInt8(const char16_t* section, const char16_t* name, uint8_t value) override;
    bool setUInt16(const char16_t* section, const char16_t* name, uint16_t value) override;
    bool setUInt32(const char16_t* section, const char16_t* name, uint32_t value) override;
    bool setUInt64(const char16_t* section, const char16_t* name, uint64_t value) override;
    bool setInt8(const char16_t* section, const char16_t* name, int8_t value) override;
    bool setInt16(const char16_t* section, const char16_t* name, int16_t value) override;
    bool setInt32(const char16_t* section, const char16_t* name, int32_t value) override;
    bool setInt64(const char16_t* section, const char16_t* name, int64_t value) override;
    bool setFloat(const char16_t* section, const char16_t* name, float value) override;
    bool setDouble(const char16_t* section, const char16_t* name, double value) override;
    bool setBool(const char16_t* section, const char16_t* name, bool value) override;
    bool setString(const char16_t* section, const char16_t* name, const char16_t* text) override;
    bool setExpandableString(const char16_t* section, const char16_t* name, const char16_t* text) override;
    bool setBytes(const char16_t* section, const char16_t* name, const col::_array::ArrayU08* bytes) override;

    bool getAutoFlush() const override { return autoFlush_; }
    void setAutoFlush(bool on) override { autoFlush_ = on; }

    // The root key's path below HKEY_CURRENT_USER.
    const char16_t* rootPath() const;

private:
    // A new key object for root path + "\" + section (the root itself for an empty section).
    win::RegDir* keyFor(const char16_t* section);
    void replaceCurrentKey(win::RegDir* key);
    // The value `name` of the section read with the key's typed getter, or `defaultValue`
    // when the section does not exist.
    template <class T>
    T fetch(const char16_t* section, const char16_t* name, T defaultValue,
            T (win::RegDir::*get)(const char16_t*, T));
    template <class SetFn>
    bool store(const char16_t* section, SetFn set);

    str::strbuffer::StrBuffer keyPath_;
    str::strbuffer::StrBuffer currentPath_;
    win::RegDir* baseKey_ = nullptr;
    win::RegDir* currentKey_ = nullptr;
    bool autoFlush_ = false;
};

} // namespace s::reg
