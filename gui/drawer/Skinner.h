#pragma once
// The skinner: the skins of one family in presentation order, the current skin, and the
// listeners told when the current skin changes. A window that owns a skinner keeps the name
// of its chosen skin in its settings under "Skin".
#include <cstdint>

#include "core/col/_array/ArrayP.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

namespace s::map {
class IMappedData;
}
namespace s::gui::events {
class IEventListener;
}

namespace s::gui::drawer {

class ISkin;

class Skinner : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(Skinner, u"s_gui_drawer_Skinner")
  public:
    static constexpr const char16_t* kSkinKey = u"Skin";
    // The event code listeners receive after the current skin changed.
    static constexpr int32_t kSkinChanged = 0;

    Skinner();
    ~Skinner() override;
    Skinner(const Skinner&) = delete;
    Skinner& operator=(const Skinner&) = delete;
    // Gives every skin back, forgets the listeners and the family.
    void reset() override;

    // A skinner of the "ThinWindow" family, populated.
    static Skinner* newThinWindowSkinner();

    void setFamily(const char16_t* family);
    const char16_t* getFamily() const { return family_->cStr(); }
    // Fills the skins of the family ("ThinWindow" or "Thin"; any other family has none).
    void populate();
    bool addSkin(ISkin* skin);
    // The first skin named exactly `name` (case and all); -1 and false when none.
    bool indexOfName(const char16_t* name, int32_t* outIndex) const;
    // Makes the skin named `name` (the first skin when none is) current, and notifies the
    // listeners in registration order when that changed the current skin.
    void selectSkin(const char16_t* name);

    void addListener(events::IEventListener* listener);
    // Forgets one registration of the listener (a window that closes).
    void removeListener(events::IEventListener* listener);
    uint32_t getListenerCount() const { return listeners_->count(); }

    ISkin* getCurrent() const { return current_; }
    uint32_t getSkinCount() const { return skins_->count(); }
    ISkin* getSkin(uint32_t i) const;
    const str::strarray::StrArray* getNames() const { return names_; }

    // The skin name stored under "Skin" in `section`, when it names one of the skins;
    // otherwise `defaultName`.
    const char16_t* readSkinName(map::IMappedData* store, const char16_t* section,
                                 const char16_t* defaultName) const;
    // Selects the skin remembered in `section` (or `defaultName`).
    void selectStoredSkin(map::IMappedData* store, const char16_t* section, const char16_t* defaultName);
    // Selects `name` and remembers the current skin's name in `section`.
    bool chooseSkin(map::IMappedData* store, const char16_t* section, const char16_t* name);

  private:
    str::strbuffer::StrBuffer* family_ = nullptr;
    col::_array::ArrayP* skins_ = nullptr;
    str::strarray::StrArray* names_ = nullptr;
    ISkin* current_ = nullptr;
    col::_array::ArrayP* listeners_ = nullptr;
};

} // namespace s::gui::drawer
