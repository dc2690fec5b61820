#pragma once

namespace s::io {

class IInputStream;

// Something whose contents can be read as a byte stream.
class IInputStreamable {
public:
    virtual ~IInputStreamable() = default;
    // A pooled stream the caller releases.
    virtual IInputStream* openInputStream() = 0;
};

} // namespace s::io
