// Access keys of the install dialog, over the template table (which the .rc
// follows): every button, check box and field label has one, distinct within
// its language, and a label's key lands on its own field.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>
#include "windowlayer/dialog_templates.h"

namespace {

// The letter after the one "&" of a text, lower case; 0 when it has none.
// A text with two access keys gives '?', which no test accepts.
char access_key(const char* text)
{
    char key = 0;
    for (const char* at = std::strchr(text, '&'); at != nullptr; at = std::strchr(at + 2, '&')) {
        if (at[1] == '&') {
            continue;   // "&&" shows one "&"
        }
        key = key == 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(at[1]))) : '?';
        if (at[1] == '\0') {
            break;
        }
    }
    return key;
}

bool is_field(const DialogControl& control)
{
    return control.kind == ControlKind::EDIT || control.kind == ControlKind::READ_ONLY_EDIT;
}

bool is_label(const DialogControl& control)
{
    return control.kind == ControlKind::LABEL || control.kind == ControlKind::RIGHT_LABEL;
}

bool takes_input(const DialogControl& control)
{
    return control.kind == ControlKind::DEFAULT_BUTTON || control.kind == ControlKind::BUTTON ||
           control.kind == ControlKind::CHECKBOX;
}

TEST(AccessKeys, EveryButtonCheckBoxAndFieldLabelHasOneDistinctInItsLanguage)
{
    for (int language = 0; language < LANGUAGE_COUNT; ++language) {
        SCOPED_TRACE(language);
        std::string keys;
        for (int i = 0; i < DIALOG_CONTROL_COUNT; ++i) {
            const DialogControl& control = dialog_controls[i];
            bool names_field = is_label(control) && i + 1 < DIALOG_CONTROL_COUNT && is_field(dialog_controls[i + 1]);
            char key = access_key(control_text(control, language));
            SCOPED_TRACE(control_text(control, language));
            if (takes_input(control) || names_field) {
                ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(key))) << "no single access key";
                EXPECT_EQ(keys.find(key), std::string::npos) << "key " << key << " used twice";
                keys += key;
            } else {
                // A key on a label that names no field would move the focus
                // to whatever control follows it.
                EXPECT_EQ(key, 0);
            }
        }
    }
}

TEST(AccessKeys, EveryFieldFollowsItsOwnLabel)
{
    for (int i = 0; i < DIALOG_CONTROL_COUNT; ++i) {
        if (is_field(dialog_controls[i])) {
            SCOPED_TRACE(dialog_controls[i].id);
            ASSERT_GT(i, 0);
            EXPECT_TRUE(is_label(dialog_controls[i - 1]));
        }
    }
}

// Labels are no tab stops, so moving them leaves the order of the fields.
TEST(AccessKeys, TabOrderStaysThatOfTheFields)
{
    std::vector<int> tab_stops;
    for (const DialogControl& control : dialog_controls) {
        if (takes_input(control) || is_field(control)) {
            tab_stops.push_back(control.id);
        }
    }
    const std::vector<int> expected = {1, 2, 300, 302, 307, 304, 303, 305, 311, 310, 312, 318, 319};
    EXPECT_EQ(tab_stops, expected);
}

}  // namespace
