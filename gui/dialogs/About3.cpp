/*
 * Builds and runs a fixed-size about dialog in a window of its own: a heading with a close glyph,
 * a white card with banner, icon, title, version, release date, licence and web address rows, a
 * donation box, and a Close button. init makes the dialog's settings object from the factory.
 * build then lays out the component tree, listens for the window's closing and request events, and
 * sends the window a fit request so that layout, sizing and showing run on the window's thread.
 * While the dialog is open its owner window is disabled; closing the dialog or releasing its
 * window enables the owner again. A language change picks the licence line again and refits the
 * window through the same request, and clicks on the links go to the page opener.
 */
#include "gui/dialogs/About3.h"

#include <cstdio>
#include <utility>

#include "core/base/Held.h"
#include "gui/IFontSetting.h"
#include "gui/IWindowSettings.h"
#include "gui/dialogs/Blocks.h"
#include "gui/drawer/Skinner.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/Image.h"
#include "gui/win/Label.h"
#include "gui/win/LinkLabel.h"
#include "gui/win/Spacer.h"
#include "gui/win/Toolkit.h"
#include "gui/win/Window.h"
#include "image/win/BufferedImage.h"
#include "lang/ILangListener.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/window/Window.h"
#include "resources/Resources.h"

namespace s::gui::dialogs {

namespace {

namespace w = plat::window;
using image::win::BufferedImage;
using thread::take;

// The request the dialog sends its window so that layout and sizing run on its thread.
constexpr int32_t kFitRequest = 0x4B4E0036;
// Second value of the fit request: 1 has fitWindow show the window after sizing, and the 0 the
// language follower sends only refits it.
constexpr int32_t kFitAndShow = 1;

// The text id of the licence line; the pack may leave it out.
constexpr int32_t kLicenceTextId = 500030;
// Text id of the caption beside the licence value, used as that row's label.
constexpr int32_t kLicenceLabel = 400030;

// The link colours: black, green under the pointer, olive while pressed.
constexpr win::LinkLabel::Colour kLinkNormal{0, 0, 0};
constexpr win::LinkLabel::Colour kLinkHover{0, 170, 0};
constexpr win::LinkLabel::Colour kLinkPressed{170, 170, 0};

// ---- Pictures ------------------------------------------------------------------------

// An image of straight ARGB pixels (top row first) laid on the card's white; null when
// there are none or the image cannot be made.
BufferedImage* imageOnWhite(plat::Size extent, const std::vector<uint32_t>& argb) {
    // Rejects empty extents and pixel vectors shorter than width times height, so the loops below
    // never read past the vector.
    if (extent.cx <= 0 || extent.cy <= 0 || argb.size() < size_t(extent.cx) * size_t(extent.cy))
        return nullptr;
    // The image stays in a Held until it is complete; detach hands it to the caller.
    base::Held<BufferedImage> image(take<BufferedImage>());
    if (!image || !image->create(extent.cx, extent.cy)) return nullptr;
    for (int32_t y = 0; y < extent.cy; ++y) {
        uint8_t* out = image->rowPointer(y);
        for (int32_t x = 0; x < extent.cx; ++x) {
            uint32_t p = argb[size_t(y) * size_t(extent.cx) + size_t(x)];
            uint32_t a = p >> 24;
            // Blends a channel over white: the colour weighted by alpha plus 255 weighted by 255
            // minus alpha, and +127 rounds to nearest. For c=0 and a=128 this is
            // (0+32385+127)/255, which gives 127.
            auto over = [a](uint32_t c) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); };
            // The source is 0xAARRGGBB, so the low byte is blue; each destination pixel takes
            // blue, green, red and an opaque alpha in that order.
            out[4 * x] = over(p & 0xFF);
            out[4 * x + 1] = over((p >> 8) & 0xFF);
            out[4 * x + 2] = over((p >> 16) & 0xFF);
            out[4 * x + 3] = 255;
        }
    }
    return image.detach();
}

// The banner picture of the program's resources, or null when it is missing or damaged.
BufferedImage* bannerPicture() {
    size_t size = 0;
    const unsigned char* data = res::Resources::find(u"IDR_JPG", 131, &size);
    plat::Size extent;
    std::vector<uint32_t> argb;
    // A failed decode returns null, so the banner gets no picture.
    if (!plat::gdi::decodeJpeg(data, size, &extent, &argb)) return nullptr;
    return imageOnWhite(extent, argb);
}

// The program's 16-pixel icon laid on the card's white, or null.
BufferedImage* iconPicture() {
    size_t size = 0;
    const unsigned char* data = res::Resources::find(u"ICON16", 128, &size);
    // A missing resource gives no icon and so no picture.
    w::Hicon icon = data ? w::createIconFromPng(data, size) : nullptr;
    if (!icon) return nullptr;
    plat::Size extent{0, 0};
    std::vector<uint32_t> argb;
    BufferedImage* image = nullptr;
    if (w::getIconSize(icon, &extent) && extent.cx > 0 && extent.cy > 0) {
        // The buffer is sized to the icon's extent before getIconPixels fills it, so
        // imageOnWhite's size check passes.
        argb.resize(size_t(extent.cx) * size_t(extent.cy));
        if (w::getIconPixels(icon, argb.data(), argb.size())) image = imageOnWhite(extent, argb);
    }
    // Once the icon exists it is destroyed on every path, whether or not its pixels were read.
    w::destroyIcon(icon);
    return image;
}

// ---- Building blocks -----------------------------------------------------------------

// A spacer of `px` along its parent's direction.
win::Spacer* gap(bool inRow, int32_t px) {
    // A spacer in a row takes a fixed width; one in a column is made vertical and takes a fixed
    // height.
    win::Spacer* s = take<win::Spacer>();
    if (inRow) {
        s->setFixedWidth(px);
    } else {
        s->setVertical();
        s->setFixedHeight(px);
    }
    return s;
}

// Takes a pooled label-like control. A sizeCode of 0 keeps the default font size, black gives
// black text that the control keeps, and a negative textId leaves the text for the caller to set.
template <class L> L* label(lang::Localizer* pack, int32_t textId, int32_t sizeCode, bool black) {
    L* l = take<L>();
    if (sizeCode) l->getFontSetting()->setSizeCode(sizeCode);
    if (black) {
        l->getFontSetting()->setTextColor(0, 0, 0);
        l->keepTextColour(true); // on the white card and the pale donation box
    }
    // Called once, after both font edits, so the control takes the new size and colour together.
    l->fontChanged();
    if (textId >= 0) {
        // With a negative id neither the id nor the localizer is set, as for the licence value
        // that refreshLicence fills.
        l->setTextId(textId);
        l->setLocalizer(pack);
    }
    return l;
}

// The default page opener, which hands the address to the desktop through the toolkit.
void openWithDesktop(const std::u16string& address) {
    win::Toolkit::openAddress(address);
}

} // namespace

// Told after the language changed, after every text of the window (it registers last): the
// licence line is chosen again and the window takes the size its new texts need.
class About3::LanguageFollower : public lang::ILangListener {
  public:
    // The dialog owns the follower, so dialog_ stays valid for as long as the follower does.
    explicit LanguageFollower(About3* dialog) : dialog_(dialog) {}
    void languageChanged(lang::Localizer*, int32_t) override {
        dialog_->refreshLicence();
        // Sent with second value 0, so the window is resized to its new texts without being shown
        // again.
        if (dialog_->window_) dialog_->window_->sendRequest(kFitRequest, 0, 0, 0);
    }

  private:
    About3* dialog_;
};

// The default opener is the desktop one; the follower is made once and reused by every build.
About3::About3() : opener_(&openWithDesktop), follower_(std::make_unique<LanguageFollower>(this)) {}

About3::~About3() {
    releaseWindow();
}

// Readies a pooled dialog for reuse. The window is released first, while langPack_ and
// ownerWindow_ are still set, so that the follower is unregistered and the owner is enabled again.
void About3::reset() {
    releaseWindow();
    ownerWindow_ = nullptr;
    settings_.reset();
    langPack_ = nullptr;
    donationUrlTextId_ = kDonationUrlTextId;
    opener_ = &openWithDesktop;
}

void About3::setPageOpener(PageOpener opener) {
    // An empty opener is replaced by the desktop one.
    opener_ = opener ? std::move(opener) : PageOpener(&openWithDesktop);
}

void About3::init(IWindowSettingsFactory* factory, lang::Localizer* langPack) {
    releaseWindow();
    langPack_ = langPack;
    settings_.reset();
    // Without a factory the dialog has no settings, and build then gives the window only the
    // language pack.
    if (!factory) return;
    // params.version points into this string, which must outlive the makeWindowSettings call
    // below; without a pack it is empty.
    std::u16string version = langPack ? langPack->textOf(lang::ids::kProductVersion) : u"";
    WindowSettingsParams params;
    params.name = kSettingsName;
    params.version = version.c_str();
    params.defaultWidth = kDefaultWidth;
    params.defaultHeight = kDefaultHeight;
    params.middleClickAction = IWindowSettings::kClose;
    params.localizer = langPack;
    params.ownSkinner.reset(drawer::Skinner::newThinWindowSkinner());
    params.defaultSkin = kDefaultSkin;
    // params is moved because its Held skinner passes to the new settings object.
    settings_ = factory->makeWindowSettings(std::move(params));
}

void About3::releaseWindow() {
    if (!window_) return;
    // Language events stop before the window goes, so the follower never sends to a released
    // window.
    if (langPack_) langPack_->removeListener(follower_.get());
    // A window given back while still open must not leave its owner disabled.
    if (!window_->isClosed()) setOwnerEnabled(true);
    window_->release();
    window_ = nullptr;
    // Cleared so that refreshLicence and handleEvent ignore later calls once there is no window.
    closeGlyphButton_ = closeButton_ = nullptr;
    webLink_ = donationLink_ = licenceValue_ = versionValue_ = releaseDateValue_ = nullptr;
}

void About3::setOwnerEnabled(bool enabled) {
    // The owner's native state only: the owner's own fields belong to its thread.
    if (ownerWindow_ && ownerWindow_->handle()) w::enableWindow(ownerWindow_->handle(), enabled);
}

void About3::refreshLicence() {
    if (!licenceValue_) return;
    // The pack's licence text is used when it is present and not empty; otherwise the built-in
    // kLicenceText is shown, also when there is no pack.
    const char16_t* text = langPack_ ? langPack_->textOf(kLicenceTextId) : nullptr;
    licenceValue_->setText(text && *text ? text : kLicenceText);
}

void About3::build(gui::win::Window* owner) {
    releaseWindow();
    ownerWindow_ = owner;
    window_ = take<win::Window>();
    if (!window_) return;
    // A pooled window without a native handle is given back at once, which leaves window_ null and
    // the owner enabled; the rest of build does not run.
    if (!window_->handle()) {
        window_->release();
        window_ = nullptr;
        return;
    }
    lang::Localizer* pack = langPack_;
    drawer::Skinner* skinner = settings_ ? settings_->getSkinner() : nullptr;

    window_->setResizable(false);
    window_->setMaximizeBox(false);
    window_->setMinimizeBox(false);
    // The settings give the window the program's icon too (task bar, window switcher).
    if (settings_)
        window_->attachSettings(settings_.get(), false);
    else
        window_->setLocalizer(pack);
    window_->setTitleTextIds(lang::ids::kVersionInformation, -1);

    win::Box* outer = newBox(false);
    outer->setFullSize();
    outer->alignLeft();
    outer->alignTop();
    outer->setMargins(2);

    // The heading: the caption in the middle, the close glyph at the right.
    win::Box* heading = newBox(true);
    heading->setPercentWidth(100, false);
    heading->alignLeft();
    heading->alignMiddle();
    heading->setMarginsVertical(1);
    // The 54 px on the left equals the close glyph's 50 px plus the 4 px gap before it, so the
    // caption stays centred in the heading.
    heading->add(gap(true, 54));
    win::Box* caption = newBox(true);
    caption->setPercentWidth(100, false);
    caption->alignCenter();
    caption->alignMiddle();
    win::Label* captionLabel = label<win::Label>(pack, lang::ids::kVersionInformation, -104, false);
    captionLabel->setSkinner(skinner);
    caption->add(captionLabel);
    heading->add(caption);
    heading->add(gap(true, 4));
    closeGlyphButton_ = take<win::Button>();
    closeGlyphButton_->setText(u"#X");
    closeGlyphButton_->setFixedWidth(50);
    closeGlyphButton_->setFixedHeight(14);
    closeGlyphButton_->setSkinner(skinner);
    heading->add(closeGlyphButton_);
    outer->add(heading);
    outer->add(gap(false, 4));

    // The white card: banner, icon and title, the information rows and the donation box.
    win::Box* card = newBox(false);
    card->setFullSize();
    card->alignLeft();
    card->alignTop();
    card->setBackgroundColor(255, 255, 255, false);
    win::Box* bannerRow = newBox(true);
    bannerRow->setPercentWidth(100, false);
    bannerRow->alignCenter();
    win::Image* banner = take<win::Image>();
    banner->setBorderless(true);
    banner->setImage(bannerPicture(), true);
    bannerRow->add(banner);
    card->add(bannerRow);

    win::Box* titleRow = newBox(true);
    titleRow->setPercentWidth(100, false);
    titleRow->setFixedHeight(22, false);
    titleRow->alignCenter();
    titleRow->alignMiddle();
    titleRow->setMarginsHorizontal(7);
    win::Image* icon = take<win::Image>();
    icon->setBorderless(true);
    icon->setFixedWidth(16);
    icon->setFixedHeight(16);
    icon->setImage(iconPicture(), true);
    titleRow->add(icon);
    titleRow->add(gap(true, 5));
    win::Label* title = label<win::Label>(pack, lang::ids::kProductTitle, -103, true);
    title->getFontSetting()->setWordWrap(true);
    titleRow->add(title);
    card->add(titleRow);
    card->add(gap(false, 3));

    win::Box* info = newBox(false);
    info->setFullSize();
    info->alignCenter();
    info->alignTop();
    // Adds one information row: a 140 px label column and a value cell set to full width, both 20
    // px high.
    auto addRow = [&](int32_t labelId, win::Label* value) {
        win::Box* row = newBox(true);
        row->setPercentWidth(100, false);
        row->alignRight();
        row->alignTop();
        row->setMarginsHorizontal(7);
        win::Box* labelCell = newBox(false);
        labelCell->setFixedWidth(140, false);
        win::Box* labelBox = newBox(true);
        labelBox->setPercentWidth(100, false);
        labelBox->setFixedHeight(20, false);
        labelBox->alignLeft();
        labelBox->alignMiddle();
        labelBox->add(label<win::Label>(pack, labelId, 0, true));
        labelCell->add(labelBox);
        row->add(labelCell);
        win::Box* valueCell = newBox(true);
        valueCell->setPercentWidth(100, false);
        valueCell->setFixedHeight(20, false);
        valueCell->alignLeft();
        valueCell->alignMiddle();
        valueCell->add(value);
        row->add(valueCell);
        info->add(row);
    };
    versionValue_ = label<win::Label>(pack, lang::ids::kProductVersion, 0, true);
    addRow(lang::ids::kVersionLabel, versionValue_);
    releaseDateValue_ = label<win::Label>(pack, lang::ids::kReleaseDate, 0, true);
    addRow(lang::ids::kLastUpdatedLabel, releaseDateValue_);
    // Made without a text id; refreshLicence fills it now and after each language change.
    licenceValue_ = label<win::Label>(pack, -1, 0, true);
    refreshLicence();
    addRow(kLicenceLabel, licenceValue_);
    // The web link shows the address itself, and a click opens its getText().
    auto* web = label<win::LinkLabel>(pack, lang::ids::kMakerPageUrl, 0, true);
    web->setStateColours(kLinkNormal, kLinkHover, kLinkPressed);
    // The dialog listens to both links; handleEvent tells them apart by source.
    web->addClickListener(this);
    webLink_ = web;
    addRow(lang::ids::kUrlLabel, web);
    info->add(gap(false, 7));

    // The donation box: a green frame around a pale inner box.
    win::Box* donation = newBox(false);
    donation->setPercentWidth(100, false);
    donation->alignCenter();
    donation->alignTop();
    donation->setMarginsHorizontal(7);
    win::Box* frame = newBox(false);
    frame->setPercentWidth(100, false);
    frame->alignCenter();
    frame->alignTop();
    frame->setMargins(2);
    frame->setBackgroundColor(154, 206, 2, false);
    win::Box* inner = newBox(false);
    inner->setPercentWidth(100, false);
    inner->alignCenter();
    inner->alignTop();
    inner->setVerticalGap(2);
    inner->setMargins(3);
    inner->setBackgroundColor(238, 250, 199, false);
    win::Label* question = label<win::Label>(pack, lang::ids::kDonationQuestion, -1, true);
    question->getFontSetting()->setWordWrap(true);
    inner->add(question);
    auto* donate = label<win::LinkLabel>(pack, lang::ids::kDonationLink, -103, true);
    donate->getFontSetting()->setWordWrap(true);
    donate->setStateColours(kLinkNormal, kLinkHover, kLinkPressed);
    donate->addClickListener(this);
    donationLink_ = donate;
    inner->add(donate);
    frame->add(inner);
    donation->add(frame);
    info->add(donation);
    info->add(gap(false, 7));
    card->add(info);
    outer->add(card);
    outer->add(gap(false, 3));

    win::Box* buttons = newBox(true);
    buttons->setPercentWidth(100, false);
    buttons->alignCenter();
    buttons->alignTop();
    // Made through label so the Close button takes its text from the pack and follows language
    // changes.
    closeButton_ = label<win::Button>(pack, lang::ids::kClose, 0, false);
    closeButton_->setFixedWidth(100);
    closeButton_->setFixedHeight(20);
    closeButton_->setSkinner(skinner);
    buttons->add(closeButton_);
    outer->add(buttons);

    window_->add(outer);
    // Either button asks the window to close, as its caption's close box would.
    for (win::Button* b : {closeButton_, closeGlyphButton_})
        window_->closeOn(b);
    // kClosing enables the owner again; kRequest carries the fit request to fitWindow on the
    // window's thread.
    window_->addListener(IWindow::kClosing, this);
    window_->addListener(IWindow::kRequest, this);
    if (pack) pack->addListener(follower_.get());

    // The fit runs on the window's thread, which lays out, sizes and shows the window because the
    // second value is kFitAndShow.
    window_->sendRequest(kFitRequest, kFitAndShow, 0, 0);
    // The owner is disabled only after the fit request returns; closing the dialog or
    // releaseWindow enables it again.
    setOwnerEnabled(false);
}

void About3::fitWindow(bool show) {
    if (!window_) return;
    for (int i = 0; i < 3; ++i)
        window_->doLayout();
    // The window takes its minimum width and height after layout and is then moved fully onto the
    // screen.
    window_->setSize(window_->getMinimumWidth(), window_->getMinimumHeight());
    window_->moveIntoScreen();
    if (!show) return;
    window_->show(true, true);
    window_->setSize(window_->getMinimumWidth(), window_->getMinimumHeight());
}

void About3::open(const std::u16string& address) {
    // An empty address, such as a missing pack text, opens nothing.
    if (opener_ && !address.empty()) opener_(address);
}

void About3::handleEvent(base::IObject* source, int32_t code) {
    if (!source) return;
    // Events from the window are matched by its IObject address, reached through its Box base, and
    // they never go on to the link checks below.
    if (window_ && source == static_cast<base::IObject*>(static_cast<win::Box*>(window_))) {
        if (code == IWindow::kClosing) {
            setOwnerEnabled(true);
        } else if (code == IWindow::kRequest && window_->getRequestValue(0) == kFitRequest) {
            fitWindow(window_->getRequestValue(1) == kFitAndShow);
        }
        return;
    }
    if (webLink_ && source == static_cast<base::IObject*>(webLink_)) {
        open(webLink_->getText());
    } else if (donationLink_ && source == static_cast<base::IObject*>(donationLink_)) {
        // The donation address is the pack's text of donationUrlTextId_; without a pack nothing
        // opens.
        if (langPack_) open(langPack_->textOf(donationUrlTextId_));
    }
}

} // namespace s::gui::dialogs
