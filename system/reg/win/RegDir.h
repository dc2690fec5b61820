#pragma once
// The registry key object. Every operation goes to the native registry services bound by
// NtRegistry, on native key paths: root key names map to native roots through the root table
// ("HKEY_CURRENT_USER" -> "\Registry\User\<SID>").
//
//   RegDir* key = s::thread::take<RegDir>();
//   key->setFullName(u"HKEY_CURRENT_USER\\Software\\Quilvane");
//   key->setUInt32(u"Count", 3);      // creates the key when needed
//   key->release();
#include "core/col/_array/ArrayU08.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/ObjLocker.h"
#include "core/thread/Pool.h"
#include "platform/registry/Registry.h"
#include "system/reg/IRegDir.h"

#include <cstdint>

namespace s::reg::win {

// Root keys.
constexpr uint32_t kClassesRoot = 0x80000000;
constexpr uint32_t kCurrentUser = 0x80000001;
constexpr uint32_t kLocalMachine = 0x80000002;
constexpr uint32_t kUsers = 0x80000003;
constexpr uint32_t kCurrentConfig = 0x80000005;

// Value kinds.
constexpr uint32_t kRegText = 1;
constexpr uint32_t kRegExpandText = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegNumber32 = 4;
constexpr uint32_t kRegMultiText = 7;

// One row of the root table; the current user's native path comes from the binding.
struct RootKey {
    const char16_t* name;
    uint32_t code;
    const char16_t* nativePath;  // null for the current user
};
// The five roots, in table order; `count` receives 5.
const RootKey* rootTable(uint32_t* count);
// The native path of a root code (the current user's path for an unknown code).
const char16_t* nativeRootOf(uint32_t code);

// Process-wide scratch buffers, each used only while its locker is held.
struct ScratchBuffer {
    col::_array::ArrayU08* bytes;
    thread::ObjLocker* locker;
};
ScratchBuffer subKeyScratch();       // 1024 bytes, sub-key enumeration
ScratchBuffer filteredKeyScratch();  // 1024 bytes, filtered sub-key enumeration
ScratchBuffer valueNameScratch();    // 1024 bytes, value-name enumeration
ScratchBuffer valueQueryScratch();   // 16384 bytes, value queries; grows on demand

class RegDir final : public IRegDir {
    S_POOLED_OBJECT(RegDir, u"s_reg_win_RegDir")

public:
    RegDir();
    ~RegDir() override;
    RegDir(const RegDir&) = delete;
    RegDir& operator=(const RegDir&) = delete;

    // Closes the key and clears the paths; the root becomes HKEY_LOCAL_MACHINE.
    void reset() override;

    const char16_t* getFullPath() const override { return fullPath.cStr(); }
    const char16_t* getNativePath() const override { return nativePath.cStr(); }
    RegDir* getParent() override;
    col::_array::ArrayP* listSubKeys() override;
    col::_array::ArrayP* listSubKeysNamed(const char16_t* name) override;
    uint32_t getRootCode() const override { return rootCode; }
    const char16_t* getNativeRoot() const override { return nativeRoot.cStr(); }
    const char16_t* getSubPath() const override { return subPath.cStr(); }
    Status open(const char16_t* subPath) override;
    const char16_t* getName() const override;
    Status setFullName(const char16_t* name) override;
    Status openUnder(uint32_t rootCode, const char16_t* subPath) override;
    void close() override;
    bool exists() override;
    Status create() override;
    Status deleteKey(bool includeSelf) override;
    Status rename(const char16_t* newName) override;
    Status flush() override;
    bool queryValue(const char16_t* name, uint32_t* outType, uint32_t* outSize, int32_t expectedType) override;
    str::strarray::StrArray* listValueNames() override;
    int64_t totalSize(bool recursive, uint32_t* subKeyCount, uint32_t* valueCount, bool includeValues) override;
    uint32_t valueSize(const char16_t* name) override;
    uint8_t getUInt8(const char16_t* name, uint8_t defaultValue) override;
    int8_t getInt8(const char16_t* name, int8_t defaultValue) override;
    uint16_t getUInt16(const char16_t* name, uint16_t defaultValue) override;
    int16_t getInt16(const char16_t* name, int16_t defaultValue) override;
    uint32_t getUInt32(const char16_t* name, uint32_t defaultValue) override;
    int32_t getInt32(const char16_t* name, int32_t defaultValue) override;
    bool getBool(const char16_t* name, bool defaultValue) override;
    uint64_t getUInt64(const char16_t* name, uint64_t defaultValue) override;
    int64_t getInt64(const char16_t* name, int64_t defaultValue) override;
    float getFloat(const char16_t* name, float defaultValue) override;
    double getDouble(const char16_t* name, double defaultValue) override;
    const char16_t* getString(const char16_t* name, bool* outExpanded = nullptr, bool expand = true) override;
    str::strarray::StrArray* getMultiString(const char16_t* name) override;
    col::_array::ArrayU08* getBytes(const char16_t* name, col::_array::ArrayU08* bytes = nullptr) override;
    Status deleteValue(const char16_t* name) override;
    Status setUInt8(const char16_t* name, uint8_t value) override;
    Status setInt8(const char16_t* name, int8_t value) override;
    Status setUInt16(const char16_t* name, uint16_t value) override;
    Status setInt16(const char16_t* name, int16_t value) override;
    Status setUInt32(const char16_t* name, uint32_t value) override;
    Status setInt32(const char16_t* name, int32_t value) override;
    Status setBool(const char16_t* name, bool value) override;
    Status setUInt64(const char16_t* name, uint64_t value) override;
    Status setInt64(const char16_t* name, int64_t value) override;
    Status setFloat(const char16_t* name, float value) override;
    Status setDouble(const char16_t* name, double value) override;
    Status setString(const char16_t* name, const char16_t* text) override;
    Status setExpandableString(const char16_t* name, const char16_t* text) override;
    Status setMultiString(const char16_t* name, const str::strarray::StrArray* texts) override;
    Status setBytes(const char16_t* name, const col::_array::ArrayU08* bytes) override;
    Status setBytes(const char16_t* name, const void* data, uint32_t size) override;

    // The data of the last value read.
    const col::_array::ArrayU08& lastValueData() const { return valueData; }
    bool isAvailable() const { return available; }
    bool isOpen() const { return handle != nullptr; }

private:
    void selectRoot(uint32_t code);
    void rebuildPaths();
    Status ensureOpen();
    Status createNativeParents();
    // Sets nativeName to `name` (null: the unnamed value); false when it is too long.
    bool setValueName(const char16_t* name);
    Status writeValue(const char16_t* name, uint32_t type, const void* data, uint32_t size);
    Status writeText(const char16_t* name, uint32_t type, const char16_t* text);
    // Reads a value of exactly `size` bytes into `out`; false when it cannot.
    bool readExact(const char16_t* name, void* out, uint32_t size);
    // A value stored as a `Stored` (its size exactly), converted to T; `defaultValue` when it
    // cannot be read.
    template <class Stored, class T>
    T readAs(const char16_t* name, T defaultValue);
    // Points `attributes` at the native path; false when the path is too long for a name.
    bool prepareAttributes();
    col::_array::ArrayP* collectSubKeys(const char16_t* filter);

    col::_array::ArrayU08 valueData;
    col::_array::ArrayU08 listBuffer;
    plat::registry::UnicodeString nativeName{0, 0, nullptr};
    plat::registry::Handle handle = nullptr;
    bool available = false;
    uint32_t rootCode = kLocalMachine;
    str::strbuffer::StrBuffer rootName;
    str::strbuffer::StrBuffer nativeRoot;
    str::strbuffer::StrBuffer subPath;
    str::strbuffer::StrBuffer fullPath;
    str::strbuffer::StrBuffer nativePath;
    plat::registry::UnicodeString nativePathName{0, 0, nullptr};
    plat::registry::ObjectAttributes attributes{};
    // Texts handed out by getString.
    str::strbuffer::StrBuffer textResult;
};

} // namespace s::reg::win
