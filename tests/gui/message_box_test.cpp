// The toolkit's message boxes over scripted platform boxes.
#include <gtest/gtest.h>

#include <vector>

#include "gui/win/MessageBoxW.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/HeadlessDisplay.h"

using namespace s::gui::win;

namespace {

class MessageBoxes : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::display::useHeadless();
        // The script stands in for the platform box: it records each box shown and answers with
        // answer_, which starts as IDOK.
        plat::controls::setMessageBoxScript([this](const plat::controls::MessageBoxShown& s) {
            shown_.push_back(s);
            return answer_;
        });
    }
    // Removing the script in TearDown gives the next test the headless default again.
    void TearDown() override { plat::controls::setMessageBoxScript(nullptr); }
    int32_t answer_ = plat::IDOK;
    std::vector<plat::controls::MessageBoxShown> shown_;
};

TEST_F(MessageBoxes, NotesShowTheirIconWithOneButton) {
    struct Case {
        // Captureless lambdas convert to plain function pointers, so one table holds all three
        // note kinds.
        void (*show)(MessageBoxW*, const char16_t*);
        uint32_t icon;
    };
    const Case cases[] = {
        {[](MessageBoxW* b, const char16_t* t) { b->showInformation(t); }, plat::MB_ICONINFORMATION},
        {[](MessageBoxW* b, const char16_t* t) { b->showWarning(t); }, plat::MB_ICONWARNING},
        {[](MessageBoxW* b, const char16_t* t) { b->showError(t); }, plat::MB_ICONERROR},
    };
    MessageBoxW* box = s::thread::take<MessageBoxW>();
    ASSERT_NE(box, nullptr);
    for (const auto& c : cases) {
        // Cleared per case, so shown_[0] is the box of this case alone.
        shown_.clear();
        c.show(box, u"Window Creation Failed!");
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].type, plat::MB_OK | c.icon);
        EXPECT_EQ(shown_[0].text, u"Window Creation Failed!");
        EXPECT_EQ(shown_[0].caption, u"gui_tests") << "the program's name";
    }
    box->release();
}

TEST_F(MessageBoxes, QuestionsTellTheAnswersApart) {
    struct Case {
        int32_t answer;
        bool yesNo;
        bool yesNoCancel;
        bool yes;
    };
    // IDYES is yes to both questions. IDNO answers askYesNoCancel with true and leaves yes false.
    // IDCANCEL makes both calls return false.
    const Case cases[] = {
        {plat::IDYES, true, true, true},
        {plat::IDNO, false, true, false},
        {plat::IDCANCEL, false, false, false},
    };
    MessageBoxW* box = s::thread::take<MessageBoxW>();
    for (const auto& c : cases) {
        answer_ = c.answer;
        EXPECT_EQ(box->askYesNo(u"Go on?"), c.yesNo) << c.answer;
        // yes starts opposite to the expected value, so the check proves that askYesNoCancel wrote
        // it.
        bool yes = !c.yes;
        EXPECT_EQ(box->askYesNoCancel(u"Save?", yes), c.yesNoCancel) << c.answer;
        EXPECT_EQ(yes, c.yes) << c.answer;
        answer_ = c.answer;
        EXPECT_EQ(questionBox(u"Really?"), c.yesNo) << c.answer;
    }
    // Each case shows three boxes in turn, so the last one is from questionBox and shown_[1] is
    // the first askYesNoCancel.
    EXPECT_EQ(shown_.back().type, plat::MB_YESNO | plat::MB_ICONQUESTION);
    EXPECT_EQ(shown_[1].type, plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    box->release();
}

TEST_F(MessageBoxes, ClosingAQuestionIsNotYes) {
    // Without a script the headless box answers as if the user had closed it.
    plat::controls::setMessageBoxScript(nullptr);
    EXPECT_FALSE(questionBox(u"Closed?"));
    bool yes = true;
    MessageBoxW* box = s::thread::take<MessageBoxW>();
    EXPECT_FALSE(box->askYesNoCancel(u"Closed?", yes));
    EXPECT_FALSE(yes);
    box->release();
}

TEST_F(MessageBoxes, FreeFunctionsShowAndGiveTheBoxBack) {
    informationBox(u"Info");
    errorBox(u"Error");
    ASSERT_EQ(shown_.size(), 2u);
    // MB_ICONMASK keeps only the icon bits, so the button bits do not take part in the comparison.
    EXPECT_EQ(shown_[0].type & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
    EXPECT_EQ(shown_[1].type & plat::MB_ICONMASK, plat::MB_ICONERROR);
    MessageBoxW* box = s::thread::take<MessageBoxW>();
    box->setKind2();
    EXPECT_EQ(box->kind(), 2);
    EXPECT_EQ(std::u16string(box->getClassName()), u"s_gui_win_MessageBox");
    box->release();
    MessageBoxW* again = s::thread::take<MessageBoxW>();
    // The second take may hand back the box just released, and kind 2 must not carry over.
    EXPECT_EQ(again->kind(), 0) << "a box comes back from the pool reset";
    again->release();
}

} // namespace
