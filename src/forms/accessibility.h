// What a screen reader finds on the screens: label buttons and named pictures as buttons with a
// press action, their captions or names as their names.
#pragma once

// Call once, after the application object exists and before any screen is built.
void installAccessibleControls();
