/*
 * Repaints the lever switch on each buttonStateChanged call and refuses keyboard focus.
 */
#include "editor/TovelAnimatedToggle.h"

TovelAnimatedToggle::TovelAnimatedToggle()
{
    setWantsKeyboardFocus (false);
}

TovelAnimatedToggle::~TovelAnimatedToggle() = default;

void TovelAnimatedToggle::buttonStateChanged()
{
    repaint();
}
