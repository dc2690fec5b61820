#pragma once
// Things dropped on the program's windows by other programs.
//
// Files: a window with the WS_EX_ACCEPTFILES extended style (dragAcceptFiles) receives
// WM_DROPFILES with a drop handle in its first parameter; it reads the names with
// dragQueryFile and ends with dragFinish, which frees the handle.
//
// Other data (web addresses): a window registers a drop target object, which is asked
// while something is dragged over the window and told when it is dropped there.
//
// Who decides: the deepest window under the pointer, or the nearest of its ancestors (up to
// its top-level window) that accepts files or has a registered target. A registered target
// takes precedence over the style on the same window. Target objects are called on the
// thread that delivers the drag (the display delivers it on the window's own thread).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/shell/GlobalMemory.h"
#include "platform/window/Window.h"

namespace plat::shell {

using window::Hwnd;

struct DropTag;
using Hdrop = DropTag*;

constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;
constexpr uint32_t DROPEFFECT_LINK = 4;

// The index that asks dragQueryFile for the number of names.
constexpr uint32_t DRAGQUERY_COUNT = 0xFFFFFFFF;

// Sets or clears WS_EX_ACCEPTFILES.
void dragAcceptFiles(Hwnd hwnd, bool accept);
// With DRAGQUERY_COUNT: the number of names. With a null buffer: the length of name `index`
// in UTF-16 units, without the terminating zero, whatever its length. Otherwise copies at
// most `capacity` - 1 units of the name and a zero, and returns the units copied. 0 for an
// unknown handle or index.
uint32_t dragQueryFile(Hdrop drop, uint32_t index, char16_t* buffer, uint32_t capacity);
// The drop point in the client coordinates of the window that got the drop. False for an
// unknown handle.
[[nodiscard]] bool dragQueryPoint(Hdrop drop, Point* clientPt);
// True when more files were dropped than a drop takes, and the handle holds only the first
// of them. False for an unknown handle.
bool dragQueryCut(Hdrop drop);
// Frees the handle.
void dragFinish(Hdrop drop);

// Posts WM_DROPFILES with a new drop handle holding `names` to `target`, as if they had been
// dropped at `clientPt`. False (and no handle left behind) when the window is gone.
[[nodiscard]] bool postDroppedFiles(Hwnd target, const std::vector<std::u16string>& names, Point clientPt);

// What is being dragged, offered in formats.
class DataObject {
  public:
    // A copy of `data`.
    explicit DataObject(const display::Display::DropData& data);
    // Shares `data` (not null), as a drag does for every move of the pointer.
    explicit DataObject(display::Display::SharedDropData data);

    // Files offer CF_HDROP; a web address offers the formats registered as
    // "UniformResourceLocatorW" (UTF-16), "UniformResourceLocator" (UTF-8) and CF_UNICODETEXT.
    bool hasFormat(uint32_t format) const;
    // A new block with the data in a text format, terminated by a zero; its size is exactly
    // the data's (globalSize), so a reader can bound its read. The caller frees it. Null for a
    // format not offered (and for CF_HDROP: the names are read with files()).
    Hglobal getData(uint32_t format) const;
    const std::vector<std::u16string>& files() const { return data_->files; }
    const std::u16string& url() const { return data_->url; }
    // More files were dragged than a drop takes: files() holds the first of them.
    bool cut() const { return data_->cut; }

  private:
    display::Display::SharedDropData data_;
};

class IDropTarget {
  public:
    virtual ~IDropTarget() = default;
    // The effect (DROPEFFECT_*) the data would get at the screen point; NONE refuses it.
    virtual uint32_t dragEnter(const DataObject& data, Point screenPt) = 0;
    virtual uint32_t dragOver(const DataObject& data, Point screenPt) = 0;
    virtual void dragLeave() = 0;
    // The effect the drop took; NONE when it was not taken.
    virtual uint32_t drop(const DataObject& data, Point screenPt) = 0;
};

// The target stays the caller's. False when the window is gone or already has a target.
[[nodiscard]] bool registerDragDrop(Hwnd hwnd, IDropTarget* target);
bool revokeDragDrop(Hwnd hwnd);

} // namespace plat::shell
