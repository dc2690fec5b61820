#include "platform/gdi/Gdi.h"

namespace plat::gdi {

ColorRef getSysColor(int32_t index) {
    // A light, classic scheme: button faces of 240, white windows, black text.
    switch (index) {
    case COLOR_SCROLLBAR:
        return rgb(200, 200, 200);
    case COLOR_BACKGROUND:
        return rgb(0, 0, 0);
    case COLOR_ACTIVECAPTION:
        return rgb(153, 180, 209);
    case COLOR_INACTIVECAPTION:
        return rgb(191, 205, 219);
    case COLOR_MENU:
        return rgb(240, 240, 240);
    case COLOR_WINDOW:
        return rgb(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return rgb(100, 100, 100);
    case COLOR_MENUTEXT:
        return rgb(0, 0, 0);
    case COLOR_WINDOWTEXT:
        return rgb(0, 0, 0);
    case COLOR_CAPTIONTEXT:
        return rgb(0, 0, 0);
    case COLOR_ACTIVEBORDER:
        return rgb(180, 180, 180);
    case COLOR_INACTIVEBORDER:
        return rgb(244, 247, 252);
    case COLOR_APPWORKSPACE:
        return rgb(171, 171, 171);
    case COLOR_HIGHLIGHT:
        return rgb(51, 153, 255);
    case COLOR_HIGHLIGHTTEXT:
        return rgb(255, 255, 255);
    case COLOR_BTNFACE:
        return rgb(240, 240, 240);
    case COLOR_BTNSHADOW:
        return rgb(160, 160, 160);
    case COLOR_GRAYTEXT:
        return rgb(109, 109, 109);
    case COLOR_BTNTEXT:
        return rgb(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT:
        return rgb(67, 78, 84);
    case COLOR_BTNHIGHLIGHT:
        return rgb(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return rgb(105, 105, 105);
    case COLOR_3DLIGHT:
        return rgb(227, 227, 227);
    case COLOR_INFOTEXT:
        return rgb(0, 0, 0);
    case COLOR_INFOBK:
        return rgb(255, 255, 225);
    case COLOR_HOTLIGHT:
        return rgb(0, 102, 204);
    case COLOR_GRADIENTACTIVECAPTION:
        return rgb(185, 209, 234);
    case COLOR_GRADIENTINACTIVECAPTION:
        return rgb(215, 228, 242);
    case COLOR_MENUHILIGHT:
        return rgb(51, 153, 255);
    case COLOR_MENUBAR:
        return rgb(240, 240, 240);
    default:
        return 0;
    }
}

} // namespace plat::gdi
