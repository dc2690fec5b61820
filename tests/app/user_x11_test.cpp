// The kinoptic program used as a user uses it, on an X server with a window manager: the
// window with its caption, closing and starting again, a second start. The program is driven
// only from outside, with the X clients of a desktop.
#include "tests/app/UserSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kn::test::Geometry;
using kn::test::UserSession;

constexpr const char* kCaption = "Quilvane Kinoptic v1.10";

class UserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const char* client : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xclip", "import"})
            if (!kn::test::onPath(client)) {
                missing_ = client;
                return;
            }
        session_ = new UserSession;
        if (!session_->startDesktop()) missing_ = "a working X server with openbox";
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override {
        if (!missing_.empty()) GTEST_SKIP() << missing_ << " is not available";
        session_->newUser();
    }

    UserSession& s() { return *session_; }

    // Starts the program and waits for its window; the window's id, empty on failure.
    std::string startAndFindWindow(pid_t* pid, const std::vector<std::string>& args = {}) {
        *pid = s().startProgram(args);
        if (*pid <= 0) return {};
        return s().findWindow(kCaption);
    }

    // Closes the window as a user does (the window manager's close key) and expects the
    // program to end with status 0.
    void closeAndExpectExit(pid_t pid, const std::string& window) {
        EXPECT_TRUE(s().key(window, "alt+F4"));
        EXPECT_EQ(s().waitExit(pid, 10000), std::optional<int>(0)) << s().lastStderr();
    }

    static UserSession* session_;
    static std::string missing_;
};

UserSession* UserTest::session_ = nullptr;
std::string UserTest::missing_;

TEST_F(UserTest, FirstStartShowsTheCaptionAndTheNextStartTheSamePlace) {
    pid_t first = -1;
    std::string window = startAndFindWindow(&first);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    EXPECT_EQ(s().windowName(window), kCaption);
    EXPECT_FALSE(s().screenshot("first_start").empty());

    // Put it somewhere else and give it another size, as a user would by dragging.
    ASSERT_TRUE(s().run({"xdotool", "windowsize", "--sync", window, "700", "560"}));
    ASSERT_TRUE(s().run({"xdotool", "windowmove", "--sync", window, "140", "110"}));
    std::optional<Geometry> left;
    // The window manager settles the move asynchronously: wait until it stands still.
    ASSERT_TRUE(kn::test::waitFor(
        [&] {
            auto now = s().geometry(window);
            bool still = now && left && *now == *left && now->width == 700 && now->height == 560;
            left = now;
            return still;
        },
        5000));
    closeAndExpectExit(first, window);

    pid_t second = -1;
    window = startAndFindWindow(&second);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    std::optional<Geometry> again;
    EXPECT_TRUE(kn::test::waitFor(
        [&] {
            again = s().geometry(window);
            return again && *again == *left;
        },
        5000))
        << "left at " << left->x << "," << left->y << " " << left->width << "x" << left->height
        << ", back at " << (again ? again->x : -1) << "," << (again ? again->y : -1) << " "
        << (again ? again->width : -1) << "x" << (again ? again->height : -1);
    EXPECT_FALSE(s().screenshot("restarted").empty());
    closeAndExpectExit(second, window);
}

TEST_F(UserTest, SecondStartRaisesTheFirstAndEndsWithStatusZero) {
    pid_t first = -1;
    std::string window = startAndFindWindow(&first);
    ASSERT_FALSE(window.empty()) << s().lastStderr();
    ASSERT_TRUE(s().run({"xdotool", "windowminimize", "--sync", window}));

    pid_t second = s().startProgram({});
    EXPECT_EQ(s().waitExit(second, 20000), std::optional<int>(0)) << s().lastStderr();
    EXPECT_TRUE(kn::test::waitFor([&] { return s().activeWindow() == window; }, 10000))
        << "the first window did not come to the front";
    EXPECT_EQ(s().waitExit(first, 0), std::nullopt) << "the first instance keeps running";
    EXPECT_FALSE(s().screenshot("second_start").empty());
    closeAndExpectExit(first, window);
}

} // namespace
