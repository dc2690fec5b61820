/*
 * Gives the current user one identity built from the process's uid: a SID of authority 22,
 * sub-authority 1 and the uid. The same numbers appear in the text form and in the binary token
 * record. Tokens are store handles of kind Token, so queryInformationToken and
 * adjustPrivilegesToken accept only handles that openProcessToken returned.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/Store.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <unistd.h>

namespace plat::registry {

using namespace detail;

// --- The current user's identity ----------------------------------------------------------

namespace {
constexpr uint8_t kUnixUserAuthority = 22;
constexpr uint32_t kUnixUserSubAuthority = 1;
} // namespace

std::u16string currentUserSid() {
    std::string text = "S-1-" + std::to_string(kUnixUserAuthority) + "-" +
                       std::to_string(kUnixUserSubAuthority) + "-" +
                       std::to_string(static_cast<unsigned long>(getuid()));
    // The text is plain ASCII, so each byte widens directly to one UTF-16 unit. For example, uid
    // 1000 gives "S-1-22-1-1000".
    return std::u16string(text.begin(), text.end());
}

Status openProcessToken(Handle, uint32_t, Handle* outToken) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!outToken) return kStatusInvalidParameter;
    *outToken = newHandle(s, HandleKind::Token, 0);
    return kStatusSuccess;
}

Status queryInformationToken(Handle token, uint32_t infoClass, void* buffer, uint32_t length,
                             uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!lookupHandle(s, token, HandleKind::Token)) return kStatusInvalidHandle;
    if (infoClass != kTokenUserClass) return kStatusInvalidInfoClass;
    // The SID starts at the header size rounded up to 8 bytes, so a 12-byte header would put it at
    // 16.
    const size_t sidOffset = (sizeof(TokenUser) + 7) & ~size_t(7);
    const size_t sidSize = offsetof(Sid, subAuthority) + 2 * sizeof(uint32_t);
    const size_t total = sidOffset + sidSize;
    // The full size is reported even when the buffer is too small, so a caller can retry with the
    // right length.
    putResultLength(resultLength, total);
    if (!buffer || length < total) return kStatusBufferTooSmall;
    std::memset(buffer, 0, total);
    auto* base = static_cast<uint8_t*>(buffer);
    auto* sid = reinterpret_cast<Sid*>(base + sidOffset);
    sid->revision = 1;
    sid->subAuthorityCount = 2;
    // The authority is a six-byte big-endian number, so the value 22 goes in its last byte.
    sid->identifierAuthority[5] = kUnixUserAuthority;
    const uint32_t subs[2] = {kUnixUserSubAuthority, static_cast<uint32_t>(getuid())};
    std::memcpy(base + sidOffset + offsetof(Sid, subAuthority), subs, sizeof subs);
    // The record's SID pointer points into the caller's own buffer, so the result stands on its
    // own without any storage held here.
    TokenUser user{sid, 0};
    std::memcpy(base, &user, sizeof user);
    return kStatusSuccess;
}

Status adjustPrivilegesToken(Handle token, uint8_t, void*, uint32_t, void*, uint32_t* resultLength) {
    Store& s = store();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The result length is set to 0 before the handle check, so every path reports 0.
    putResultLength(resultLength, 0);
    if (!lookupHandle(s, token, HandleKind::Token)) return kStatusInvalidHandle;
    return kStatusNotImplemented; // there are no privileges to switch
}
} // namespace plat::registry
