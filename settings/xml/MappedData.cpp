/*
 * Keeps typed settings in an in-memory XML document: open loads the file into a Node tree, walk
 * turns a section path into nested elements, and current_ caches the element for currentPath_ so
 * repeated calls on one section skip the walk. Reads call selectSection and return the caller's
 * default when the element is missing. Writes go through store, which checks the value name,
 * creates the section's elements, removes old records of that name and sets the new one before
 * autoFlushNow. getString and getBytes both fill textBuffer_, so each overwrites the text of the
 * one before.
 */
#include "settings/xml/MappedData.h"

#include <tuple>
#include <type_traits>
#include <variant>

#include "core/col/_array/ArrayU08.h"
#include "system/file/win/PathWin.h"
#include "xml/Node.h"
#include "xml/Text.h"

namespace s::xml {

using col::_array::ArrayU08;

namespace {

// Both slashes split section levels, so "a/b" and "a\b" name the same element.
bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Names that the file's syntax can hold: an element or attribute name must survive being
// written and read back, so units that end a name or start markup are refused.
bool isNameUnit(char16_t c) {
    switch (c) {
    case u' ': case u'\t': case u'\r': case u'\n': case u'<': case u'>': case u'/': case u'\\':
    case u'=': case u'"': case u'&': case u'!': case u'?': case 0:
        return false;
    default:
        return true;
    }
}

bool isValidName(const char16_t* name, int32_t len) {
    // An empty level can't be an element name.
    if (len <= 0) return false;
    for (int32_t i = 0; i < len; ++i)
        if (!isNameUnit(name[i])) return false;
    return true;
}

// Value names: the empty name (the element's text) or a valid attribute name.
bool isValidValueName(const char16_t* name) {
    // A name such as "a b" or "x=y" is refused; null and empty pass without the unit check.
    return !name || !*name || isValidName(name, static_cast<int32_t>(Text::length(name)));
}

// The element's typed getters and setters, found by the number's type. A float is read as a
// double; a flag is written as 0 or 1.
constexpr auto kNodeGetters = std::make_tuple(&Node::getUInt8, &Node::getUInt16, &Node::getUInt32,
                                              &Node::getUInt64, &Node::getInt8, &Node::getInt16,
                                              &Node::getInt32, &Node::getInt64, &Node::getDouble,
                                              &Node::getBool);
// kNodeGetters has no float entry and kNodeSetters no bool entry: readNumber and writeNumber
// handle those two types before the lookup by type, which needs each signature exactly once.
constexpr auto kNodeSetters = std::make_tuple(&Node::setUInt8, &Node::setUInt16, &Node::setUInt32,
                                              &Node::setUInt64, &Node::setInt8, &Node::setInt16,
                                              &Node::setInt32, &Node::setInt64, &Node::setFloat,
                                              &Node::setDouble);

// Removes every record of that name (ignoring case), so the new one is the only one.
void removeValue(Node* node, const char16_t* name) {
    Attributes* attributes = node->getAttributes();
    // indexOf is asked again after each removal because removeAt shifts later indices; the loop
    // ends when no record of the name is left.
    for (int32_t i = attributes->indexOf(name); i >= 0; i = attributes->indexOf(name)) attributes->removeAt(i);
}

} // namespace

MappedData::~MappedData() { reset(); }

void MappedData::reset() {
    if (file_) file_->release();
    file_ = nullptr;
    textBuffer_.clear();
    currentPath_.clear();
    if (document_) document_->release();
    document_ = nullptr;
    // current_ points into the document and is not owned, so it is only cleared.
    current_ = nullptr;
    autoFlush_ = false;
}

void MappedData::adopt(Node* document) {
    if (document_) document_->release();
    document_ = document;
    currentPath_.clear();
    // The new document's root becomes the selection, matching the empty section.
    current_ = document_;
}

MappedData* MappedData::open(const char16_t* path) {
    MappedData* store = thread::take<MappedData>();
    if (!store) return nullptr;
    if (store->file_) store->file_->release();
    // A null or empty path leaves the store with no file: it lives in memory only and flush()
    // succeeds without writing.
    store->file_ = path && *path ? file::win::newPath(path) : nullptr;
    Node* document = thread::take<Node>();
    // The load runs only for an existing file; a missing one skips straight to the empty document.
    if (document && store->file_ && store->file_->exists() && !document->loadDocumentFile(store->file_)) {
        // Missing, unreadable or damaged: start empty; the file is left alone until a flush.
        document->reset();
    }
    // Names the root of a new or reset document; a loaded document keeps its root's name.
    if (document && !document->getName()) document->setName(u"savedata");
    // A null document from the pool is adopted too; walk then finds no node and every selection
    // fails.
    store->adopt(document);
    return store;
}

MappedData* MappedData::openInFolder(const char16_t* programFolder) {
    str::strbuffer::StrBuffer path;
    if (programFolder) path.append(programFolder);
    // A '/' is added only after a non-empty folder not already ending in '/': "C:/App" gives
    // "C:/App/savedata/SaveData.xml", and a null folder gives the relative
    // "savedata/SaveData.xml".
    if (path.length() && path.charAt(path.length() - 1) != u'/') path.appendChar(u'/');
    path.append(u"savedata/SaveData.xml");
    return open(path.cStr());
}

bool MappedData::flush() {
    if (!file_) return true;
    // With a file but no document the flush fails.
    return document_ && document_->saveFile(file_);
}

Node* MappedData::walk(const char16_t* section, bool create) {
    Node* node = document_;
    if (!node) return nullptr;
    // Levels between separators are visited in order and empty ones skipped: "a//b/" walks a then
    // b, and "" or "/" gives the root element.
    for (const char16_t* p = section ? section : u""; *p;) {
        const char16_t* start = p;
        while (*p && !isSeparator(*p)) ++p;
        int32_t len = static_cast<int32_t>(p - start);
        if (len > 0) {
            Node* child = node->getChild(start, len);
            if (!child) {
                // A read walk stops at the first missing level; a create walk refuses a level such
                // as "a b". Elements added at earlier levels stay in the document.
                if (!create || !isValidName(start, len)) return nullptr;
                child = node->addChild(start, len);
                if (!child) return nullptr;
            }
            node = child;
        }
        if (*p) ++p;
    }
    return node;
}

bool MappedData::selectSection(const char16_t* section) {
    if (!section) section = u"";
    // A matching path returns the cached result, missing or found, without walking again; only a
    // different path walks the tree.
    if (Text::equalsNoCase(currentPath_.cStr(), section)) return current_ != nullptr;
    currentPath_.clear();
    currentPath_.append(section);
    current_ = walk(section, false);
    return current_ != nullptr;
}

bool MappedData::openSection(const char16_t* section) {
    if (!section) section = u"";
    // Unlike selectSection, a cached miss is not reused: the walk runs again with create.
    if (current_ && Text::equalsNoCase(currentPath_.cStr(), section)) return true;
    currentPath_.clear();
    currentPath_.append(section);
    current_ = walk(section, true);
    return current_ != nullptr;
}

void MappedData::deleteSection(const char16_t* section) {
    if (!section) return;
    // The last level is the text after the last separator; trailing separators do not count.
    int32_t end = static_cast<int32_t>(Text::length(section));
    while (end > 0 && isSeparator(section[end - 1])) --end;
    int32_t start = end;
    while (start > 0 && !isSeparator(section[start - 1])) --start;
    // Worked: "a/b/c/" gives end 5 and start 4, so parent "a/b/" and child "c"; "c" alone has
    // parent "" (the root); "" or "//" has no level and nothing is deleted.
    if (end == start) return;
    std::u16string parent(section, static_cast<size_t>(start));
    // Selecting the parent moves the current selection there; walk skips the parent text's
    // trailing separator.
    if (!selectSection(parent.c_str())) return;
    int32_t index = -1;
    if (!current_->findChild(section + start, &index, end - start)) return;
    // The selection is the parent at this point, so current_ does not point at the removed element
    // afterwards.
    current_->removeChildAt(index);
    autoFlushNow();
}

bool MappedData::valueExists(const char16_t* section, const char16_t* name) {
    return rawValue(section, name) != nullptr;
}

const char16_t* MappedData::rawValue(const char16_t* section, const char16_t* name) {
    if (!selectSection(section)) return nullptr;
    return current_->getRaw(name ? name : u"", nullptr);
}

void MappedData::readNumber(const char16_t* section, const char16_t* name, Number& value) {
    if (!selectSection(section)) return;
    const char16_t* key = name ? name : u"";
    std::visit(
        [&]<class T>(T& number) {
            if constexpr (std::is_same_v<T, float>) {
                // A float is read through getDouble, with the number widened as the default and
                // the result narrowed back.
                number = static_cast<float>(current_->getDouble(key, number));
            } else {
                auto get = std::get<T (Node::*)(const char16_t*, T) const>(kNodeGetters);
                number = (current_->*get)(key, number);
            }
        },
        value);
}

const char16_t* MappedData::getString(const char16_t* section, const char16_t* name, const char16_t* defaultValue,
                                      bool* outExpandable, bool) {
    // The expand flag is ignored and outExpandable is always false here: the file keeps no
    // expandable kind.
    if (outExpandable) *outExpandable = false;
    if (!selectSection(section)) return defaultValue;
    current_->getText(&textBuffer_, name ? name : u"", defaultValue, false);
    // Points into textBuffer_, valid until the next getString or getBytes on this store.
    return textBuffer_.cStr();
}

ArrayU08* MappedData::getBytes(const char16_t* section, const char16_t* name, ArrayU08* bytes) {
    if (!selectSection(section)) return bytes;
    // With no caller array one is taken from the pool; null only if the pool gives none.
    if (!bytes) bytes = thread::take<ArrayU08>();
    if (!bytes) return nullptr;
    current_->getText(&textBuffer_, name ? name : u"", u"", false);
    // The stored text is read as hex and decoded into the array.
    return textBuffer_.hexToBytes(bytes, false);
}

void MappedData::deleteValue(const char16_t* section, const char16_t* name) {
    if (!selectSection(section)) return;
    removeValue(current_, name ? name : u"");
    autoFlushNow();
}

template <class SetFn>
bool MappedData::store(const char16_t* section, const char16_t* name, SetFn set) {
    if (!name) name = u"";
    // The name is checked before openSection, so a refused name creates no section elements.
    if (!isValidValueName(name) || !openSection(section)) return false;
    // Old records of the name go first, so the value is stored exactly once.
    removeValue(current_, name);
    set(current_, name);
    // The setters return nothing, so the result is that of autoFlushNow alone.
    return autoFlushNow();
}

bool MappedData::writeNumber(const char16_t* section, const char16_t* name, const Number& value) {
    return store(section, name, [&](Node* node, const char16_t* key) {
        std::visit(
            [&]<class T>(T number) {
                if constexpr (std::is_same_v<T, bool>) {
                    // A flag is stored as the number 0 or 1.
                    node->setUInt8(key, number ? 1 : 0);
                } else {
                    auto set = std::get<void (Node::*)(const char16_t*, T)>(kNodeSetters);
                    (node->*set)(key, number);
                }
            },
            value);
    });
}

bool MappedData::setString(const char16_t* section, const char16_t* name, const char16_t* text) {
    return store(section, name, [text](Node* n, const char16_t* k) { n->setText(k, text ? text : u""); });
}

bool MappedData::setExpandableString(const char16_t* section, const char16_t* name, const char16_t* text) {
    // The text is kept as a plain string and read back as not expandable.
    return setString(section, name, text);
}

bool MappedData::setBytes(const char16_t* section, const char16_t* name, const ArrayU08* bytes) {
    return store(section, name, [bytes](Node* n, const char16_t* k) { n->setBytes(k, bytes); });
}

} // namespace s::xml
