// Fuzz target: the XML parser on arbitrary bytes, the serializer on what it read, and the
// settings file store opening a file of those bytes and working on the document.
#include "core/col/_array/ArrayU08.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "settings/xml/MappedData.h"
#include "xml/Node.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per fuzzing process, written and removed by every run.
const std::string& settingsFile() {
    static const std::string path = "/tmp/kn_xml_fuzz_" + std::to_string(getpid()) + ".xml";
    return path;
}

void exerciseParser(const uint8_t* data, size_t size) {
    s::xml::Node* node = s::thread::take<s::xml::Node>();
    node->parseDocumentUtf8(data, static_cast<uint32_t>(size));
    s::str::strbuffer::StrBuffer* text = node->toText(nullptr, false);
    // The serialized document is read again the same way the program reads its own files.
    s::xml::Node* again = s::thread::take<s::xml::Node>();
    again->parseDocument(text->cStr());
    for (int32_t i = 0; i < again->childCount(); ++i) {
        s::xml::Node* child = again->childAt(i);
        child->getText(text, u"", u"", false);
        child->getInt32(u"Width", 0);
        child->getDouble(u"F", 0);
    }
    text->release();
    again->release();
    node->release();
}

void exerciseSettingsFile(const uint8_t* data, size_t size) {
    const std::string& path = settingsFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::u16string wide(path.begin(), path.end());
    s::xml::MappedData* store = s::xml::MappedData::open(wide.c_str());
    store->getString(u"Language", u"", u"English");
    store->getInt32(u"MainWindow\\View", u"Width", 650);
    store->getBool(u"View", u"FileName", true);
    s::col::_array::ArrayU08* bytes = store->getBytes(u"View", u"Data", nullptr);
    if (bytes) bytes->release();
    store->setInt32(u"MainWindow\\View", u"Width", 700);
    store->deleteSection(u"Language");
    store->release();
    std::remove(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exerciseParser(data, size);
    exerciseSettingsFile(data, size);
    return 0;
}
