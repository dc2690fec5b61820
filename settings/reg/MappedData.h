#pragma once
// The settings store kept in the registry of the current user: the store's root is a key
// under HKEY_CURRENT_USER, a section is the sub-key at root path + "\" + section path, and a
// value is a registry value of that key (the empty name is the key's unnamed value). Every
// write goes to the registry at once, so flush() has nothing to do.
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "settings/map/TypedValues.h"

namespace s::lang {
class Localizer;
}
namespace s::reg::win {
class RegDir;
}

namespace s::reg {

class MappedData : public map::TypedValues {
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

    const char16_t* getString(const char16_t* section, const char16_t* name, const char16_t* defaultValue,
                              bool* outExpandable = nullptr, bool expand = false) override;
    col::_array::ArrayU08* getBytes(const char16_t* section, const char16_t* name,
                                    col::_array::ArrayU08* bytes) override;
    void deleteValue(const char16_t* section, const char16_t* name) override;

    bool setString(const char16_t* section, const char16_t* name, const char16_t* text) override;
    bool setExpandableString(const char16_t* section, const char16_t* name, const char16_t* text) override;
    bool setBytes(const char16_t* section, const char16_t* name, const col::_array::ArrayU08* bytes) override;

    // The root key's path below HKEY_CURRENT_USER.
    const char16_t* rootPath() const;

private:
    // A new key object for root path + "\" + section (the root itself for an empty section).
    win::RegDir* keyFor(const char16_t* section);
    void replaceCurrentKey(win::RegDir* key);
    // A number is read with the key's getter of its type, which gives the default for a
    // missing value; written with the key's setter of its type.
    void readNumber(const char16_t* section, const char16_t* name, Number& value) override;
    bool writeNumber(const char16_t* section, const char16_t* name, const Number& value) override;
    template <class SetFn>
    bool store(const char16_t* section, SetFn set);

    str::strbuffer::StrBuffer keyPath_;
    str::strbuffer::StrBuffer currentPath_;
    win::RegDir* baseKey_ = nullptr;
    win::RegDir* currentKey_ = nullptr;
};

} // namespace s::reg
