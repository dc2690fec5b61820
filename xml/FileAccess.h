#pragma once
// Whole-file reading and replacing for the XML layer's documents.
#include <cstdint>

namespace s::col::_array {
class ArrayU08;
}

namespace s::xml {

class FileAccess {
public:
    // Files larger than this are not read: our documents are a few hundred kilobytes at most.
    static constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

    // Appends the file's bytes to `bytes`. False when the file cannot be opened or read, is
    // not a regular file or is too large; `bytes` then keeps its old count.
    static bool readAll(const char16_t* path, col::_array::ArrayU08* bytes);

    // Replaces the file with `bytes` as a whole: the bytes go to a temporary file in the same
    // folder, which is flushed to the disk and renamed over the target. Missing parent
    // folders are created. On failure the target is untouched and the temporary file removed.
    static bool replaceAll(const char16_t* path, const col::_array::ArrayU08* bytes);

    // The UTF-8 form of a path (empty for null).
    static bool toNative(const char16_t* path, char* out, int32_t capacity);

    // Creates the folder and every missing ancestor.
    static bool createFolders(const char* path);
};

} // namespace s::xml
