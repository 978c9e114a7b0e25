// Free stand-ins for the fonts the screens name.
#pragma once

void installFontSubstitutes();
