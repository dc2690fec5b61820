#pragma once
// Pop-up menus: menus of text items, separators, sub-menus, check and radio marks and
// greyed items, shown by trackPopupMenu in a pop-up window of class "#32768" with a modal
// loop of its own. The loop keeps serving the calling thread's timers, painting and mouse
// moves over other windows; it ends on a choice, Escape, a click outside, WM_CLOSE to the
// pop-up window, WM_CANCELMODE, or endMenu.
#include <cstdint>
#include <string>

#include "platform/controls/Controls.h"

namespace plat {

constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_BYCOMMAND = 0x0000;
constexpr uint32_t MF_ENABLED = 0x0000;
constexpr uint32_t MF_UNCHECKED = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_DISABLED = 0x0002;
constexpr uint32_t MF_CHECKED = 0x0008;
constexpr uint32_t MF_POPUP = 0x0010;
constexpr uint32_t MF_HILITE = 0x0080;
constexpr uint32_t MF_OWNERDRAW = 0x0100;
constexpr uint32_t MFT_RADIOCHECK = 0x0200;
constexpr uint32_t MF_BYPOSITION = 0x0400;
constexpr uint32_t MF_SEPARATOR = 0x0800;

constexpr uint32_t TPM_LEFTBUTTON = 0x0000;
constexpr uint32_t TPM_RIGHTBUTTON = 0x0002;
constexpr uint32_t TPM_LEFTALIGN = 0x0000;
constexpr uint32_t TPM_CENTERALIGN = 0x0004;
constexpr uint32_t TPM_RIGHTALIGN = 0x0008;
constexpr uint32_t TPM_TOPALIGN = 0x0000;
constexpr uint32_t TPM_VCENTERALIGN = 0x0010;
constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
constexpr uint32_t TPM_NONOTIFY = 0x0080;
constexpr uint32_t TPM_RETURNCMD = 0x0100;
constexpr uint32_t TPM_NOANIMATION = 0x4000;

constexpr uint32_t MIM_MAXHEIGHT = 0x01;
constexpr uint32_t MIM_BACKGROUND = 0x02;
constexpr uint32_t MIM_HELPID = 0x04;
constexpr uint32_t MIM_MENUDATA = 0x08;
constexpr uint32_t MIM_STYLE = 0x10;

} // namespace plat

namespace plat::controls {

struct MenuTag;
using Hmenu = MenuTag*;

// Menu data of setMenuInfo / getMenuInfo; `mask` names the fields (MIM_*).
struct MenuInfo {
    uint32_t mask = 0;
    uint32_t style = 0;
    uint32_t maxHeight = 0;
    ColorRef background = 0;
    uint32_t helpId = 0;
    uintptr_t menuData = 0;
};

[[nodiscard]] Hmenu createPopupMenu();
[[nodiscard]] Hmenu createMenu();
// Destroys the menu and its sub-menus.
bool destroyMenu(Hmenu menu);
bool isMenu(Hmenu menu);

// `item` is the command id, or the sub-menu (cast to uintptr_t) with MF_POPUP. The text
// may hold "&" before a mnemonic and "\t" before an accelerator text.
bool appendMenu(Hmenu menu, uint32_t flags, uintptr_t item, const char16_t* text);
// Inserts before the item at `position` (MF_BYPOSITION) or with that command; a position
// past the end appends.
bool insertMenu(Hmenu menu, uint32_t position, uint32_t flags, uintptr_t item, const char16_t* text);
// Replaces the item: its flags become `flags` (so a check mark not asked for is cleared).
bool modifyMenu(Hmenu menu, uint32_t position, uint32_t flags, uintptr_t item, const char16_t* text);
// Removes the item; deleteMenu also destroys its sub-menu, removeMenu leaves it.
bool deleteMenu(Hmenu menu, uint32_t position, uint32_t flags);
bool removeMenu(Hmenu menu, uint32_t position, uint32_t flags);
// These return the previous state (MF_CHECKED, or MF_GRAYED | MF_DISABLED), -1 when the
// item does not exist. By command they look into sub-menus too.
int32_t checkMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
int32_t enableMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
// Checks `check` with a radio mark and clears the others from `first` to `last`.
bool checkMenuRadioItem(Hmenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags);
// The state flags of the item (with the item count of a sub-menu in the high byte); -1.
int32_t getMenuState(Hmenu menu, uint32_t item, uint32_t flags);
int32_t getMenuItemCount(Hmenu menu); // -1 for a stale handle
// The command of the item at a position; -1 for a sub-menu, a separator or no item.
int32_t getMenuItemId(Hmenu menu, int32_t position);
Hmenu getSubMenu(Hmenu menu, int32_t position);
std::u16string getMenuString(Hmenu menu, uint32_t item, uint32_t flags);
bool setMenuInfo(Hmenu menu, const MenuInfo& info);
bool getMenuInfo(Hmenu menu, MenuInfo* info);

// Shows the menu at the screen point (aligned by the TPM_* flags, kept on the screen) and
// runs its loop. WM_INITMENUPOPUP goes to the owner before each menu shows. Left at the top
// level, and Right where no sub-menu opens, are sent to the owner as WM_KEYDOWN (a menu bar
// moves to its neighbouring menu; the menu stays open unless the owner closes it). With
// TPM_RETURNCMD the chosen command is returned (0: none); otherwise WM_COMMAND is posted
// to the owner and the answer is whether something was chosen. `exclude` (screen) is the
// area the menu should not cover, or null.
int32_t trackPopupMenu(Hmenu menu, uint32_t flags, int32_t x, int32_t y, window::Hwnd owner,
                       const Rect* exclude = nullptr);
// Closes the menu the calling thread is tracking, as if cancelled.
bool endMenu();

} // namespace plat::controls
