#pragma once
// The XML element node: a pooled element with its attributes and child elements,
// a parser for the restricted syntax our own files use, and the serializer that
// writes that same syntax back.
//
// Work in progress: the implementation lands in xml/Node.cpp.
#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"

#include <cstdint>

namespace s::xml {

class Node;

} // namespace s::xml
