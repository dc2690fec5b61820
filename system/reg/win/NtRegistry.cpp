/*
 * Builds and holds the single process-wide table of native registry and token services taken from
 * ntdll.dll, and formats the SID and status texts it reports. The constructor runs bind: the
 * library is loaded, resolveServices fills each function slot by name, and buildUserPath derives
 * the current user's native hive path from the process token. `available` turns true only when
 * every service resolved. Messages go through show to the handler set by setMessageHandler, or
 * else to standard error. rebind repeats the binding in a temporary and copies its results into
 * the existing instance.
 */
#include "system/reg/win/NtRegistry.h"

#include "core/col/_array/ArrayU08.h"
#include "core/str/strbuffer/StrBuffer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace s::reg::win {

namespace {

// The handler show uses; while it is null, defaultHandler is used.
NtRegistry::MessageHandler gHandler = nullptr;

constexpr char16_t kCaption[] = u"CNtRegistry: Message...";

// Widens byte by byte, one UTF-16 unit per byte, which fits the ASCII service names it is given.
std::u16string widen(const char* s) {
    std::u16string out;
    while (*s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s++)));
    return out;
}

// Writes "caption: text" as UTF-8 plus a newline to standard error, then releases both pooled
// buffers.
void defaultHandler(const char16_t* caption, const char16_t* text) {
    str::strbuffer::StrBuffer* line = str::strbuffer::newStr(caption);
    line->append(u": ")->append(text);
    col::_array::ArrayU08* bytes = line->toUtf8();
    if (bytes) {
        std::fwrite(bytes->data(), 1, bytes->count(), stderr);
        std::fputc('\n', stderr);
        bytes->release();
    }
    line->release();
}

} // namespace

NtRegistry& NtRegistry::instance() {
    // Kept until the process is gone: key objects may be released by other statics at exit.
    static NtRegistry& binding = *new NtRegistry();
    return binding;
}

// Only a plain pointer store; a handler set after the first message leaves that message with the
// earlier handler.
void NtRegistry::setMessageHandler(MessageHandler handler) { gHandler = handler; }

void NtRegistry::show(const std::u16string& text) {
    (gHandler ? gHandler : defaultHandler)(kCaption, text.c_str());
}

// The old library is released first, so the function slots are stale until the copies below
// replace them.
void NtRegistry::rebind() {
    if (library) {
        library->release();
        library = nullptr;
    }
    // A full binding runs in this temporary through the private constructor.
    NtRegistry fresh;
    // Keep the same object (key objects hold no pointer to it, but callers may).
    library = fresh.library;
    // The library moves to this object and is cleared in the temporary, so only this object holds
    // it.
    fresh.library = nullptr;
    const NtRegistry& f = fresh;
    // Every field of the binding is copied, so a service missing in the fresh binding leaves its
    // slot null here as well.
    available = f.available;
    currentUserPath = f.currentUserPath;
    lastStatus = f.lastStatus;
    missingServiceText = f.missingServiceText;
    openThread = f.openThread;
    createKey = f.createKey;
    openKey = f.openKey;
    flushKey = f.flushKey;
    deleteKey = f.deleteKey;
    queryKey = f.queryKey;
    enumerateKey = f.enumerateKey;
    close = f.close;
    setValueKey = f.setValueKey;
    setInformationKey = f.setInformationKey;
    queryValueKey = f.queryValueKey;
    enumerateValueKey = f.enumerateValueKey;
    deleteValueKey = f.deleteValueKey;
    renameKey = f.renameKey;
    queryMultipleValueKey = f.queryMultipleValueKey;
    notifyChangeKey = f.notifyChangeKey;
    createFile = f.createFile;
    openProcessToken = f.openProcessToken;
    adjustPrivilegesToken = f.adjustPrivilegesToken;
    queryInformationToken = f.queryInformationToken;
    allocateHeap = f.allocateHeap;
    freeHeap = f.freeHeap;
    restoreKey = f.restoreKey;
    saveKey = f.saveKey;
    loadKey = f.loadKey;
    loadKey2 = f.loadKey2;
    replaceKey = f.replaceKey;
    unloadKey = f.unloadKey;
    initString = f.initString;
    initAnsiString = f.initAnsiString;
    initUnicodeString = f.initUnicodeString;
    ansiStringToUnicodeString = f.ansiStringToUnicodeString;
    unicodeStringToAnsiString = f.unicodeStringToAnsiString;
    freeAnsiString = f.freeAnsiString;
    freeUnicodeString = f.freeUnicodeString;
}

void NtRegistry::bind() {
    // Cleared first so that any failed step below leaves the binding unavailable.
    available = false;
    library = thread::take<system::win::DllLocater>();
    if (!library || !library->load(u"ntdll.dll")) return;
    // A missing service ends here, with its text kept in missingServiceText.
    if (!resolveServices()) return;
    // A failure inside buildUserPath only shows a message, so `available` still turns true after
    // it.
    buildUserPath();
    available = true;
}

bool NtRegistry::resolveServices() {
    // Each service is a required step, in this order; the first missing one ends the binding.
    struct Step {
        const char* name;
        void** slot;
        const char* reportedName;  // the name the failure text uses
    };
    // Resolution stops at the first missing entry, so the slots after it stay as they were.
    const Step steps[] = {
        {"NtOpenThread", reinterpret_cast<void**>(&openThread), nullptr},
        {"NtCreateKey", reinterpret_cast<void**>(&createKey), nullptr},
        {"NtOpenKey", reinterpret_cast<void**>(&openKey), nullptr},
        {"NtFlushKey", reinterpret_cast<void**>(&flushKey), nullptr},
        {"NtDeleteKey", reinterpret_cast<void**>(&deleteKey), nullptr},
        {"NtQueryKey", reinterpret_cast<void**>(&queryKey), nullptr},
        {"NtEnumerateKey", reinterpret_cast<void**>(&enumerateKey), nullptr},
        {"NtClose", reinterpret_cast<void**>(&close), nullptr},
        {"NtSetValueKey", reinterpret_cast<void**>(&setValueKey), "NTSetValueKey"},
        {"NtSetInformationKey", reinterpret_cast<void**>(&setInformationKey), nullptr},
        {"NtQueryValueKey", reinterpret_cast<void**>(&queryValueKey), nullptr},
        {"NtEnumerateValueKey", reinterpret_cast<void**>(&enumerateValueKey), nullptr},
        {"NtDeleteValueKey", reinterpret_cast<void**>(&deleteValueKey), nullptr},
        {"NtRenameKey", reinterpret_cast<void**>(&renameKey), nullptr},
        {"NtQueryMultipleValueKey", reinterpret_cast<void**>(&queryMultipleValueKey), nullptr},
        {"NtNotifyChangeKey", reinterpret_cast<void**>(&notifyChangeKey), nullptr},
        {"NtCreateFile", reinterpret_cast<void**>(&createFile), nullptr},
        {"NtOpenProcessToken", reinterpret_cast<void**>(&openProcessToken), nullptr},
        {"NtAdjustPrivilegesToken", reinterpret_cast<void**>(&adjustPrivilegesToken), nullptr},
        {"NtQueryInformationToken", reinterpret_cast<void**>(&queryInformationToken), nullptr},
        {"RtlAllocateHeap", reinterpret_cast<void**>(&allocateHeap), nullptr},
        {"RtlFreeHeap", reinterpret_cast<void**>(&freeHeap), nullptr},
        {"NtRestoreKey", reinterpret_cast<void**>(&restoreKey), nullptr},
        {"NtSaveKey", reinterpret_cast<void**>(&saveKey), nullptr},
        {"NtLoadKey", reinterpret_cast<void**>(&loadKey), nullptr},
        {"NtLoadKey2", reinterpret_cast<void**>(&loadKey2), nullptr},
        {"NtReplaceKey", reinterpret_cast<void**>(&replaceKey), nullptr},
        {"NtUnloadKey", reinterpret_cast<void**>(&unloadKey), nullptr},
    };
    for (const Step& step : steps) {
        *step.slot = library->resolve(step.name);
        if (!*step.slot) {
            // Composed for diagnosis; not shown.
            missingServiceText = u"Could not find " + widen(step.reportedName ? step.reportedName : step.name) +
                                 u" entry point in NTDLL.DLL";
            return false;
        }
    }
    // The counted-string helpers are required together.
    const Step helpers[] = {
        {"RtlInitString", reinterpret_cast<void**>(&initString), nullptr},
        {"RtlInitAnsiString", reinterpret_cast<void**>(&initAnsiString), nullptr},
        {"RtlInitUnicodeString", reinterpret_cast<void**>(&initUnicodeString), nullptr},
        {"RtlAnsiStringToUnicodeString", reinterpret_cast<void**>(&ansiStringToUnicodeString), nullptr},
        {"RtlUnicodeStringToAnsiString", reinterpret_cast<void**>(&unicodeStringToAnsiString), nullptr},
        {"RtlFreeAnsiString", reinterpret_cast<void**>(&freeAnsiString), nullptr},
        {"RtlFreeUnicodeString", reinterpret_cast<void**>(&freeUnicodeString), nullptr},
    };
    // Unlike the loop above, every helper is resolved even after a miss, and only the first miss
    // is recorded.
    bool all = true;
    for (const Step& step : helpers) {
        *step.slot = library->resolve(step.name);
        if (!*step.slot && all) {
            missingServiceText = u"Could not find " + widen(step.name) + u" entry point in NTDLL.DLL";
            all = false;
        }
    }
    return all;
}

void NtRegistry::buildUserPath() {
    // Stays "Error" on any failure, which makes the user path "\Registry\User\Error".
    std::u16string sidText = u"Error";
    nt::Handle token = nullptr;
    // Asks for query access to the token of the current process through its pseudo handle.
    lastStatus = openProcessToken(nt::currentProcess(), plat::registry::kTokenQuery, &token);
    if (lastStatus != plat::registry::kStatusSuccess) {
        str::strbuffer::StrBuffer* text = errorText(lastStatus);
        show(text->cStr());
        text->release();
    } else {
        uint32_t size = 0;
        // The first call has no buffer and only reports in `size` the bytes the user information
        // needs.
        queryInformationToken(token, plat::registry::kTokenUserClass, nullptr, 0, &size);
        // A size of 0 leaves `info` null, which is then reported as out of memory.
        void* info = size ? allocateHeap(nullptr, 0, size) : nullptr;
        // 256 zeroed bytes give 128 UTF-16 units, enough for 56 + 24 * 3 = 128, so a SID with more
        // than three sub-authorities fails as buffer-too-small.
        const uint32_t kSidBufferBytes = 256;
        auto* sidBuffer = static_cast<char16_t*>(allocateHeap(nullptr, plat::registry::kHeapZeroMemory, kSidBufferBytes));
        nt::Status failure = plat::registry::kStatusSuccess;
        if (!info || !sidBuffer) {
            failure = plat::registry::kStatusNoMemory;
        } else {
            lastStatus = queryInformationToken(token, plat::registry::kTokenUserClass, info, size, &size);
            if (lastStatus != plat::registry::kStatusSuccess) {
                failure = lastStatus;
            } else {
                const auto* user = static_cast<const plat::registry::TokenUser*>(info);
                uint32_t needed = 0;
                // The capacity is counted in units, so the byte size is halved.
                if (sidToText(user->sid, sidBuffer, kSidBufferBytes / 2, &needed))
                    sidText = sidBuffer;
                else
                    failure = plat::registry::kStatusBufferTooSmall;
            }
        }
        // Memory, query and SID failures are all shown through errorText.
        if (failure != plat::registry::kStatusSuccess) {
            str::strbuffer::StrBuffer* text = errorText(failure);
            show(text->cStr());
            text->release();
        }
        // The token and both heap blocks are freed on every path that opened the token.
        close(token);
        if (info) freeHeap(nullptr, 0, info);
        if (sidBuffer) freeHeap(nullptr, 0, sidBuffer);
    }
    currentUserPath = u"\\Registry\\User\\" + sidText;
}

// For example, identifier authority bytes {0,0,0,0,0,5} with sub-authorities 21 and 1001 give
// "S-1-5-21-1001".
bool NtRegistry::sidToText(const plat::registry::Sid* sid, char16_t* out, uint32_t capacity, uint32_t* outNeeded) {
    if (!sid || !out) return false;
    const uint8_t count = sid->subAuthorityCount;
    // A budget of 56 units for the head plus 24 per sub-authority is larger than the longest text:
    // "S-1-" with 14 authority characters, and 11 characters per "-number".
    const uint32_t needed = 56u + 24u * count;
    if (outNeeded) *outNeeded = needed;
    if (capacity < needed) return false;
    // Sized for the largest count a byte can hold (255), so it always has room.
    char text[56 + 24 * 255];
    // The revision is always written as 1, without reading it from the SID.
    int n = std::snprintf(text, sizeof text, "S-%u-", 1u);
    const uint8_t* a = sid->identifierAuthority;
    // The hexadecimal form prints all six authority bytes, each as two digits.
    if (a[0] != 0 || a[1] != 0) {
        n += std::snprintf(text + n, sizeof text - n, "0x%02hx%02hx%02hx%02hx%02hx%02hx",
                           static_cast<unsigned short>(a[0]), static_cast<unsigned short>(a[1]),
                           static_cast<unsigned short>(a[2]), static_cast<unsigned short>(a[3]),
                           static_cast<unsigned short>(a[4]), static_cast<unsigned short>(a[5]));
    } else {
        // The decimal form joins the four low bytes big-endian, so {0,0,0,0,0,5} gives 5.
        unsigned long low = (static_cast<unsigned long>(a[2]) << 24) | (static_cast<unsigned long>(a[3]) << 16) |
                            (static_cast<unsigned long>(a[4]) << 8) | a[5];
        n += std::snprintf(text + n, sizeof text - n, "%lu", low);
    }
    const auto* subs = reinterpret_cast<const uint8_t*>(sid) + offsetof(plat::registry::Sid, subAuthority);
    for (uint8_t i = 0; i < count; ++i) {
        uint32_t v = 0;
        // Read through memcpy, which does not require the sub-authority array to be aligned; each
        // value is taken in host byte order.
        std::memcpy(&v, subs + 4u * i, 4);
        n += std::snprintf(text + n, sizeof text - n, "-%lu", static_cast<unsigned long>(v));
    }
    // Copies n + 1 characters, which includes the terminating zero that snprintf wrote.
    for (int i = 0; i <= n; ++i) out[i] = static_cast<char16_t>(text[i]);
    return true;
}

// With no `out`, a pooled buffer is taken, and the caller releases it.
str::strbuffer::StrBuffer* NtRegistry::errorText(nt::Status status, str::strbuffer::StrBuffer* out) {
    if (!out) out = thread::take<str::strbuffer::StrBuffer>();
    if (!out) return nullptr;
    char head[64];
    // %8X pads with spaces, so status 16 gives "Error( 16 [0x      10L] ) - ".
    std::snprintf(head, sizeof head, "Error( %u [0x%8XL] ) - ", status, status);
    out->clear();
    out->appendAscii(head);
    const char16_t* message = plat::registry::statusMessage(status);
    // When there is no message for the status, a fixed fallback text is used.
    out->append(message ? message : u"No NT Error Data was returned??");
    return out;
}

} // namespace s::reg::win
