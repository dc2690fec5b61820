#pragma once
// A temporary folder that stands in for the user's configuration home while a test runs.
#include "platform/registry/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kntest {

class TempHome {
public:
    TempHome() {
        char tmpl[] = "/tmp/kn-system-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        plat::registry::closeStore();
    }
    ~TempHome() {
        plat::registry::closeStore();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::string path;
};

} // namespace kntest
