/*
 * Declares only pure virtual members, so every answer about the disk, related path, stream or
 * whole-file transfer comes from an implementing class. The forward declarations let callers
 * include it without the array, buffer and stream headers.
 */
#pragma once
// A file or folder path: questions about the object on disk, related paths, file operations
// and streams. Paths compare and hash as their full-path text.
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::col::_array {
class ArrayU08;
}
namespace s::str::strbuffer {
class StrBuffer;
}

namespace s::file {

class IFileInputStream;
class IFileOutputStream;

class IPath : public base::IObject, public virtual thread::IPoolable {
public:
    virtual bool setPath(const char16_t* text) = 0;
    virtual bool isValid() const = 0;
    virtual bool exists() = 0;
    virtual bool isDirectory() = 0;
    virtual bool isFile() = 0;
    virtual int64_t size(bool ofDirectory = false, bool recursive = false, uint32_t* outFiles = nullptr,
                         uint32_t* outFolders = nullptr, bool countFiles = true) = 0;
    virtual const char16_t* getFullPath() const = 0;
    virtual const char16_t* getNameWithExtension() = 0;
    virtual const char16_t* getTitle() const = 0;
    virtual const char16_t* getExtensionText() const = 0;
    virtual const char16_t* getFolder() = 0;
    virtual IPath* getFolderPath() = 0;
    virtual IPath* parent() = 0;
    virtual bool createDirectory(bool notify = false) = 0;
    virtual bool createParent() = 0;
    virtual IFileInputStream* openInput() = 0;
    // With append false the stream's file is created or emptied, as IFileOutputStream::open
    // describes.
    virtual IFileOutputStream* openOutput(bool append = false) = 0;
    virtual col::_array::ArrayU08* readAll(col::_array::ArrayU08* bytes = nullptr) = 0;
    virtual bool writeAll(const col::_array::ArrayU08* bytes, bool append = false) = 0;
};

} // namespace s::file
