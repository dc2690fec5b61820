/*
 * Keeps typed settings in the current user's registry, with one key object per selection. open
 * builds the base key for the root path, keyFor derives a key object for root plus section, and
 * currentKey_ caches the one for currentPath_ so repeated calls on one section reuse it. Every
 * read first calls selectSection, which gives false for a missing section so the caller's default
 * comes back. Every write goes through store, which calls openSection to create the key before the
 * setter runs. Key objects come from the thread pool and are released when replaced or on reset.
 */
#include "settings/reg/MappedData.h"

#include <tuple>
#include <variant>

#include "lang/Localizer.h"
#include "system/reg/win/RegDir.h"
#include "xml/Text.h"

namespace s::reg {

using col::_array::ArrayU08;
using win::RegDir;

namespace {

// Text id of the pack's registry name, looked up through the localizer by openRegistryStore.
constexpr int32_t kRegistryNameTextId = 300000;

} // namespace

MappedData::~MappedData() { reset(); }

void MappedData::reset() {
    keyPath_.clear();
    currentPath_.clear();
    // Both keys are pool objects this store owns, so they are released here and the pointers
    // nulled; the null base key also lets open build a new root afterwards.
    if (baseKey_) baseKey_->release();
    if (currentKey_) currentKey_->release();
    baseKey_ = nullptr;
    currentKey_ = nullptr;
    autoFlush_ = false;
}

MappedData* MappedData::open(const char16_t* rootPath) {
    MappedData* store = thread::take<MappedData>();
    // A store that already has a base key is returned unchanged with its old root, and rootPath is
    // not used; only a store without one gets the new root.
    if (!store || store->baseKey_) return store;
    store->baseKey_ = thread::take<RegDir>();
    // Without a key object from the pool the store comes back with no root key.
    if (!store->baseKey_) return store;
    store->baseKey_->openUnder(win::kCurrentUser, rootPath ? rootPath : u"");
    store->currentPath_.clear();
    // Selects the root: currentPath_ is empty and the current key is at the root path itself.
    store->replaceCurrentKey(store->keyFor(u""));
    return store;
}

MappedData* MappedData::openRegistryStore(lang::Localizer* localizer) {
    const char16_t* product = localizer ? localizer->textOf(kRegistryNameTextId) : u"";
    // Without a pack text the settings still go to the program's own key, not to a key
    // with an empty name.
    if (!product || !*product) product = kDefaultProductName;
    str::strbuffer::StrBuffer path;
    // For a registry name "Demo" the root becomes the fixed prefix, then "Demo\SaveData".
    path.append(u"Software\\Quilvane\\")->append(product)->append(u"\\SaveData");
    return open(path.cStr());
}

const char16_t* MappedData::rootPath() const { return baseKey_ ? baseKey_->getSubPath() : u""; }

// keyPath_ is only scratch for building the path; the caller owns the returned key and passes it
// to replaceCurrentKey. Example: root "A\B" and section "Opt" give "A\B\Opt", and an empty or null
// section gives "A\B".
RegDir* MappedData::keyFor(const char16_t* section) {
    RegDir* key = thread::take<RegDir>();
    if (!key) return nullptr;
    keyPath_.clear();
    keyPath_.append(rootPath());
    if (section && *section) keyPath_.appendChar(u'\\')->append(section);
    key->openUnder(win::kCurrentUser, keyPath_.cStr());
    return key;
}

void MappedData::replaceCurrentKey(RegDir* key) {
    // The previous key is released before the new one, which may be null, is taken over; the store
    // owns currentKey_ from here on.
    if (currentKey_) currentKey_->release();
    currentKey_ = key;
}

// The key object of the section is kept whether its key exists or not, and every selection
// asks the registry again whether it does: a section created or deleted since the last
// selection, by this store or by another program, is seen at once. The root (the empty
// section) is always selected.
bool MappedData::selectSection(const char16_t* section) {
    if (!section) section = u"";
    // The key object is reused only for the same section text, compared ignoring case as registry
    // key names are; any other section, or no key yet, builds a new key object.
    if (!currentKey_ || !xml::Text::equalsNoCase(currentPath_.cStr(), section)) {
        currentPath_.clear();
        currentPath_.append(section);
        replaceCurrentKey(keyFor(section));
    }
    if (!currentKey_) return false;
    // For a sub-section, false when its key is not in the registry, so readers fall back to their
    // default.
    return !*section || currentKey_->exists();
}

bool MappedData::openSection(const char16_t* section) {
    if (!section) section = u"";
    if (!currentKey_ || !xml::Text::equalsNoCase(currentPath_.cStr(), section)) {
        currentPath_.clear();
        currentPath_.append(section);
        replaceCurrentKey(keyFor(section));
    }
    if (!currentKey_) return false;
    if (currentKey_->exists()) return true;
    // create() gives 0 on success; this store's flush() only returns true, so the auto-flush call
    // writes nothing more.
    bool created = currentKey_->create() == 0;
    if (created && autoFlush_) flush();
    return created;
}

void MappedData::deleteSection(const char16_t* section) {
    // An empty section would be the whole store: that is never deleted through a section.
    if (!section || !*section) return;
    // The section becomes the current selection whether or not its key exists.
    currentPath_.clear();
    currentPath_.append(section);
    replaceCurrentKey(keyFor(section));
    if (currentKey_ && currentKey_->exists()) {
        currentKey_->deleteKey(true);
        // The object now names a deleted key; a null current key never matches, so the next
        // selection of this section builds a new one.
        replaceCurrentKey(nullptr);
        autoFlushNow();
    }
}

bool MappedData::valueExists(const char16_t* section, const char16_t* name) {
    // queryValue runs only after a successful selection, so currentKey_ is set when it is called.
    return selectSection(section) && currentKey_->queryValue(name ? name : u"", nullptr, nullptr, -1);
}

namespace {

// The key's typed getters and setters, found by the number's type.
constexpr auto kGetters = std::make_tuple(&RegDir::getUInt8, &RegDir::getUInt16, &RegDir::getUInt32,
                                          &RegDir::getUInt64, &RegDir::getInt8, &RegDir::getInt16,
                                          &RegDir::getInt32, &RegDir::getInt64, &RegDir::getFloat,
                                          &RegDir::getDouble, &RegDir::getBool);
// std::get by type needs each member-pointer signature exactly once in these tuples; each setter
// returns RegDir::Status, which store compares with 0.
constexpr auto kSetters = std::make_tuple(&RegDir::setUInt8, &RegDir::setUInt16, &RegDir::setUInt32,
                                          &RegDir::setUInt64, &RegDir::setInt8, &RegDir::setInt16,
                                          &RegDir::setInt32, &RegDir::setInt64, &RegDir::setFloat,
                                          &RegDir::setDouble, &RegDir::setBool);

} // namespace

void MappedData::readNumber(const char16_t* section, const char16_t* name, Number& value) {
    if (!selectSection(section)) return;
    std::visit(
        [&]<class T>(T& number) {
            // Picks the getter whose signature matches the variant's type, e.g. int32_t selects
            // getInt32; the number's current value goes in as the default.
            auto get = std::get<T (RegDir::*)(const char16_t*, T)>(kGetters);
            number = (currentKey_->*get)(name, number);
        },
        value);
}

bool MappedData::writeNumber(const char16_t* section, const char16_t* name, const Number& value) {
    // Through store, so the section's key is created first and a non-zero Status gives false.
    return store(section, [&](RegDir* key) {
        return std::visit(
            [&]<class T>(T number) {
                auto set = std::get<RegDir::Status (RegDir::*)(const char16_t*, T)>(kSetters);
                return (key->*set)(name, number);
            },
            value);
    });
}

const char16_t* MappedData::getString(const char16_t* section, const char16_t* name, const char16_t* defaultValue,
                                      bool* outExpandable, bool expand) {
    // Cleared first so every early return reports a non-expandable string.
    if (outExpandable) *outExpandable = false;
    if (!selectSection(section)) return defaultValue;
    const char16_t* text = currentKey_->getString(name, outExpandable, expand);
    // A null text from the key, as for a missing value, gives the caller's default.
    return text ? text : defaultValue;
}

ArrayU08* MappedData::getBytes(const char16_t* section, const char16_t* name, ArrayU08* bytes) {
    // A missing section leaves the caller's array untouched and returns it.
    if (!selectSection(section)) return bytes;
    return currentKey_->getBytes(name, bytes);
}

void MappedData::deleteValue(const char16_t* section, const char16_t* name) {
    if (!selectSection(section)) return;
    currentKey_->deleteValue(name);
    autoFlushNow();
}

template <class SetFn>
bool MappedData::store(const char16_t* section, SetFn set) {
    // openSection creates the key if needed, so a write to a new section makes that section.
    if (!openSection(section)) return false;
    bool stored = set(currentKey_) == 0;
    // autoFlushNow is called before stored is tested, so it runs even after a failed write; the
    // result is true only if both succeed.
    return autoFlushNow() && stored;
}

bool MappedData::setString(const char16_t* section, const char16_t* name, const char16_t* text) {
    // A null text is written as an empty string.
    return store(section, [&](RegDir* k) { return k->setString(name, text ? text : u""); });
}

bool MappedData::setExpandableString(const char16_t* section, const char16_t* name, const char16_t* text) {
    return store(section, [&](RegDir* k) { return k->setExpandableString(name, text ? text : u""); });
}

bool MappedData::setBytes(const char16_t* section, const char16_t* name, const ArrayU08* bytes) {
    return store(section, [&](RegDir* k) { return k->setBytes(name, bytes); });
}

} // namespace s::reg
