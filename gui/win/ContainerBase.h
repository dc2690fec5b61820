#pragma once
// What the special containers (status bar, group box, tab box, scroll box) share over the
// component state: an ordered list of children whose native windows are made on the thread of
// this container's window, the pile layout with alignments 0 writing the content sizes, and a
// paint buffer that transparent children copy their background from.
#include <algorithm>
#include <cstdint>

#include "core/col/_array/ArrayP.h"
#include "core/thread/Pool.h"
#include "gui/IContainer.h"
#include "gui/ILayoutManager.h"
#include "gui/drawer/Skinner.h"
#include "gui/layout/Layouts.h"
#include "gui/layout/Pile.h"
#include "gui/win/ComponentBase.h"

namespace s::gui::win {

template <class Interface = IContainer> class ContainerBase : public ComponentBase<Interface> {
  public:
    ContainerBase() : children_(thread::take<col::_array::ArrayP>()) {}
    ~ContainerBase() override {
        // The subclass's reset has given the children back; only the list is left.
        if (paintBuffer_) paintBuffer_->release();
        delete children_;
    }

    void add(IComponent* child) override {
        if (!child) return;
        children_->add(child);
        if (plat::window::Hwnd h = this->handle())
            plat::window::sendMessage(h, TKM_ATTACH_CHILD, 0, reinterpret_cast<plat::LParam>(child));
    }
    void remove(IComponent* child, bool recursive) override {
        for (int32_t i = 0; i < getChildCount(); ++i) {
            if (getChild(i) != child) continue;
            children_->removeRange(uint32_t(i), 1);
            if (recursive && child->isContainer()) child->removeAll(recursive);
            (void)child->setParent(nullptr);
            child->release();
            break;
        }
        doLayout();
    }
    void removeAll(bool recursive) override {
        for (int32_t i = getChildCount() - 1; i >= 0; --i) {
            IComponent* child = getChild(i);
            children_->set(uint32_t(i), nullptr);
            if (recursive && child->isContainer()) child->removeAll(recursive);
            (void)child->setParent(nullptr);
            child->release();
        }
        children_->clear();
    }
    bool isContainer() const override { return true; }
    void relayout() override { doLayout(); }
    int32_t getChildCount() const override { return int32_t(children_->count()); }
    IComponent* getChild(int32_t i) const override {
        return static_cast<IComponent*>(children_->get(uint32_t(i)));
    }
    col::_array::ArrayP* getChildren() const override { return children_; }

    [[nodiscard]] bool setParent(IComponent* parent) override {
        if (!parent) {
            this->detachNative();
            return true;
        }
        this->parent_ = parent;
        this->window_ = parent->getWindow();
        if (!createOwnNative(parent)) return false;
        uint32_t ex = uint32_t(plat::window::getWindowLong(this->handle(), plat::GWL_EXSTYLE));
        plat::window::setWindowLong(this->handle(), plat::GWL_EXSTYLE,
                                    intptr_t(ex | plat::WS_EX_CONTROLPARENT));
        creating_ = true;
        attachChildren();
        creating_ = false;
        afterAttach();
        doLayout();
        if (this->parent_) this->parent_->relayout();
        if (this->visible_) {
            this->visible_ = false; // shown below, with the native window
            this->setVisible(true, true);
        }
        return true;
    }

    image::win::BufferedImage* getBackgroundImage(int32_t* offsetX, int32_t* offsetY) override {
        if (paintBuffer_) {
            if (offsetX) *offsetX = 0;
            if (offsetY) *offsetY = 0;
            return paintBuffer_;
        }
        if (!this->parent_) return nullptr;
        int32_t ox = 0, oy = 0;
        image::win::BufferedImage* img = this->parent_->getBackgroundImage(&ox, &oy);
        if (offsetX) *offsetX = ox + this->originX_ + this->x_;
        if (offsetY) *offsetY = oy + this->originY_ + this->y_;
        return img;
    }
    void beginDefer() override {
        this->deferred_ = true;
        for (int32_t i = 0; i < getChildCount(); ++i)
            getChild(i)->beginDefer();
    }
    void endDefer() override {
        ComponentBase<Interface>::endDefer();
        for (int32_t i = 0; i < getChildCount(); ++i)
            getChild(i)->endDefer();
    }
    void setSizeClamped(int32_t w, int32_t h) override {
        ComponentBase<Interface>::setSizeClamped(w, h);
        doLayout();
    }

    // The size fields start from nothing; while attached, the pile places the children.
    void doLayout() override {
        layout::ContentSizes sizes;
        if (this->handle() && !creating_ && getChildCount() > 0) {
            if (manager_)
                manager_->layoutContainer(this);
            else
                layout::Layouts::pile(this, 0, 0, &sizes);
        }
        this->setContentSizes(sizes.minWidth, sizes.minHeight, sizes.prefWidth, sizes.prefHeight);
    }
    ILayoutManager* getLayoutManager() override { return manager_ ? manager_ : layout::Pile::shared(); }
    void setLayoutManager(ILayoutManager* manager) override {
        if (manager_ && manager_ != manager) manager_->release();
        manager_ = manager;
    }

    image::win::BufferedImage* paintBuffer() const { return paintBuffer_; }

    // The skin a skinner made current, when `source` is a skinner telling its listeners so;
    // containers registered with a window's skinner follow its skin this way.
    static drawer::ISkin* changedSkin(base::IObject* source, int32_t code) {
        auto* skinner = dynamic_cast<drawer::Skinner*>(source);
        return skinner && code == drawer::Skinner::kSkinChanged ? skinner->getCurrent() : nullptr;
    }

  protected:
    void resetContainer() {
        removeAll(true);
        this->resetComponent();
        if (manager_) manager_->release();
        manager_ = nullptr;
        if (paintBuffer_) paintBuffer_->release();
        paintBuffer_ = nullptr;
        creating_ = false;
    }
    // Makes the native window (the toolkit's class unless the container is a native control).
    virtual bool createOwnNative(IComponent* parent) { return this->createNative(parent); }
    // Runs after the children got their native windows, before the first layout pass.
    virtual void afterAttach() {}
    void attachChildren() {
        for (int32_t i = 0; i < getChildCount(); ++i)
            plat::window::sendMessage(this->handle(), TKM_ATTACH_CHILD, 0,
                                      reinterpret_cast<plat::LParam>(getChild(i)));
    }

    // A buffer of the client size for drawing shown through `dc` (kept while its size and
    // resolution fit), or false.
    bool preparePaintBuffer(plat::gdi::Hdc dc, int32_t width, int32_t height) {
        if (!paintBuffer_) paintBuffer_ = thread::take<image::win::BufferedImage>();
        return paintBuffer_ && paintBuffer_->prepareFor(dc, width, height);
    }

    // Paints the client area through the buffer: `draw` fills the memory context; children
    // are excluded from the window's clip so they are not painted over.
    template <class Draw> void paintBuffered(Draw&& draw) {
        plat::window::PaintStruct ps;
        plat::gdi::Hdc dc = plat::window::beginPaint(this->handle(), &ps);
        for (int32_t i = 0; i < getChildCount(); ++i)
            excludeChild(dc, getChild(i));
        int32_t w = std::max<int32_t>(this->width_, 0), h = std::max<int32_t>(this->height_, 0);
        if (preparePaintBuffer(dc, w, h)) {
            plat::gdi::Hdc mem = plat::gdi::createCompatibleDc(dc);
            plat::gdi::Hbitmap previous = plat::gdi::selectBitmap(mem, paintBuffer_->bitmap());
            draw(mem, w, h);
            plat::gdi::bitBlt(dc, 0, 0, w, h, mem, 0, 0, plat::gdi::SRCCOPY);
            plat::gdi::selectBitmap(mem, previous);
            plat::gdi::deleteDc(mem);
        }
        plat::window::endPaint(this->handle(), &ps);
    }
    void excludeChild(plat::gdi::Hdc dc, IComponent* child) {
        plat::window::Hwnd ch = nativeOf(child);
        if (!ch || !plat::window::isWindowVisible(ch)) return;
        plat::Rect r;
        plat::window::getWindowRect(ch, &r);
        plat::Point o{r.left, r.top};
        plat::window::screenToClient(this->handle(), &o);
        plat::gdi::excludeClipRect(dc, o.x, o.y, o.x + r.width(), o.y + r.height());
    }

    col::_array::ArrayP* children_ = nullptr;
    ILayoutManager* manager_ = nullptr;
    image::win::BufferedImage* paintBuffer_ = nullptr;
    bool creating_ = false;
};

} // namespace s::gui::win
