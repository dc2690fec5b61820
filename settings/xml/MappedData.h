#pragma once
// The settings store kept in an XML file: a root element "savedata", one nested element per
// section level, one attribute per named value, the element's text for the empty name. The
// whole document stays in memory; flush() replaces the file as a whole (a temporary file
// renamed over it), so the file on disk is always either the old or the new document.
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "settings/map/TypedValues.h"

namespace s::file::win {
class PathWin;
}

namespace s::xml {

class Node;

class MappedData : public map::TypedValues {
    S_POOLED_OBJECT(MappedData, u"s_xml_MappedData")
public:
    MappedData() = default;
    ~MappedData() override;
    MappedData(const MappedData&) = delete;
    MappedData& operator=(const MappedData&) = delete;

    // No file, no document, auto-flush off.
    void reset() override;

    // A store from the pool on the settings file at `path`. An existing file is read; a
    // missing, unreadable, truncated or malformed one gives an empty "savedata" document
    // and stays as it is until the next flush. The file and its folder are created by the
    // first flush.
    static MappedData* open(const char16_t* path);
    // The program's settings file: `programFolder` followed by "savedata/SaveData.xml".
    static MappedData* openInFolder(const char16_t* programFolder);

    bool flush() override;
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

    // The document (the root element), for callers that read it as a whole.
    const Node* document() const { return document_; }
    // The settings file's path object, or null.
    file::win::PathWin* file() const { return file_; }

private:
    Node* walk(const char16_t* section, bool create);
    // The raw stored text of a value, or null.
    const char16_t* rawValue(const char16_t* section, const char16_t* name);
    // A number is read from its attribute's text; written as the element's text of its type.
    void readNumber(const char16_t* section, const char16_t* name, Number& value) override;
    bool writeNumber(const char16_t* section, const char16_t* name, const Number& value) override;
    template <class SetFn>
    bool store(const char16_t* section, const char16_t* name, SetFn set);
    void adopt(Node* document);

    file::win::PathWin* file_ = nullptr;
    str::strbuffer::StrBuffer textBuffer_;
    str::strbuffer::StrBuffer currentPath_;
    Node* document_ = nullptr;
    Node* current_ = nullptr;
};

} // namespace s::xml
