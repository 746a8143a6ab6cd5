// A tree picker as the base-data pickers are: a kind of button text box.
#pragma once

#include "controls/uclButtonTextBox.h"

class TestTreePicker : public temvora::uclButtonTextBox {
    Q_OBJECT
public:
    using temvora::uclButtonTextBox::uclButtonTextBox;
};
