#pragma once
// The process-wide binding of the native registry services of "ntdll.dll".
//
// Built on first use: the library is loaded, every service is resolved by name in a fixed
// order (the first missing one ends the binding), and the native path of the current user's
// hive is worked out from the process token ("\Registry\User\<SID>"). Key objects copy
// `available` when they are made.
#include "platform/registry/Registry.h"
#include "system/win/DllLocater.h"

#include <cstdint>
#include <string>

namespace s::str::strbuffer {
class StrBuffer;
}

namespace s::reg::win {

namespace nt {
using Status = plat::registry::Status;
using Handle = plat::registry::Handle;
using UnicodeString = plat::registry::UnicodeString;
using AnsiString = plat::registry::AnsiString;
using ObjectAttributes = plat::registry::ObjectAttributes;

using CreateKeyFn = Status (*)(Handle*, uint32_t, const ObjectAttributes*, uint32_t, const UnicodeString*, uint32_t,
                               uint32_t*);
using OpenKeyFn = Status (*)(Handle*, uint32_t, const ObjectAttributes*);
using HandleFn = Status (*)(Handle);
using QueryKeyFn = Status (*)(Handle, uint32_t, void*, uint32_t, uint32_t*);
using EnumerateKeyFn = Status (*)(Handle, uint32_t, uint32_t, void*, uint32_t, uint32_t*);
using SetValueKeyFn = Status (*)(Handle, const UnicodeString*, uint32_t, uint32_t, const void*, uint32_t);
using SetInformationKeyFn = Status (*)(Handle, uint32_t, const void*, uint32_t);
using QueryValueKeyFn = Status (*)(Handle, const UnicodeString*, uint32_t, void*, uint32_t, uint32_t*);
using DeleteValueKeyFn = Status (*)(Handle, const UnicodeString*);
using RenameKeyFn = Status (*)(Handle, const UnicodeString*);
using OpenProcessTokenFn = Status (*)(Handle, uint32_t, Handle*);
using AdjustPrivilegesTokenFn = Status (*)(Handle, uint8_t, void*, uint32_t, void*, uint32_t*);
using QueryInformationTokenFn = Status (*)(Handle, uint32_t, void*, uint32_t, uint32_t*);
using AllocateHeapFn = void* (*)(void*, uint32_t, size_t);
using FreeHeapFn = uint8_t (*)(void*, uint32_t, void*);
using InitAnsiFn = void (*)(AnsiString*, const char*);
using InitUnicodeFn = void (*)(UnicodeString*, const char16_t*);
using AnsiToUnicodeFn = Status (*)(UnicodeString*, const AnsiString*, uint8_t);
using UnicodeToAnsiFn = Status (*)(AnsiString*, const UnicodeString*, uint8_t);
using FreeAnsiFn = void (*)(AnsiString*);
using FreeUnicodeFn = void (*)(UnicodeString*);
using OtherFn = void*;  // resolved and required, never called

// Status a key object answers with when the services could not be bound.
constexpr Status kStatusServicesMissing = plat::registry::kStatusDllNotFound;
// The pseudo handle of the current process.
inline Handle currentProcess() { return reinterpret_cast<Handle>(~uintptr_t(0)); }
} // namespace nt

class NtRegistry {
public:
    // The binding, built on first use.
    static NtRegistry& instance();

    // Message boxes the binding shows go here (caption, text); by default to the standard
    // error output. Set before the first key object is made.
    using MessageHandler = void (*)(const char16_t* caption, const char16_t* text);
    static void setMessageHandler(MessageHandler handler);

    // The SID as text: "S-", the revision, the identifier authority (hexadecimal with "0x" when
    // either of its two high bytes is set, else decimal), then "-" and every sub-authority.
    // `capacity` counts UTF-16 units; a capacity below 56 + 24 per sub-authority is refused
    // (false) with the size needed in *outNeeded.
    static bool sidToText(const plat::registry::Sid* sid, char16_t* out, uint32_t capacity, uint32_t* outNeeded);
    // "Error( <status> [0x<STATUS>L] ) - <message>" into `out` (a new pooled text when null).
    static str::strbuffer::StrBuffer* errorText(nt::Status status, str::strbuffer::StrBuffer* out = nullptr);

    bool available = false;
    std::u16string currentUserPath;
    nt::Status lastStatus = 0;
    // The text composed for the first missing service ("Could not find ... in NTDLL.DLL").
    std::u16string missingServiceText;

    system::win::DllLocater* library = nullptr;

    nt::OtherFn openThread = nullptr;
    nt::CreateKeyFn createKey = nullptr;
    nt::OpenKeyFn openKey = nullptr;
    nt::HandleFn flushKey = nullptr;
    nt::HandleFn deleteKey = nullptr;
    nt::QueryKeyFn queryKey = nullptr;
    nt::EnumerateKeyFn enumerateKey = nullptr;
    nt::HandleFn close = nullptr;
    nt::SetValueKeyFn setValueKey = nullptr;
    nt::SetInformationKeyFn setInformationKey = nullptr;
    nt::QueryValueKeyFn queryValueKey = nullptr;
    nt::EnumerateKeyFn enumerateValueKey = nullptr;
    nt::DeleteValueKeyFn deleteValueKey = nullptr;
    nt::RenameKeyFn renameKey = nullptr;
    nt::OtherFn queryMultipleValueKey = nullptr;
    nt::OtherFn notifyChangeKey = nullptr;
    nt::OtherFn createFile = nullptr;
    nt::OpenProcessTokenFn openProcessToken = nullptr;
    nt::AdjustPrivilegesTokenFn adjustPrivilegesToken = nullptr;
    nt::QueryInformationTokenFn queryInformationToken = nullptr;
    nt::AllocateHeapFn allocateHeap = nullptr;
    nt::FreeHeapFn freeHeap = nullptr;
    nt::OtherFn restoreKey = nullptr;
    nt::OtherFn saveKey = nullptr;
    nt::OtherFn loadKey = nullptr;
    nt::OtherFn loadKey2 = nullptr;
    nt::OtherFn replaceKey = nullptr;
    nt::OtherFn unloadKey = nullptr;
    nt::InitAnsiFn initString = nullptr;
    nt::InitAnsiFn initAnsiString = nullptr;
    nt::InitUnicodeFn initUnicodeString = nullptr;
    nt::AnsiToUnicodeFn ansiStringToUnicodeString = nullptr;
    nt::UnicodeToAnsiFn unicodeStringToAnsiString = nullptr;
    nt::FreeAnsiFn freeAnsiString = nullptr;
    nt::FreeUnicodeFn freeUnicodeString = nullptr;

    // Runs the binding again from scratch (for tests that remove a service from the loader's
    // built-in module). Not safe while key objects are in use on other threads.
    void rebind();

private:
    NtRegistry() { bind(); }
    void bind();
    bool resolveServices();
    void buildUserPath();
    static void show(const std::u16string& text);
};

} // namespace s::reg::win
