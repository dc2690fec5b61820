#pragma once
#include "core/base/IObject.h"
#include "core/io/IOutputStream.h"

#include <string>

namespace s::file {

// A writable file with a write buffer.
class IFileOutputStream : public base::IObject, public io::IOutputStream {
public:
    // Opens a regular file (UTF-8 path) for reading and writing: `append` keeps what is there
    // and starts at its end, otherwise the file is created or emptied.
    virtual bool open(const std::string& path, bool append) = 0;
    virtual bool isOpen() const = 0;
    // Ends the file at the current position (after writing the buffer).
    virtual bool truncate() = 0;
};

} // namespace s::file
