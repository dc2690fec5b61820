/*
 * build takes a box the caller has already given a native window and fills it row by row. Each row
 * is a pooled Box appended to the root in call order. Every control comes from its pool, gets the
 * skinner where it shows text, and is stored in a public field so tests can reach it by name. The
 * text edit is added to the root between the rows, and the last row holds the picture and the
 * grip. build links the check box to the field and the disabled button, then runs the root's
 * layout twice.
 */
#pragma once
// A window of every basic control in its states, following one skinner: the gallery the
// screenshot and desktop tests look at. Its controls are kept by name for the tests.
#include <string>

#include "core/thread/Pool.h"
#include "gui/combobox/ComboBoxItem.h"
#include "gui/drawer/Skinner.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/CheckBox.h"
#include "gui/win/ComboBox.h"
#include "gui/win/Image.h"
#include "gui/win/Label.h"
#include "gui/win/ProgressBar.h"
#include "gui/win/RadioButton.h"
#include "gui/win/Slider.h"
#include "gui/win/Spacer.h"
#include "gui/win/TextEdit.h"
#include "gui/win/TextField.h"

namespace guitest {

struct Gallery {
    // The gallery's intended size: the text edit is set to kWidth - 16 = 444 pixels, the width
    // left inside the root's 8-pixel margins on both sides.
    static constexpr int32_t kWidth = 460;
    static constexpr int32_t kHeight = 420;

    // Every pointer stays null until build runs; afterwards they point at children inside the
    // root, and build never releases them.
    s::gui::win::Box* root = nullptr;
    s::gui::win::Button *button = nullptr, *disabledButton = nullptr, *latchedButton = nullptr,
                        *grip = nullptr;
    s::gui::win::CheckBox *check = nullptr, *checkedBox = nullptr, *disabledCheck = nullptr;
    s::gui::win::RadioButton *radioA = nullptr, *radioB = nullptr;
    s::gui::win::TextField *field = nullptr, *readOnlyField = nullptr;
    s::gui::win::TextEdit* edit = nullptr;
    s::gui::win::ComboBox* combo = nullptr;
    s::gui::win::Slider* slider = nullptr;
    s::gui::win::ProgressBar* progress = nullptr;

    // Builds the gallery in `root` (a box with a native window). The field and the second
    // button are enabled exactly while `check` is ticked.
    void build(s::gui::win::Box* into, s::gui::drawer::Skinner* skinner) {
        using namespace s::gui::win;
        using s::thread::take;
        root = into;
        root->setMargins(8);
        root->setVerticalGap(6);
        // Each call makes a new row: a pooled box laid out as a row with 8-pixel gaps and middle
        // alignment, added to the root at once, so rows stack in the order they are made.
        auto row = [&] {
            Box* r = take<Box>();
            r->setLayoutRow();
            r->setHorizontalGap(8);
            r->alignMiddle();
            root->add(r);
            return r;
        };
        // Sets the text and the skinner, then returns the same pointer with its own type, so one
        // expression can both store the control in a field and add it to a row.
        auto text = [&](auto* c, const char16_t* t) {
            c->setText(t);
            c->setSkinner(skinner);
            return c;
        };
        Box* r1 = row();
        r1->add(text(take<Label>(), u"Buttons:"));
        r1->add(button = text(take<Button>(), u"Normal"));
        disabledButton = text(take<Button>(), u"Disabled");
        disabledButton->setEnabled(false);
        r1->add(disabledButton);
        latchedButton = text(take<Button>(), u"Latched");
        latchedButton->setLatching(true, true);
        latchedButton->setLatched(true);
        r1->add(latchedButton);

        Box* r2 = row();
        r2->add(check = text(take<CheckBox>(), u"Enable the field"));
        checkedBox = text(take<CheckBox>(), u"Checked");
        checkedBox->setChecked(true);
        r2->add(checkedBox);
        disabledCheck = text(take<CheckBox>(), u"Disabled");
        disabledCheck->setEnabled(false);
        r2->add(disabledCheck);

        Box* r3 = row();
        r3->add(radioA = text(take<RadioButton>(), u"Tom & Jerry"));
        r3->add(radioB = text(take<RadioButton>(), u"Other"));
        radioB->setChecked(true);

        Box* r4 = row();
        r4->add(text(take<Label>(), u"Name:"));
        // The field starts disabled to match the check box, which build never ticks; the
        // linkEnabled calls below tie both the field and disabledButton to that box.
        field = text(take<TextField>(), u"linked to the box");
        field->setFixedWidth(150);
        field->setEnabled(false);
        r4->add(field);
        // The read-only field is left enabled and only made non-editable, unlike field, which is
        // disabled.
        readOnlyField = text(take<TextField>(), u"read-only");
        readOnlyField->setEditable(false);
        readOnlyField->setFixedWidth(100);
        r4->add(readOnlyField);
        check->linkEnabled(field);
        check->linkEnabled(disabledButton);

        Box* r5 = row();
        // The combo box takes the skinner directly because it has no text; each item is made with
        // the same string for both arguments, and the first item is selected.
        combo = take<ComboBox>();
        combo->setSkinner(skinner);
        for (const char16_t* t : {u"Automatic", u"Fixed", u"Custom"})
            combo->addItem(s::gui::combobox::ComboBoxItem::make(t, t));
        combo->setSelectedIndex(0);
        r5->add(combo);
        slider = take<Slider>();
        // The slider runs 0 to 10 and sits at 3; the progress bar runs 0 to 100 at 60, with a
        // 10-pixel spacer between them.
        slider->setRange(0, 10);
        slider->setPosition(3);
        r5->add(slider);
        auto* spacer = take<Spacer>();
        spacer->setFixedWidth(10);
        r5->add(spacer);
        progress = take<ProgressBar>();
        progress->setRange(0, 100);
        progress->setPosition(60);
        r5->add(progress);

        edit = take<TextEdit>();
        edit->setFixedWidth(kWidth - 16);
        edit->setFixedHeight(120);
        edit->setText(u"A text edit\nwith several lines\n", false);
        // Adds twelve lines, each ending in one letter: u'a' + i gives 'b' for i = 1 up to 'm' for
        // i = 12.
        for (int i = 1; i <= 12; ++i)
            edit->appendText((u"appended line " + std::u16string(1, char16_t(u'a' + i)) + u"\n").c_str(),
                             false);
        root->add(edit);
        Box* r6 = row();
        // A full-width row aligned right, so the picture and the grip sit at the root's right
        // edge.
        r6->setPercentWidth(100, false);
        r6->alignRight();
        auto* picture = take<Image>();
        // A 24 x 16 image with four bytes per pixel: the first byte grows with x (40 at x = 0, 224
        // at x = 23), the second with y (60 to 210), the third is fixed at 200 and the fourth at
        // 255.
        auto* pixels = s::thread::take<s::image::win::BufferedImage>();
        pixels->create(24, 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                uint8_t* p = pixels->rowPointer(y) + x * 4;
                p[0] = uint8_t(40 + x * 8), p[1] = uint8_t(60 + y * 10), p[2] = 200, p[3] = 255;
            }
        picture->setImage(pixels, true);
        r6->add(picture);
        // A 16 x 16 button whose text is Button::kResizerText, stored in grip like the other
        // controls.
        grip = take<Button>();
        grip->setText(Button::kResizerText);
        grip->setFixedWidth(16);
        grip->setFixedHeight(16);
        r6->add(grip);
        root->doLayout();
        root->doLayout();
    }
};

} // namespace guitest
