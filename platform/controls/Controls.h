#pragma once
// The built-in control classes: buttons, static texts, edits, drop-down lists, tab strips,
// progress bars and track bars, with the message numbers, style bits and notification codes
// of the platform the toolkit was written for. Controls notify their parent with WM_COMMAND
// (notification code in the high word of wParam, id in the low word, the control in lParam)
// or WM_NOTIFY, and ask it for colours (WM_CTLCOLOR*) and owner drawing (WM_DRAWITEM,
// WM_MEASUREITEM). They draw a flat look of system colours, one-pixel lines and the dialog
// font unless WM_SETFONT gives another.
#include <cstdint>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/window/Scroll.h"
#include "platform/window/Window.h"

namespace plat {

constexpr const char16_t* WC_BUTTON = u"Button";
constexpr const char16_t* WC_STATIC = u"Static";
constexpr const char16_t* WC_EDIT = u"Edit";
constexpr const char16_t* WC_COMBOBOX = u"ComboBox";
constexpr const char16_t* WC_TABCONTROL = u"SysTabControl32";
constexpr const char16_t* PROGRESS_CLASS = u"msctls_progress32";
constexpr const char16_t* TRACKBAR_CLASS = u"msctls_trackbar32";
constexpr const char16_t* WC_POPUPMENU = u"#32768";

// Dialog command ids (also the answers of the message box).
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDABORT = 3;
constexpr int32_t IDRETRY = 4;
constexpr int32_t IDIGNORE = 5;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

// ---- Buttons ------------------------------------------------------------------------
constexpr uint32_t BS_PUSHBUTTON = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t BS_CHECKBOX = 0x2;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_RADIOBUTTON = 0x4;
constexpr uint32_t BS_GROUPBOX = 0x7;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr uint32_t BS_OWNERDRAW = 0xB;
constexpr uint32_t BS_TYPEMASK = 0xF;
constexpr uint32_t BS_LEFTTEXT = 0x20;
constexpr uint32_t BS_LEFT = 0x100;
constexpr uint32_t BS_RIGHT = 0x200;
constexpr uint32_t BS_CENTER = 0x300;
constexpr uint32_t BS_MULTILINE = 0x2000;
constexpr uint32_t BS_NOTIFY = 0x4000;
constexpr uint32_t BS_FLAT = 0x8000;

constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;
constexpr uint32_t BM_GETSTATE = 0x00F2;
constexpr uint32_t BM_SETSTATE = 0x00F3;
constexpr uint32_t BM_SETSTYLE = 0x00F4;
constexpr uint32_t BM_CLICK = 0x00F5;

constexpr uint32_t BST_UNCHECKED = 0x0;
constexpr uint32_t BST_CHECKED = 0x1;
constexpr uint32_t BST_INDETERMINATE = 0x2;
constexpr uint32_t BST_PUSHED = 0x4;
constexpr uint32_t BST_FOCUS = 0x8;

constexpr uint32_t DLGC_HASSETSEL = 0x0008;
constexpr uint32_t DLGC_DEFPUSHBUTTON = 0x0010;
constexpr uint32_t DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr uint32_t DLGC_RADIOBUTTON = 0x0040;
constexpr uint32_t DLGC_STATIC = 0x0100;
constexpr uint32_t DLGC_BUTTON = 0x2000;

// Answers to WM_CTLCOLOR*: the parent may set the text colour on the context it gets in
// wParam and answers the background colour through ctlColorBrush, or CTLCOLOR_HOLLOW to
// leave the background as it is; 0 keeps the control's own colours.
constexpr LResult CTLCOLOR_HOLLOW = LResult(0x2000000);
constexpr LResult ctlColorBrush(ColorRef c) {
    return LResult(0x1000000 | (c & 0xFFFFFF));
}

constexpr uint32_t BN_CLICKED = 0;
constexpr uint32_t BN_DOUBLECLICKED = 5;

// ---- Static texts -------------------------------------------------------------------
constexpr uint32_t SS_LEFT = 0x0;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_SIMPLE = 0xB;
constexpr uint32_t SS_LEFTNOWORDWRAP = 0xC;
constexpr uint32_t SS_TYPEMASK = 0x1F;
constexpr uint32_t SS_NOPREFIX = 0x80;
constexpr uint32_t SS_NOTIFY = 0x100;
constexpr uint32_t SS_CENTERIMAGE = 0x200;
constexpr uint32_t SS_SUNKEN = 0x1000;
constexpr uint32_t SS_ENDELLIPSIS = 0x4000;

constexpr uint32_t STN_CLICKED = 0;
constexpr uint32_t STN_DBLCLK = 1;

// ---- Edits --------------------------------------------------------------------------
constexpr uint32_t ES_LEFT = 0x0;
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;
constexpr uint32_t ES_MULTILINE = 0x4;
constexpr uint32_t ES_PASSWORD = 0x20;
constexpr uint32_t ES_AUTOVSCROLL = 0x40;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;
constexpr uint32_t ES_NOHIDESEL = 0x100;
constexpr uint32_t ES_READONLY = 0x800;
constexpr uint32_t ES_WANTRETURN = 0x1000;
constexpr uint32_t ES_NUMBER = 0x2000;

constexpr uint32_t EM_GETSEL = 0x00B0;
constexpr uint32_t EM_SETSEL = 0x00B1;
constexpr uint32_t EM_GETRECT = 0x00B2;
constexpr uint32_t EM_SCROLL = 0x00B5;
constexpr uint32_t EM_LINESCROLL = 0x00B6;
constexpr uint32_t EM_SCROLLCARET = 0x00B7;
constexpr uint32_t EM_GETMODIFY = 0x00B8;
constexpr uint32_t EM_SETMODIFY = 0x00B9;
constexpr uint32_t EM_GETLINECOUNT = 0x00BA;
constexpr uint32_t EM_LINEINDEX = 0x00BB;
constexpr uint32_t EM_LINELENGTH = 0x00C1;
constexpr uint32_t EM_REPLACESEL = 0x00C2;
constexpr uint32_t EM_LIMITTEXT = 0x00C5;
constexpr uint32_t EM_LINEFROMCHAR = 0x00C9;
constexpr uint32_t EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr uint32_t EM_SETREADONLY = 0x00CF;

constexpr uint32_t EN_SETFOCUS = 0x0100;
constexpr uint32_t EN_KILLFOCUS = 0x0200;
constexpr uint32_t EN_CHANGE = 0x0300;
constexpr uint32_t EN_UPDATE = 0x0400;
constexpr uint32_t EN_MAXTEXT = 0x0501;
constexpr uint32_t EN_HSCROLL = 0x0601;
constexpr uint32_t EN_VSCROLL = 0x0602;

// ---- Drop-down lists ----------------------------------------------------------------
constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
constexpr uint32_t CBS_OWNERDRAWFIXED = 0x10;
constexpr uint32_t CBS_HASSTRINGS = 0x200;

constexpr uint32_t CB_ADDSTRING = 0x0143;
constexpr uint32_t CB_DELETESTRING = 0x0144;
constexpr uint32_t CB_GETCOUNT = 0x0146;
constexpr uint32_t CB_GETCURSEL = 0x0147;
constexpr uint32_t CB_GETLBTEXT = 0x0148;
constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
constexpr uint32_t CB_INSERTSTRING = 0x014A;
constexpr uint32_t CB_RESETCONTENT = 0x014B;
constexpr uint32_t CB_SETCURSEL = 0x014E;
constexpr uint32_t CB_SHOWDROPDOWN = 0x014F;
constexpr uint32_t CB_GETITEMDATA = 0x0150;
constexpr uint32_t CB_SETITEMDATA = 0x0151;
constexpr uint32_t CB_SETITEMHEIGHT = 0x0153;
constexpr uint32_t CB_GETITEMHEIGHT = 0x0154;
constexpr uint32_t CB_GETDROPPEDSTATE = 0x0157;
constexpr int32_t CB_ERR = -1;

constexpr uint32_t CBN_SELCHANGE = 1;
constexpr uint32_t CBN_DBLCLK = 2;
constexpr uint32_t CBN_SETFOCUS = 3;
constexpr uint32_t CBN_KILLFOCUS = 4;
constexpr uint32_t CBN_DROPDOWN = 7;
constexpr uint32_t CBN_CLOSEUP = 8;

// ---- Owner drawing ------------------------------------------------------------------
constexpr uint32_t ODT_MENU = 1;
constexpr uint32_t ODT_COMBOBOX = 3;
constexpr uint32_t ODT_BUTTON = 4;
constexpr uint32_t ODA_DRAWENTIRE = 0x1;
constexpr uint32_t ODA_SELECT = 0x2;
constexpr uint32_t ODA_FOCUS = 0x4;
constexpr uint32_t ODS_SELECTED = 0x1;
constexpr uint32_t ODS_GRAYED = 0x2;
constexpr uint32_t ODS_DISABLED = 0x4;
constexpr uint32_t ODS_CHECKED = 0x8;
constexpr uint32_t ODS_FOCUS = 0x10;
constexpr uint32_t ODS_COMBOBOXEDIT = 0x1000;

// ---- Tab strips ---------------------------------------------------------------------
constexpr uint32_t TCM_GETITEMCOUNT = 0x1304;
constexpr uint32_t TCM_DELETEITEM = 0x1308;
constexpr uint32_t TCM_DELETEALLITEMS = 0x1309;
constexpr uint32_t TCM_GETITEMRECT = 0x130A;
constexpr uint32_t TCM_GETCURSEL = 0x130B;
constexpr uint32_t TCM_SETCURSEL = 0x130C;
constexpr uint32_t TCM_ADJUSTRECT = 0x1328;
constexpr uint32_t TCM_GETITEM = 0x133C;
constexpr uint32_t TCM_SETITEM = 0x133D;
constexpr uint32_t TCM_INSERTITEM = 0x133E;
constexpr uint32_t TCIF_TEXT = 0x1;
constexpr uint32_t TCIF_IMAGE = 0x2;
constexpr uint32_t TCIF_PARAM = 0x8;
constexpr int32_t TCN_SELCHANGE = -551;
constexpr int32_t TCN_SELCHANGING = -552;

// ---- Progress bars ------------------------------------------------------------------
constexpr uint32_t PBM_SETRANGE = 0x0401;
constexpr uint32_t PBM_SETPOS = 0x0402;
constexpr uint32_t PBM_DELTAPOS = 0x0403;
constexpr uint32_t PBM_SETSTEP = 0x0404;
constexpr uint32_t PBM_STEPIT = 0x0405;
constexpr uint32_t PBM_SETRANGE32 = 0x0406;
constexpr uint32_t PBM_GETRANGE = 0x0407;
constexpr uint32_t PBM_GETPOS = 0x0408;
constexpr uint32_t PBM_SETBARCOLOR = 0x0409;
constexpr uint32_t PBM_SETBKCOLOR = 0x2001;
constexpr uint32_t PBS_VERTICAL = 0x04;

// ---- Track bars ---------------------------------------------------------------------
constexpr uint32_t TBM_GETPOS = 0x0400;
constexpr uint32_t TBM_GETRANGEMIN = 0x0401;
constexpr uint32_t TBM_GETRANGEMAX = 0x0402;
constexpr uint32_t TBM_SETPOS = 0x0405;
constexpr uint32_t TBM_SETRANGE = 0x0406;
constexpr uint32_t TBM_SETRANGEMIN = 0x0407;
constexpr uint32_t TBM_SETRANGEMAX = 0x0408;
constexpr uint32_t TBM_SETPAGESIZE = 0x0415;
constexpr uint32_t TBM_GETPAGESIZE = 0x0416;
constexpr uint32_t TBM_SETLINESIZE = 0x0417;
constexpr uint32_t TBM_GETLINESIZE = 0x0418;
constexpr uint32_t TBS_VERT = 0x2;
constexpr uint32_t TB_LINEUP = 0;
constexpr uint32_t TB_LINEDOWN = 1;
constexpr uint32_t TB_PAGEUP = 2;
constexpr uint32_t TB_PAGEDOWN = 3;
constexpr uint32_t TB_THUMBPOSITION = 4;
constexpr uint32_t TB_THUMBTRACK = 5;
constexpr uint32_t TB_TOP = 6;
constexpr uint32_t TB_BOTTOM = 7;
constexpr uint32_t TB_ENDTRACK = 8;

} // namespace plat

namespace plat::controls {

using window::Hwnd;

// The parameter of WM_DRAWITEM.
struct DrawItemStruct {
    uint32_t ctlType = 0;
    uint32_t ctlId = 0;
    uint32_t itemId = 0;
    uint32_t itemAction = 0;
    uint32_t itemState = 0;
    Hwnd hwndItem = nullptr;
    gdi::Hdc hdc = nullptr;
    Rect rcItem;
    uintptr_t itemData = 0;
};

// The parameter of WM_MEASUREITEM.
struct MeasureItemStruct {
    uint32_t ctlType = 0;
    uint32_t ctlId = 0;
    uint32_t itemId = 0;
    uint32_t itemWidth = 0;
    uint32_t itemHeight = 0;
    uintptr_t itemData = 0;
};

// The header of every WM_NOTIFY parameter.
struct NmHdr {
    Hwnd hwndFrom = nullptr;
    uintptr_t idFrom = 0;
    int32_t code = 0;
};

// An item of a tab strip (TCM_INSERTITEM, TCM_SETITEM, TCM_GETITEM).
struct TcItem {
    uint32_t mask = 0;
    char16_t* text = nullptr;
    int32_t textMax = 0; // capacity of `text` for TCM_GETITEM
    int32_t image = -1;
    LParam param = 0;
};

// The range PBM_GETRANGE fills in.
struct PbRange {
    int32_t low = 0;
    int32_t high = 0;
};

// Registers the control classes (and the pop-up menu class); later calls do nothing.
// True when the classes are registered.
bool initCommonControls();

// Moves the focus to the next (or previous) control with WS_TABSTOP among the visible,
// enabled descendants of `dialog`, wrapping around. Returns the control that got it.
Hwnd moveFocus(Hwnd dialog, bool backwards);
// The keyboard handling of dialogs for a message about to be dispatched: Tab and
// Shift+Tab move the focus, Return presses the default push button (or sends IDOK),
// Escape sends IDCANCEL to the dialog. True when the message was used up.
bool isDialogMessage(Hwnd dialog, const window::Msg* msg);

} // namespace plat::controls
