#pragma once
#include "core/base/IObject.h"
#include "core/io/IInputStream.h"

#include <string>

namespace s::file {

// A readable file.
class IFileInputStream : public base::IObject, public io::IInputStream {
public:
    // Opens an existing regular file (UTF-8 path); false for anything else, never blocking.
    virtual bool open(const std::string& path) = 0;
    virtual bool isOpen() const = 0;
    virtual int64_t size() = 0;
};

} // namespace s::file
