#pragma once
// The settings store kept in an XML file: a root element "savedata", one nested element per
// section level, one attribute per named value, the element's text for the empty name. The
// whole document stays in memory; flush() replaces the file as a whole (a temporary file
// renamed over it), so the file on disk is always either the old or the new document.
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "settings/map/IMappedData.h"

namespace s::file::win {
class PathWin;
}

namespace s::xml {

class Node;

class MappedData : public map::IMappedData {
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

    uint8_t getUInt8(const char16_t* section, const char16_t* name, uint8_t defaultValue) override;
    uint16_t getUInt16(const char16_t* section, const char16_t* name, uint16_t defaultValue) override;
    uint32_t getUInt32(const char16_t* section, const char16_t* name, uint32_t defaultValue) override;
    uint64_t getUInt64(const char16_t* section, const char16_t* name, uint64_t defaultValue) override;
    int8_t getInt8(const char16_t* section, const char16_t* name, int8_t defaultValue) override;
    int16_t getInt16(const char16_t* section, const char16_t* name, int16_t defaultValue) override;
    int32_t getInt32(const char16_t* section, const char16_t* name, int32_t defaultValue) override;
    int64_t getInt64(const char16_t* section, const char16_t* name, int64_t defaultValue) override;
    float getFloat(const char16_t* section, const char16_t* name, float defaultValue) override;
    double getDouble(const char16_t* section, const char16_t* name, double defaultValue) override;
    bool getBool(const char16_t* section, const char16_t* name, bool defaultValue) override;
    const char16_t* getString(const char16_t* section, const char16_t* name, const char16_t* defaultValue,
                              bool* outExpandable = nullptr, bool expand = false) override;
    col::_array::ArrayU08* getBytes(const char16_t* section, const char16_t* name,
                                    col::_array::ArrayU08* bytes) override;
    void deleteValue(const char16_t* section, const char16_t* name) override;

    bool setUInt8(const char16_t* section, const char16_t* name, uint8_t value) override;
    bool setUInt16(const char16_t* section, const char16_t* name, uint16_t value) override;
    bool setUInt32(const char16_t* section, const char16_t* name, uint32_t value) override;
    bool setUInt64(const char16_t* section, const char16_t* name, uint64_t value) override;
    bool setInt8(const char16_t* section, const char16_t* name, int8_t value) override;
    bool setInt16(const char16_t* section, const char16_t* name, int16_t value) override;
    bool setInt32(const char16_t* section, const char16_t* name, int32_t value) override;
    bool setInt64(const char16_t* section, const char16_t* name, int64_t value) override;
    bool setFloat(const char16_t* section, const char16_t* name, float value) override;
    bool setDouble(const char16_t* section, const char16_t* name, double value) override;
    bool setBool(const char16_t* section, const char16_t* name, bool value) override;
    bool setString(const char16_t* section, const char16_t* name, const char16_t* text) override;
    bool setExpandableString(const char16_t* section, const char16_t* name, const char16_t* text) override;
    bool setBytes(const char16_t* section, const char16_t* name, const col::_array::ArrayU08* bytes) override;

    bool getAutoFlush() const override { return autoFlush_; }
    void setAutoFlush(bool on) override { autoFlush_ = on; }

    // The document (the root element), for callers that read it as a whole.
    const Node* document() const { return document_; }
    // The settings file's path object, or null.
    file::win::PathWin* file() const { return file_; }

private:
    Node* walk(const char16_t* section, bool create);
    // The raw stored text of a value, or null.
    const char16_t* rawValue(const char16_t* section, const char16_t* name);
    template <class SetFn>
    bool store(const char16_t* section, const char16_t* name, SetFn set);
    void adopt(Node* document);

    file::win::PathWin* file_ = nullptr;
    str::strbuffer::StrBuffer textBuffer_;
    str::strbuffer::StrBuffer currentPath_;
    Node* document_ = nullptr;
    Node* current_ = nullptr;
    bool autoFlush_ = false;
};

} // namespace s::xml
