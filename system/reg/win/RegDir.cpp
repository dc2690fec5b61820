/*
 * Implements registry key objects over the native services held by NtRegistry. Each object keeps a
 * root (code, display name and native root path) and a sub-path, from which rebuildPaths derives
 * the display full path and the native path given to the kernel. open and ensureOpen turn the
 * native path into a handle, create makes missing keys and their parents, and value writes create
 * the key when no handle is open. Reads go through four shared, lock-guarded scratch buffers and
 * end in valueData, from which the getters copy. Sub-key and parent lookups hand out pooled RegDir
 * objects that the caller releases.
 */
#include "system/reg/win/RegDir.h"

#include "core/col/_array/ArrayP.h"
#include "core/str/strarray/StrArray.h"
#include "system/reg/win/NtRegistry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace s::reg::win {

namespace reg = plat::registry;
using str::strbuffer::StrBuffer;

namespace {

// The current user's native path is null here and is taken from the binding's currentUserPath at
// use, because it depends on the process token's SID.
const RootKey kRoots[] = {
    {u"HKEY_CLASSES_ROOT", kClassesRoot, u"\\Registry\\Machine\\SOFTWARE\\Classes"},
    {u"HKEY_CURRENT_USER", kCurrentUser, nullptr},
    {u"HKEY_LOCAL_MACHINE", kLocalMachine, u"\\Registry\\Machine"},
    {u"HKEY_USERS", kUsers, u"\\Registry\\User"},
    {u"HKEY_CURRENT_CONFIG", kCurrentConfig, u"\\Registry\\Machine\\System\\CurrentControlSet\\Hardware Profiles\\Current"},
};

// The display name for a root whose code is not in kRoots; its native root falls back to the
// current user's hive.
constexpr char16_t kInvalidRootName[] = u"InvalidKey";

// The length in UTF-16 units, with null counting as 0.
uint32_t textLength(const char16_t* s) {
    uint32_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

// A counted name over the first n units of `text` (n * 2 must fit the 16-bit length).
reg::UnicodeString countedName(const char16_t* text, uint32_t n) {
    // Length and maximum length are both the byte count with no terminator, so 5 units give 10.
    // The text is not copied, so it must outlive the counted name.
    return reg::UnicodeString{static_cast<uint16_t>(n * 2), static_cast<uint16_t>(n * 2),
                              const_cast<char16_t*>(text)};
}

// ASCII no-case prefix test for the root names.
bool startsWithRoot(const char16_t* text, const char16_t* root, uint32_t* outLen) {
    // A text shorter than the root stops at its zero, which never equals a root character.
    uint32_t i = 0;
    for (; root[i]; ++i) {
        char16_t a = text[i], b = root[i];
        // Only the text's a–z are raised; the root names are stored in capitals, so "hkey_users"
        // matches HKEY_USERS.
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
        if (a != b) return false;
    }
    // The root must end at the text's end or at a backslash, so "HKEY_USERSX" is rejected, and
    // *outLen then points at that end or backslash.
    if (text[i] != 0 && text[i] != u'\\') return false;
    *outLen = i;
    return true;
}

// The struct's copies share both pointers, so when one user grows the array, every later user gets
// the larger array.
ScratchBuffer makeScratch(uint32_t size) {
    auto* bytes = new col::_array::ArrayU08();
    bytes->setCount(size);
    std::memset(bytes->data(), 0, size);
    return ScratchBuffer{bytes, new thread::ObjLocker()};
}

// What each key operation answers when the binding has no services.
nt::Status unavailable() { return nt::kStatusServicesMissing; }

NtRegistry& binding() { return NtRegistry::instance(); }

// memcpy avoids any alignment requirement on offsets into the byte buffer.
template <class T>
T readField(const uint8_t* base, size_t offset) {
    T v;
    std::memcpy(&v, base + offset, sizeof v);
    return v;
}

// Replaces %NAME% by the environment variable's value; unknown names stay as written.
void expandEnvironment(const char16_t* text, uint32_t n, StrBuffer* out) {
    out->clear();
    uint32_t i = 0;
    while (i < n) {
        if (text[i] == u'%') {
            uint32_t end = i + 1;
            while (end < n && text[end] != u'%') ++end;
            // A name needs at least one character between the percent signs, so "%%" and an
            // unclosed "%abc" are copied as written.
            if (end < n && end > i + 1) {
                StrBuffer* name = thread::take<StrBuffer>();
                name->appendChars(text + i + 1, static_cast<int32_t>(end - i - 1));
                col::_array::ArrayU08* utf8 = name->toUtf8();
                // Trailing zero bytes of the UTF-8 form are cut so that the lookup sees the bare
                // name.
                std::string key(reinterpret_cast<const char*>(utf8->data()), utf8->count());
                while (!key.empty() && key.back() == 0) key.pop_back();
                utf8->release();
                name->release();
                // For a known variable, its value goes into `out` and scanning resumes after the
                // closing percent. For an unknown one, only the opening percent is copied, so
                // "%X%Y%" with only Y set gives "%X" followed by Y's value.
                if (const char* value = std::getenv(key.c_str())) {
                    out->fromUtf8(value, true);
                    i = end + 1;
                    continue;
                }
            }
        }
        out->appendChar(text[i]);
        ++i;
    }
}

} // namespace

// Gives other code the root table and its entry count, which is 5.
const RootKey* rootTable(uint32_t* count) {
    if (count) *count = sizeof kRoots / sizeof kRoots[0];
    return kRoots;
}

// Codes without a native path, meaning the current user and unknown codes, get the binding's user
// hive path.
const char16_t* nativeRootOf(uint32_t code) {
    for (const RootKey& r : kRoots)
        if (r.code == code && r.nativePath) return r.nativePath;
    return binding().currentUserPath.c_str();
}

// Each buffer is made on the first call and shared by every RegDir: 1024 bytes for key and value
// names, 16384 for value queries.
ScratchBuffer subKeyScratch() {
    static ScratchBuffer b = makeScratch(1024);
    return b;
}
ScratchBuffer filteredKeyScratch() {
    static ScratchBuffer b = makeScratch(1024);
    return b;
}
ScratchBuffer valueNameScratch() {
    static ScratchBuffer b = makeScratch(1024);
    return b;
}
ScratchBuffer valueQueryScratch() {
    static ScratchBuffer b = makeScratch(16384);
    return b;
}

// ---------------------------------------------------------------------------------------
// Life cycle and paths

RegDir::RegDir() {
    // A new key starts under HKEY_LOCAL_MACHINE with an empty sub-path.
    available = binding().available;
    selectRoot(kLocalMachine);
    rebuildPaths();
}

RegDir::~RegDir() { close(); }

// Returns a pooled object to the state of a new one; the handle is closed first so that it is not
// lost when the paths are cleared.
void RegDir::reset() {
    close();
    available = binding().available;
    subPath.clear();
    fullPath.clear();
    nativePath.clear();
    valueData.clear();
    listBuffer.clear();
    textResult.clear();
    nativeName = reg::UnicodeString{0, 0, nullptr};
    selectRoot(kLocalMachine);
    rebuildPaths();
}

// An unknown code gets the root code kCurrentUser, the name InvalidKey and the user hive as native
// root.
void RegDir::selectRoot(uint32_t code) {
    for (const RootKey& r : kRoots) {
        if (r.code != code) continue;
        rootCode = code;
        rootName.assign(r.name);
        nativeRoot.assign(r.nativePath ? r.nativePath : binding().currentUserPath.c_str());
        return;
    }
    rootCode = kCurrentUser;
    rootName.assign(kInvalidRootName);
    nativeRoot.assign(binding().currentUserPath.c_str());
}

// Root HKEY_LOCAL_MACHINE with sub-path "Software\X" gives "HKEY_LOCAL_MACHINE\Software\X" and
// "\Registry\Machine\Software\X"; an empty sub-path leaves the bare roots.
void RegDir::rebuildPaths() {
    fullPath.assign(&rootName);
    nativePath.assign(&nativeRoot);
    if (subPath.length() > 0) {
        fullPath.appendChar(u'\\')->append(&subPath);
        nativePath.appendChar(u'\\')->append(&subPath);
    }
}

IRegDir::Status RegDir::open(const char16_t* path) {
    subPath.assign(path ? path : u"");
    while (subPath.length() > 0 && subPath.charAt(subPath.length() - 1) == u'\\') subPath.setLength(subPath.length() - 1);
    // The paths are rebuilt before anything can fail, so even a failed open names the path asked
    // for.
    rebuildPaths();
    close();
    // The binding's flag is taken again here so pooled objects follow a rebinding.
    available = binding().available;
    if (!available) return unavailable();
    if (!prepareAttributes()) return reg::kStatusObjectNameInvalid;
    // Opens with full access and case-insensitive name matching, and returns the native status as
    // it is.
    return binding().openKey(&handle, reg::kKeyAllAccess, &attributes);
}

// Paths over 32766 units are refused because their byte length would not fit the 16-bit count. The
// counted name is kept in a member because `attributes` points to it and create uses it again.
bool RegDir::prepareAttributes() {
    const uint32_t n = nativePath.length();
    if (n * 2 > 0xFFFC) return false;
    nativePathName = countedName(nativePath.cStr(), n);
    attributes = reg::ObjectAttributes{sizeof(reg::ObjectAttributes), nullptr, &nativePathName,
                                       reg::kObjCaseInsensitive, nullptr, nullptr};
    return true;
}

// "HKEY_USERS\A\B" gives "B"; a path with no backslash returns the root name itself.
const char16_t* RegDir::getName() const {
    uint32_t at = 0;
    if (fullPath.lastIndexOfChar(u'\\', &at)) return fullPath.cStr() + at + 1;
    return fullPath.cStr();
}

// "hkey_local_machine\Software" opens "Software" under HKEY_LOCAL_MACHINE, and a bare root name
// opens the root itself.
IRegDir::Status RegDir::setFullName(const char16_t* name) {
    if (!name) name = u"";
    for (const RootKey& r : kRoots) {
        uint32_t n = 0;
        if (startsWithRoot(name, r.name, &n)) {
            selectRoot(r.code);
            return open(name[n] ? name + n + 1 : u"");
        }
    }
    // An unknown root: the rest of the name below the current user, under the name InvalidKey.
    selectRoot(0);
    const char16_t* rest = name;
    while (*rest && *rest != u'\\') ++rest;
    return open(*rest ? rest + 1 : u"");
}

IRegDir::Status RegDir::openUnder(uint32_t code, const char16_t* path) {
    selectRoot(code);
    return open(path);
}

void RegDir::close() {
    if (!handle) return;
    // The close service may be unresolved after a failed binding, so it is checked before the
    // call.
    if (binding().close) binding().close(handle);
    handle = nullptr;
}

IRegDir::Status RegDir::ensureOpen() {
    if (handle) return reg::kStatusSuccess;
    if (!available) return unavailable();
    // open reassigns subPath from its argument, so the path is passed from a separate copy, not
    // from subPath's own text.
    StrBuffer* path = str::strbuffer::newStr(&subPath);
    Status st = open(path->cStr());
    path->release();
    return st;
}

// ---------------------------------------------------------------------------------------
// Keys

RegDir* RegDir::getParent() {
    uint32_t at = 0;
    // A root-only path has no backslash and so no parent.
    if (!fullPath.lastIndexOfChar(u'\\', &at)) return nullptr;
    RegDir* parent = thread::take<RegDir>();
    if (!parent) return nullptr;
    if (std::u16string(rootName.cStr()) == kInvalidRootName) {
        // Keep the unknown root as it is rather than parsing its name again.
        parent->selectRoot(0);
        // Sub-path "A\B" gives the parent "A", and sub-path "A" gives "", which is the user hive
        // itself.
        uint32_t cut = subPath.lastIndexOfChar(u'\\', &at) ? at : 0;
        StrBuffer* rest = subPath.substring(0, cut);
        // The parent's open status is not checked, so the parent is returned even when it does not
        // exist.
        parent->open(rest->cStr());
        rest->release();
        return parent;
    }
    StrBuffer* text = fullPath.substring(0, at);
    // The prefix of the full path is parsed again, so "HKEY_USERS\S\X" gives a parent at
    // "HKEY_USERS\S" with its root taken from the name.
    parent->setFullName(text->cStr());
    text->release();
    return parent;
}

col::_array::ArrayP* RegDir::collectSubKeys(const char16_t* filter) {
    auto* out = thread::take<col::_array::ArrayP>();
    if (!out) return nullptr;
    // The array hands its RegDir elements back to their pool.
    out->elementDisposer = &thread::poolOf<RegDir>();
    // A closed or unbound key yields an empty array, not null.
    if (!available || !handle) return out;
    std::vector<std::u16string> names;
    // Filtered and unfiltered listings use separate shared buffers.
    ScratchBuffer scratch = filter ? filteredKeyScratch() : subKeyScratch();
    {
        // Names are copied out while the shared buffer is locked, and the children are made after
        // the lock is let go.
        thread::ObjLocker::Scope lock(*scratch.locker);
        for (uint32_t index = 0;;) {
            uint32_t got = 0;
            Status st = binding().enumerateKey(handle, index, reg::kKeyBasicInformation, scratch.bytes->data(),
                                               scratch.bytes->count(), &got);
            if (st == reg::kStatusBufferOverflow || st == reg::kStatusBufferTooSmall) {
                // Grows to the reported size plus two bytes and asks again for the same index; the
                // larger buffer is kept for later listings.
                scratch.bytes->setCount(got + 2);  // a long name: grow and ask again
                continue;
            }
            // Any other status, including the end of the list, stops the enumeration.
            if (st != reg::kStatusSuccess) break;
            const uint8_t* p = scratch.bytes->data();
            uint32_t bytes = readField<uint32_t>(p, offsetof(reg::KeyBasicInformation, nameLength));
            // nameLength counts bytes, two per unit.
            std::u16string name(bytes / 2, u'\0');
            std::memcpy(name.data(), p + offsetof(reg::KeyBasicInformation, name), bytes);
            names.push_back(std::move(name));
            ++index;
        }
    }
    StrBuffer* wanted = filter ? str::strbuffer::newStr(filter) : nullptr;
    for (const std::u16string& name : names) {
        StrBuffer* childPath = thread::take<StrBuffer>();
        childPath->appendChars(name.data(), static_cast<int32_t>(name.size()));
        // The filter compares the whole name without case and is not a pattern;
        // listSubKeysNamed(null) filters on "", which matches only an empty name.
        if (wanted && !wanted->equalsNoCase(childPath)) {
            childPath->release();
            continue;
        }
        if (subPath.length() > 0) childPath->prepend(u"\\")->prepend(subPath.cStr());
        RegDir* child = thread::take<RegDir>();
        if (child) {
            // Root fields are copied directly rather than through selectRoot, so an InvalidKey
            // root carries over. The child opens the joined path, for example "Software" and "X"
            // give "Software\X".
            child->rootCode = rootCode;
            child->rootName.assign(&rootName);
            child->nativeRoot.assign(&nativeRoot);
            child->open(childPath->cStr());
            // The child is added even when its open failed.
            out->add(static_cast<base::IObject*>(child));
        }
        childPath->release();
    }
    if (wanted) wanted->release();
    return out;
}

col::_array::ArrayP* RegDir::listSubKeys() { return collectSubKeys(nullptr); }

col::_array::ArrayP* RegDir::listSubKeysNamed(const char16_t* name) { return collectSubKeys(name ? name : u""); }

// Closing first makes the test reopen by path, and an existing key is left open afterwards.
bool RegDir::exists() {
    close();
    return ensureOpen() == reg::kStatusSuccess;
}

IRegDir::Status RegDir::create() {
    if (handle) return reg::kStatusSuccess;
    if (!available) return unavailable();
    if (!prepareAttributes()) return reg::kStatusObjectNameInvalid;
    Status st = binding().createKey(&handle, reg::kKeyAllAccess, &attributes, 0, nullptr, 0, nullptr);
    if (st == reg::kStatusSuccess) return st;
    handle = nullptr;
    // A missing parent: create the parents first, then this key again.
    RegDir* parent = getParent();
    // Only a root-only path has no parent object, so the native root itself is built level by
    // level.
    if (!parent) return createNativeParents();
    Status pst = parent->create();
    parent->release();
    if (pst != reg::kStatusSuccess) return pst;
    st = binding().createKey(&handle, reg::kKeyAllAccess, &attributes, 0, nullptr, 0, nullptr);
    if (st != reg::kStatusSuccess) handle = nullptr;
    return st;
}

IRegDir::Status RegDir::createNativeParents() {
    // A root whose native path is missing (the class root below the machine key): create it
    // level by level along the native path.
    const char16_t* text = nativePath.cStr();
    const uint32_t n = nativePath.length();
    Status st = reg::kStatusObjectNameNotFound;
    // For "\Registry\Machine\SOFTWARE\Classes" this creates "\Registry", then "\Registry\Machine",
    // then "\Registry\Machine\SOFTWARE", then the whole path. Starting at 1 skips the leading
    // backslash, and an empty native path returns object-name-not-found.
    for (uint32_t end = 1; end <= n; ++end) {
        if (end < n && text[end] != u'\\') continue;
        reg::UnicodeString name = countedName(text, end);
        reg::ObjectAttributes oa{sizeof(reg::ObjectAttributes), nullptr, &name, reg::kObjCaseInsensitive, nullptr, nullptr};
        reg::Handle h = nullptr;
        st = binding().createKey(&h, reg::kKeyAllAccess, &oa, 0, nullptr, 0, nullptr);
        if (st != reg::kStatusSuccess) return st;
        // Handles of the intermediate levels are closed, and only the last becomes this key's
        // handle.
        if (end < n) binding().close(h);
        else handle = h;
    }
    return st;
}

IRegDir::Status RegDir::deleteKey(bool includeSelf) {
    Status st = ensureOpen();
    if (st != reg::kStatusSuccess) return st;
    // Depth first: each sub-key removes its own sub-keys and itself before this key is touched. A
    // failing sub-key does not stop the rest, and the last failure's status is returned.
    col::_array::ArrayP* subs = listSubKeys();
    for (uint32_t i = 0; subs && i < subs->count(); ++i) {
        auto* sub = static_cast<RegDir*>(static_cast<base::IObject*>(subs->get(i)));
        Status sst = sub->deleteKey(true);
        if (sst != reg::kStatusSuccess) st = sst;
    }
    if (subs) subs->release();
    // Without includeSelf, the key and its values stay and only the sub-keys go.
    if (includeSelf) {
        Status dst = binding().deleteKey(handle);
        close();
        if (dst != reg::kStatusSuccess) st = dst;
    }
    return st;
}

IRegDir::Status RegDir::rename(const char16_t* newName) {
    Status st = ensureOpen();
    if (st != reg::kStatusSuccess) return st;
    // A null name counts as length 0.
    const uint32_t n = textLength(newName);
    if (n * 2 > 0xFFFC) return reg::kStatusObjectNameInvalid;
    reg::UnicodeString name = countedName(newName, n);
    st = binding().renameKey(handle, &name);
    // The handle is closed after the rename whether it succeeded or not.
    close();
    return st;
}

IRegDir::Status RegDir::flush() {
    Status st = ensureOpen();
    if (st != reg::kStatusSuccess) return st;
    return binding().flushKey(handle);
}

// ---------------------------------------------------------------------------------------
// Values

bool RegDir::setValueName(const char16_t* name) {
    // Names have the same 32766-unit limit as paths, and null becomes an empty name.
    const uint32_t n = textLength(name);
    if (n * 2 > 0xFFFC) return false;
    nativeName = countedName(name ? name : u"", n);
    return true;
}

// The outputs are zeroed first, so a failed read reports type 0 and size 0.
bool RegDir::queryValue(const char16_t* name, uint32_t* outType, uint32_t* outSize, int32_t expectedType) {
    if (outType) *outType = 0;
    if (outSize) *outSize = 0;
    if (ensureOpen() != reg::kStatusSuccess || !setValueName(name)) return false;
    ScratchBuffer scratch = valueQueryScratch();
    thread::ObjLocker::Scope lock(*scratch.locker);
    uint32_t got = 0;
    Status st = binding().queryValueKey(handle, &nativeName, reg::kKeyValuePartialInformation,
                                        scratch.bytes->data(), scratch.bytes->count(), &got);
    // There is one retry with the reported size plus 1026 bytes, and the larger buffer stays for
    // later queries.
    if (st == reg::kStatusBufferOverflow || st == reg::kStatusBufferTooSmall) {
        scratch.bytes->setCount(got + 1026);
        st = binding().queryValueKey(handle, &nativeName, reg::kKeyValuePartialInformation, scratch.bytes->data(),
                                     scratch.bytes->count(), &got);
    }
    if (st != reg::kStatusSuccess) return false;
    const uint8_t* p = scratch.bytes->data();
    const uint32_t type = readField<uint32_t>(p, offsetof(reg::KeyValuePartialInformation, type));
    const uint32_t size = readField<uint32_t>(p, offsetof(reg::KeyValuePartialInformation, dataLength));
    if (outType) *outType = type;
    if (outSize) *outSize = size;
    // A type mismatch still reports the type and size but leaves valueData unchanged.
    if (expectedType != -1 && static_cast<uint32_t>(expectedType) != type) return false;
    // valueData holds this data until the next successful read, and the getters copy from it.
    valueData.clear();
    if (size) valueData.append(p + offsetof(reg::KeyValuePartialInformation, data), size);
    return true;
}

str::strarray::StrArray* RegDir::listValueNames() {
    auto* out = thread::take<str::strarray::StrArray>();
    // A closed or unbound key gives an empty array; null comes only when the pool gives none.
    if (!out || !available || !handle) return out;
    ScratchBuffer scratch = valueNameScratch();
    thread::ObjLocker::Scope lock(*scratch.locker);
    for (uint32_t index = 0;;) {
        uint32_t got = 0;
        Status st = binding().enumerateValueKey(handle, index, reg::kKeyValueBasicInformation, scratch.bytes->data(),
                                                scratch.bytes->count(), &got);
        if (st == reg::kStatusBufferOverflow || st == reg::kStatusBufferTooSmall) {
            scratch.bytes->setCount(got + 2);
            continue;
        }
        if (st != reg::kStatusSuccess) break;
        const uint8_t* p = scratch.bytes->data();
        uint32_t bytes = readField<uint32_t>(p, offsetof(reg::KeyValueBasicInformation, nameLength));
        StrBuffer* name = thread::take<StrBuffer>();
        // The name is copied into a zero-ended buffer and appended with its explicit count.
        std::vector<char16_t> units(bytes / 2 + 1, 0);
        std::memcpy(units.data(), p + offsetof(reg::KeyValueBasicInformation, name), bytes);
        name->appendChars(units.data(), static_cast<int32_t>(bytes / 2));
        out->add(name);
        ++index;
    }
    return out;
}

// The counters are only added to, never reset, so the caller starts them at zero.
int64_t RegDir::totalSize(bool recursive, uint32_t* subKeyCount, uint32_t* valueCount, bool includeValues) {
    if (ensureOpen() != reg::kStatusSuccess) return 0;
    int64_t total = 0;
    // With includeValues false, no bytes are added, but sub-keys are still counted.
    if (recursive) {
        col::_array::ArrayP* subs = listSubKeys();
        if (subs) {
            if (subKeyCount) *subKeyCount += subs->count();
            for (uint32_t i = 0; i < subs->count(); ++i) {
                auto* sub = static_cast<RegDir*>(static_cast<base::IObject*>(subs->get(i)));
                total += sub->totalSize(true, subKeyCount, valueCount, includeValues);
            }
            subs->release();
        }
    }
    if (includeValues) {
        ScratchBuffer scratch = valueQueryScratch();
        thread::ObjLocker::Scope lock(*scratch.locker);
        for (uint32_t index = 0;;) {
            uint32_t got = 0;
            Status st = binding().enumerateValueKey(handle, index, reg::kKeyValuePartialInformation,
                                                    scratch.bytes->data(), scratch.bytes->count(), &got);
            // A buffer-overflow answer still counts the value, whose data length is read from the
            // reply's header; this buffer is not grown here.
            if (st != reg::kStatusSuccess && st != reg::kStatusBufferOverflow) break;
            total += readField<uint32_t>(scratch.bytes->data(), offsetof(reg::KeyValuePartialInformation, dataLength));
            if (valueCount) ++*valueCount;
            ++index;
        }
    }
    return total;
}

uint32_t RegDir::valueSize(const char16_t* name) {
    uint32_t size = 0;
    if (!queryValue(name, nullptr, &size, -1)) return 0;
    return size;
}

bool RegDir::readExact(const char16_t* name, void* out, uint32_t size) {
    uint32_t got = 0;
    // Both the reported size and the copied data must match, so a 4-byte value read for 8 bytes
    // fails and the getter returns its default.
    if (!queryValue(name, nullptr, &got, -1) || got != size || valueData.count() != size) return false;
    std::memcpy(out, valueData.data(), size);
    return true;
}

template <class Stored, class T>
T RegDir::readAs(const char16_t* name, T defaultValue) {
    // Reads the Stored type and then converts: getUInt8 reads 4 bytes, so a stored 300 gives 44,
    // while setInt8(-1) stores 0xFFFFFFFF, which getInt8 turns back into -1.
    Stored v = 0;
    return readExact(name, &v, sizeof v) ? static_cast<T>(v) : defaultValue;
}

// The 8-bit and 16-bit getters and getBool read a 4-byte value, as their setters write; getBool is
// true for any nonzero number.
uint8_t RegDir::getUInt8(const char16_t* name, uint8_t d) { return readAs<uint32_t>(name, d); }
int8_t RegDir::getInt8(const char16_t* name, int8_t d) { return readAs<uint32_t>(name, d); }
uint16_t RegDir::getUInt16(const char16_t* name, uint16_t d) { return readAs<uint32_t>(name, d); }
int16_t RegDir::getInt16(const char16_t* name, int16_t d) { return readAs<uint32_t>(name, d); }
uint32_t RegDir::getUInt32(const char16_t* name, uint32_t d) { return readAs<uint32_t>(name, d); }
int32_t RegDir::getInt32(const char16_t* name, int32_t d) { return readAs<int32_t>(name, d); }
bool RegDir::getBool(const char16_t* name, bool d) { return readAs<uint32_t>(name, d); }
// The 64-bit, float and double getters take exactly 8 or 4 bytes of a value of any type.
uint64_t RegDir::getUInt64(const char16_t* name, uint64_t d) { return readAs<uint64_t>(name, d); }
int64_t RegDir::getInt64(const char16_t* name, int64_t d) { return readAs<int64_t>(name, d); }
float RegDir::getFloat(const char16_t* name, float d) { return readAs<float>(name, d); }
double RegDir::getDouble(const char16_t* name, double d) { return readAs<double>(name, d); }

const char16_t* RegDir::getString(const char16_t* name, bool* outExpanded, bool expand) {
    if (outExpanded) *outExpanded = false;
    uint32_t type = 0;
    // Only the text and expandable text types are accepted.
    if (!queryValue(name, &type, nullptr, -1) || (type != kRegText && type != kRegExpandText)) return nullptr;
    // The text ends at its first zero (or with the data); an odd last byte is not a unit.
    const uint32_t units = valueData.count() / 2;
    // For example, 7 data bytes give 3 units; the extra zero unit ends a text stored without its
    // terminator.
    std::vector<char16_t> text(units + 1, 0);
    if (units) std::memcpy(text.data(), valueData.data(), units * 2);
    uint32_t n = 0;
    while (n < units && text[n]) ++n;
    // An expandable text sets *outExpanded, and with `expand` false it is returned as stored.
    if (type == kRegExpandText) {
        if (outExpanded) *outExpanded = true;
        if (expand) {
            expandEnvironment(text.data(), n, &textResult);
            return textResult.cStr();
        }
    }
    // textResult is reused, so the pointer stays valid only until the next read.
    textResult.clear();
    textResult.appendChars(text.data(), static_cast<int32_t>(n));
    return textResult.cStr();
}

str::strarray::StrArray* RegDir::getMultiString(const char16_t* name) {
    // Only a value of the multi-text type is read.
    if (!queryValue(name, nullptr, nullptr, kRegMultiText)) return nullptr;
    auto* out = thread::take<str::strarray::StrArray>();
    if (!out) return nullptr;
    const uint32_t units = valueData.count() / 2;
    std::vector<char16_t> text(units + 1, 0);
    if (units) std::memcpy(text.data(), valueData.data(), units * 2);
    // Texts end at their zero; an empty text (two zeros in a row) ends the list.
    uint32_t start = 0;
    // "a\0bc\0\0" gives "a" and "bc", and data that starts with a zero gives an empty array.
    for (uint32_t i = 0; i < units; ++i) {
        if (text[i] != 0) continue;
        if (i == start) break;
        StrBuffer* item = thread::take<StrBuffer>();
        item->appendChars(text.data() + start, static_cast<int32_t>(i - start));
        out->add(item);
        start = i + 1;
    }
    // "a\0bc", with no final zero, still gives "bc" as its last text.
    if (start < units && text[units - 1] != 0) {  // a last text without its zero
        StrBuffer* item = thread::take<StrBuffer>();
        item->appendChars(text.data() + start, static_cast<int32_t>(units - start));
        out->add(item);
    }
    return out;
}

col::_array::ArrayU08* RegDir::getBytes(const char16_t* name, col::_array::ArrayU08* bytes) {
    if (!queryValue(name, nullptr, nullptr, -1)) return nullptr;
    // A given array is cleared and reused; otherwise one comes from the pool.
    if (!bytes) bytes = thread::take<col::_array::ArrayU08>();
    if (!bytes) return nullptr;
    bytes->clear();
    if (valueData.count()) bytes->append(valueData.data(), valueData.count());
    return bytes;
}

IRegDir::Status RegDir::deleteValue(const char16_t* name) {
    Status st = ensureOpen();
    if (st != reg::kStatusSuccess) return st;
    if (!setValueName(name)) return reg::kStatusObjectNameInvalid;
    return binding().deleteValueKey(handle, &nativeName);
}

IRegDir::Status RegDir::writeValue(const char16_t* name, uint32_t type, const void* data, uint32_t size) {
    if (!available) return unavailable();
    // With no handle, the key and any missing parents are created first.
    if (!handle) {
        Status st = create();
        if (st != reg::kStatusSuccess) return st;
    }
    if (!setValueName(name)) return reg::kStatusObjectNameInvalid;
    // The data is passed as it is, with a title index of 0.
    return binding().setValueKey(handle, &nativeName, 0, type, data, size);
}

IRegDir::Status RegDir::writeText(const char16_t* name, uint32_t type, const char16_t* text) {
    if (!text) text = u"";
    // The size counts the terminator, so "ab" gives 6 bytes and a null text gives 2.
    return writeValue(name, type, text, (textLength(text) + 1) * 2);
}

// Narrow values are widened to a 32-bit number; the signed ones are sign-extended through
// setInt32.
IRegDir::Status RegDir::setUInt8(const char16_t* name, uint8_t value) { return setUInt32(name, value); }
IRegDir::Status RegDir::setInt8(const char16_t* name, int8_t value) { return setInt32(name, value); }
IRegDir::Status RegDir::setUInt16(const char16_t* name, uint16_t value) { return setUInt32(name, value); }
IRegDir::Status RegDir::setInt16(const char16_t* name, int16_t value) { return setInt32(name, value); }
IRegDir::Status RegDir::setUInt32(const char16_t* name, uint32_t value) {
    return writeValue(name, kRegNumber32, &value, 4);
}
IRegDir::Status RegDir::setInt32(const char16_t* name, int32_t value) {
    return writeValue(name, kRegNumber32, &value, 4);
}
IRegDir::Status RegDir::setBool(const char16_t* name, bool value) { return setUInt32(name, value ? 1u : 0u); }
// The 64-bit, float and double setters store the value's raw memory bytes as a binary value.
IRegDir::Status RegDir::setUInt64(const char16_t* name, uint64_t value) {
    return writeValue(name, kRegBinary, &value, 8);
}
IRegDir::Status RegDir::setInt64(const char16_t* name, int64_t value) {
    return writeValue(name, kRegBinary, &value, 8);
}
IRegDir::Status RegDir::setFloat(const char16_t* name, float value) { return writeValue(name, kRegBinary, &value, 4); }
IRegDir::Status RegDir::setDouble(const char16_t* name, double value) {
    return writeValue(name, kRegBinary, &value, 8);
}
IRegDir::Status RegDir::setString(const char16_t* name, const char16_t* text) {
    return writeText(name, kRegText, text);
}
IRegDir::Status RegDir::setExpandableString(const char16_t* name, const char16_t* text) {
    return writeText(name, kRegExpandText, text);
}

IRegDir::Status RegDir::setMultiString(const char16_t* name, const str::strarray::StrArray* texts) {
    // listBuffer is a member reused for each multi-text write.
    listBuffer.clear();
    const uint8_t zero[2] = {0, 0};
    for (uint32_t i = 0; texts && i < texts->count(); ++i) {
        const StrBuffer* t = texts->at(i);
        if (!t || t->length() == 0) continue;  // an empty text would end the list early
        listBuffer.append(t->cStr(), t->length() * 2);
        listBuffer.append(zero, 2);
    }
    // A final zero unit closes the list, so "a" and "bc" give 12 bytes and an empty list gives 2.
    listBuffer.append(zero, 2);
    return writeValue(name, kRegMultiText, listBuffer.data(), listBuffer.count());
}

IRegDir::Status RegDir::setBytes(const char16_t* name, const col::_array::ArrayU08* bytes) {
    // A null array writes a zero-length binary value.
    if (!bytes) return setBytes(name, nullptr, 0);
    return setBytes(name, bytes->data(), bytes->count());
}

IRegDir::Status RegDir::setBytes(const char16_t* name, const void* data, uint32_t size) {
    return writeValue(name, kRegBinary, data, size);
}

} // namespace s::reg::win
