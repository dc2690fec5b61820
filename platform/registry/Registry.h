#pragma once
// The native registry services, kept in the shape their callers were written for, over one
// SQLite database per user ($XDG_CONFIG_HOME/quilvane/registry.db).
//
// Keys are addressed by native paths ("\Registry\User\<SID>\Software\..."); names of keys and
// values compare without regard to case (full Unicode case folding) and keep the spelling they
// were created with. Values keep their kind and their bytes exactly. Sub-keys and values are
// enumerated in the order they were created. Every write is one transaction, and the database is
// in WAL mode with a busy timeout, so several processes can use it at once and a process killed
// in the middle of a write leaves the previous state readable.
//
// A database that cannot be opened, or that is corrupt or not ours, makes every service answer
// kStatusRegistryCorrupt or kStatusRegistryIoFailed; the file is then never written.
//
// The functions are reached by the class library through the loader's built-in module
// "ntdll.dll" under their native names (NtOpenKey, NtQueryValueKey, ...), so their signatures
// are those the binder expects.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::registry {

using Status = uint32_t;
using Handle = void*;

constexpr Status kStatusSuccess = 0x00000000;
constexpr Status kStatusBufferOverflow = 0x80000005;
constexpr Status kStatusNoMoreEntries = 0x8000001A;
constexpr Status kStatusNotImplemented = 0xC0000002;
constexpr Status kStatusInvalidInfoClass = 0xC0000003;
constexpr Status kStatusInvalidHandle = 0xC0000008;
constexpr Status kStatusInvalidParameter = 0xC000000D;
constexpr Status kStatusNoMemory = 0xC0000017;
constexpr Status kStatusAccessDenied = 0xC0000022;
constexpr Status kStatusBufferTooSmall = 0xC0000023;
constexpr Status kStatusObjectNameInvalid = 0xC0000033;
constexpr Status kStatusObjectNameNotFound = 0xC0000034;
constexpr Status kStatusObjectNameCollision = 0xC0000035;
constexpr Status kStatusObjectPathSyntaxBad = 0xC000003B;
constexpr Status kStatusCannotDelete = 0xC0000121;
constexpr Status kStatusRegistryCorrupt = 0xC000014C;
constexpr Status kStatusRegistryIoFailed = 0xC000014D;
constexpr Status kStatusKeyDeleted = 0xC000017C;
constexpr Status kStatusDllNotFound = 0xC0000135;  // what key objects answer when the services are missing

// Value kinds.
constexpr uint32_t kTypeNone = 0;
constexpr uint32_t kTypeText = 1;
constexpr uint32_t kTypeExpandText = 2;
constexpr uint32_t kTypeBinary = 3;
constexpr uint32_t kTypeNumber32 = 4;
constexpr uint32_t kTypeMultiText = 7;

// Object-attribute flag: names compare without regard to case (always the case here).
constexpr uint32_t kObjCaseInsensitive = 0x40;
constexpr uint32_t kKeyAllAccess = 0xF003F;
constexpr uint32_t kTokenQuery = 0x8;
constexpr uint32_t kHeapZeroMemory = 0x8;

// Dispositions of createKey.
constexpr uint32_t kCreatedNewKey = 1;
constexpr uint32_t kOpenedExistingKey = 2;

// Information classes.
constexpr uint32_t kKeyBasicInformation = 0;
constexpr uint32_t kKeyFullInformation = 2;
constexpr uint32_t kKeyNameInformation = 3;
constexpr uint32_t kKeyValueBasicInformation = 0;
constexpr uint32_t kKeyValueFullInformation = 1;
constexpr uint32_t kKeyValuePartialInformation = 2;
constexpr uint32_t kTokenUserClass = 1;

// Counted strings; lengths are in bytes.
struct UnicodeString {
    uint16_t length;
    uint16_t maximumLength;
    char16_t* buffer;
};

struct AnsiString {
    uint16_t length;
    uint16_t maximumLength;
    char* buffer;
};

struct ObjectAttributes {
    uint32_t length;         // sizeof(ObjectAttributes)
    Handle rootDirectory;    // a key the name is relative to, or null for an absolute name
    UnicodeString* objectName;
    uint32_t attributes;     // kObjCaseInsensitive
    void* securityDescriptor;
    void* securityQualityOfService;
};

struct KeyBasicInformation {
    int64_t lastWriteTime;  // 100 ns units since 1601
    uint32_t titleIndex;
    uint32_t nameLength;    // bytes
    char16_t name[1];
};

struct KeyFullInformation {
    int64_t lastWriteTime;
    uint32_t titleIndex;
    uint32_t classOffset;
    uint32_t classLength;
    uint32_t subKeys;
    uint32_t maxNameLen;
    uint32_t maxClassLen;
    uint32_t values;
    uint32_t maxValueNameLen;
    uint32_t maxValueDataLen;
    char16_t className[1];
};

struct KeyNameInformation {
    uint32_t nameLength;
    char16_t name[1];
};

struct KeyValueBasicInformation {
    uint32_t titleIndex;
    uint32_t type;
    uint32_t nameLength;
    char16_t name[1];
};

struct KeyValueFullInformation {
    uint32_t titleIndex;
    uint32_t type;
    uint32_t dataOffset;  // from the start of the record
    uint32_t dataLength;
    uint32_t nameLength;
    char16_t name[1];
};

struct KeyValuePartialInformation {
    uint32_t titleIndex;
    uint32_t type;
    uint32_t dataLength;
    uint8_t data[1];
};

struct Sid {
    uint8_t revision;
    uint8_t subAuthorityCount;
    uint8_t identifierAuthority[6];  // big-endian
    uint32_t subAuthority[1];
};

struct TokenUser {
    Sid* sid;
    uint32_t attributes;
};

// --- Keys ---------------------------------------------------------------------------------
// Creates (or opens) the key named by `attributes`; its parent must exist
// (kStatusObjectNameNotFound otherwise). `disposition` (may be null) tells which happened.
[[nodiscard]] Status createKey(Handle* outKey, uint32_t access, const ObjectAttributes* attributes,
                               uint32_t titleIndex, const UnicodeString* className, uint32_t options,
                               uint32_t* disposition);
[[nodiscard]] Status openKey(Handle* outKey, uint32_t access, const ObjectAttributes* attributes);
// Deletes a key without sub-keys (kStatusCannotDelete otherwise), with its values.
[[nodiscard]] Status deleteKey(Handle key);
[[nodiscard]] Status flushKey(Handle key);
[[nodiscard]] Status queryKey(Handle key, uint32_t infoClass, void* buffer, uint32_t length,
                              uint32_t* resultLength);
[[nodiscard]] Status enumerateKey(Handle key, uint32_t index, uint32_t infoClass, void* buffer,
                                  uint32_t length, uint32_t* resultLength);
// Renames the key in place (same parent); the new name is one component.
[[nodiscard]] Status renameKey(Handle key, const UnicodeString* newName);
[[nodiscard]] Status setInformationKey(Handle key, uint32_t infoClass, const void* buffer, uint32_t length);
// Closes a key or token handle.
Status close(Handle handle);

// --- Values -------------------------------------------------------------------------------
[[nodiscard]] Status setValueKey(Handle key, const UnicodeString* valueName, uint32_t titleIndex,
                                 uint32_t type, const void* data, uint32_t dataSize);
[[nodiscard]] Status queryValueKey(Handle key, const UnicodeString* valueName, uint32_t infoClass,
                                   void* buffer, uint32_t length, uint32_t* resultLength);
[[nodiscard]] Status enumerateValueKey(Handle key, uint32_t index, uint32_t infoClass, void* buffer,
                                       uint32_t length, uint32_t* resultLength);
[[nodiscard]] Status deleteValueKey(Handle key, const UnicodeString* valueName);

// --- The current user's identity ----------------------------------------------------------
[[nodiscard]] Status openProcessToken(Handle process, uint32_t access, Handle* outToken);
// Class kTokenUserClass: a TokenUser record followed by the SID it points to.
[[nodiscard]] Status queryInformationToken(Handle token, uint32_t infoClass, void* buffer, uint32_t length,
                                           uint32_t* resultLength);
[[nodiscard]] Status adjustPrivilegesToken(Handle token, uint8_t disableAll, void* newState, uint32_t length,
                                           void* previousState, uint32_t* resultLength);
// The SID of the current user, made from the numeric user id: S-1-22-1-<uid>.
std::u16string currentUserSid();

// --- Heap and counted strings (ANSI text is UTF-8 here) -----------------------------------
void* allocateHeap(void* heap, uint32_t flags, size_t size);
uint8_t freeHeap(void* heap, uint32_t flags, void* block);
void initString(AnsiString* dst, const char* src);
void initAnsiString(AnsiString* dst, const char* src);
void initUnicodeString(UnicodeString* dst, const char16_t* src);
[[nodiscard]] Status ansiStringToUnicodeString(UnicodeString* dst, const AnsiString* src, uint8_t allocate);
[[nodiscard]] Status unicodeStringToAnsiString(AnsiString* dst, const UnicodeString* src, uint8_t allocate);
void freeAnsiString(AnsiString* s);
void freeUnicodeString(UnicodeString* s);

// A service the store has no meaning for (threads, files, hive loading, change notification).
Status unsupportedService();

// --- Store management ---------------------------------------------------------------------
// The message for a status this module returns, or null for an unknown status.
const char16_t* statusMessage(Status status);
// kStatusSuccess when the database is usable, else the status every service answers.
Status storeStatus();
// The database file for the current environment; empty when the user has no home folder.
std::string databasePath();
// Closes the database and every handle; the next service call opens it again (for tests that
// move XDG_CONFIG_HOME).
void closeStore();

} // namespace plat::registry
