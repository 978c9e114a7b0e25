// High contrast on Windows: the High Contrast setting of the Ease of Access settings.
#include "platform/high_contrast.h"
#include "platform/windows_api.h"

bool desktopAsksHighContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = static_cast<UINT>(sizeof contrast);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, contrast.cbSize, &contrast, 0) != 0 &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}
