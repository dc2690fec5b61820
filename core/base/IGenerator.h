#pragma once

namespace s::base {

// Produces one item (a pool's get).
class IGenerator {
public:
    virtual ~IGenerator() = default;
    virtual void* generate() = 0;
};

} // namespace s::base
