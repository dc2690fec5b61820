#pragma once
// A test folder of its own for tests of path objects: the path objects a test makes through
// the fixture are given back, and the folder is removed, when the test ends.
#include "core/str/strbuffer/StrBuffer.h"
#include "system/file/win/PathWin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kntest {

// UTF-8 text as the library's UTF-16 text.
inline std::u16string u16(const std::string& s) {
    s::str::strbuffer::StrBuffer* b = s::thread::take<s::str::strbuffer::StrBuffer>();
    b->fromUtf8(s.c_str());
    std::u16string out(b->cStr());
    b->release();
    return out;
}

class PathFixture : public ::testing::Test {
protected:
    // `folderTemplate` names the test folder as mkdtemp() takes it ("/tmp/name-XXXXXX").
    explicit PathFixture(const char* folderTemplate) : folderTemplate_(folderTemplate) {}

    void SetUp() override {
        std::string tmpl = folderTemplate_;
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        for (s::file::win::PathWin* p : paths_) p->release();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A path object below the test folder (or absolute when `rel` starts with "/").
    s::file::win::PathWin* path(const std::string& rel) {
        s::file::win::PathWin* p =
            s::file::win::newPath(u16(rel.empty() ? dir_ : rel[0] == '/' ? rel : dir_ + "/" + rel).c_str());
        paths_.push_back(p);
        return p;
    }
    // Gives `p` back when the test ends.
    s::file::win::PathWin* keep(s::file::win::PathWin* p) {
        if (p) paths_.push_back(p);
        return p;
    }
    // Writes the file `rel` below the test folder, with the folders it needs.
    void put(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + rel).parent_path());
        std::ofstream(dir_ + "/" + rel, std::ios::binary) << text;
    }

    std::string dir_;

private:
    std::string folderTemplate_;
    std::vector<s::file::win::PathWin*> paths_;
};

} // namespace kntest
