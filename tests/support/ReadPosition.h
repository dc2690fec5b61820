#pragma once
// How far the process has read a file, from the descriptors it holds open on it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kn::test {

// How far this process has read `path` through a descriptor it holds open; -1 when it has
// none open on it.
inline long long readPosition(const std::string& path) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        if (std::filesystem::read_symlink(fd.path(), error) != path || error) continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        std::string line;
        while (std::getline(info, line))
            if (line.rfind("pos:", 0) == 0) return std::atoll(line.c_str() + 4);
    }
    return -1;
}

} // namespace kn::test
