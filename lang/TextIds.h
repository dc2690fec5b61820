#pragma once
// The text ids of the language pack that the program looks up by name. Every language of
// the embedded pack answers each of them (a test checks it against kUsedTextIds).
#include <cstdint>

namespace s::lang::ids {

// The maker's links and their captions.
constexpr int32_t kMakerPageUrl = 101000;
constexpr int32_t kMoreSoftwareCaption = 107000;
constexpr int32_t kMoreSoftwareUrl = 108000;
constexpr int32_t kWorkplaceCaption = 108100;
constexpr int32_t kWorkplaceUrl = 108200;
constexpr int32_t kTranslateUrl = 108500;
// The product's registry name ("Quilvane Kinoptic").
constexpr int32_t kRegistryName = 300000;
// The version window.
constexpr int32_t kVersionLabel = 400010;
constexpr int32_t kLastUpdatedLabel = 400020;
constexpr int32_t kUrlLabel = 400080;
constexpr int32_t kVersionInformation = 400100;
constexpr int32_t kClose = 400120;
// The product's own texts.
constexpr int32_t kProductTitle = 500000;
constexpr int32_t kProductPageUrl = 500003;
constexpr int32_t kFeedbackUrl = 500004;
constexpr int32_t kProductVersion = 500010;
constexpr int32_t kReleaseDate = 500020;
constexpr int32_t kDonationQuestion = 500089;
constexpr int32_t kDonationLink = 500090;
constexpr int32_t kDonationUrl = 500100;
// The File menu, and the message shown when no file chooser can be shown.
constexpr int32_t kFileMenu = 605000;
constexpr int32_t kOpenFiles = 605100;
constexpr int32_t kOpenFolder = 605200;
constexpr int32_t kSaveReport = 605300;
constexpr int32_t kQuit = 605900;
constexpr int32_t kNoFileChooser = 605950;
// The Files page of several files: its tab, the status of the file shown ("%1 of %2"),
// and why a file has no values.
constexpr int32_t kFilesTab = 603000;
constexpr int32_t kFilePosition = 603001;
constexpr int32_t kFileMissing = 603002;
constexpr int32_t kFileNotRegular = 603003;
constexpr int32_t kFileNotMedia = 603004;
// Save Report's status texts: saved (the file's name follows), not saved (the name and the
// reason follow), a name of no report type, nothing to save.
constexpr int32_t kReportSaved = 606000;
constexpr int32_t kReportNotSaved = 606010;
constexpr int32_t kReportEnding = 606020;
constexpr int32_t kNothingToSave = 606030;
// The drop frame's message for an output folder that cannot be read; may be empty.
constexpr int32_t kFolderError = 608299;
// The window options menu and the status texts.
constexpr int32_t kViewMenu = 609000;
constexpr int32_t kKeepOnTop = 609100;
constexpr int32_t kEasyDrag = 609300;
constexpr int32_t kCloseByMiddleClick = 609350;
constexpr int32_t kStatusReady = 609450;
constexpr int32_t kStatusDone = 609460;
// A drop held more files than a drop takes: only the first were taken.
constexpr int32_t kStatusDropCut = 609470;
// The language and about menus.
constexpr int32_t kLanguageMenu = 700000;
constexpr int32_t kTranslateCaption = 700001;
constexpr int32_t kAboutMenu = 701000;
constexpr int32_t kVersionInformationItem = 701100;
constexpr int32_t kSoftwarePage = 701200;
constexpr int32_t kTellDevelopers = 701300;
// The drop frame and the tabs.
constexpr int32_t kKeepOnTopCheck = 1000000; // the check box above the drop box
constexpr int32_t kDropBox = 1001000;
constexpr int32_t kDropHere = 1002000;
constexpr int32_t kDropExtensions = 1003000;
constexpr int32_t kAction = 1004000;
constexpr int32_t kAdvancedOptions = 1005000;
constexpr int32_t kMinimize = 1006000;
constexpr int32_t kCancel = 1006050;
constexpr int32_t kTray = 1007009;
constexpr int32_t kCopy = 1009000;
constexpr int32_t kCheckVideoInformation = 1100000;
constexpr int32_t kSummaryTab = 1100001;
constexpr int32_t kDetailedTab = 1100002;
// Labels, units and value names of the information texts.
constexpr int32_t kFileName = 1200000;
constexpr int32_t kFileSize = 1201000;
constexpr int32_t kFileSizeBytes = 1201001;
constexpr int32_t kAuto = 1201050;
constexpr int32_t kComma = 1201100;
constexpr int32_t kFormatChoice = 1201900;
constexpr int32_t kFormatShortName = 1201901;
constexpr int32_t kFormatLongName = 1201902;
constexpr int32_t kFormat = 1202001;
constexpr int32_t kCodec = 1202002;
constexpr int32_t kPixelFormat = 1202004;
constexpr int32_t kNameShort = 1202010;
constexpr int32_t kNameLong = 1202020;
constexpr int32_t kNameAll = 1202030;
constexpr int32_t kDuration = 1202100;
constexpr int32_t kDurationMicroseconds = 1202101;
constexpr int32_t kBitRate = 1203000;
constexpr int32_t kBitRateBits = 1203001;
constexpr int32_t kBps = 1203010;
constexpr int32_t kKbps = 1203020;
constexpr int32_t kStreamCount = 1203100;
constexpr int32_t kMetadataLabel = 1203200;
constexpr int32_t kFrameRate = 1203500;
constexpr int32_t kFps = 1203510;
constexpr int32_t kPictureSize = 1204000;
constexpr int32_t kPar = 1204010;
constexpr int32_t kPixelAspectRatio = 1204011;
constexpr int32_t kDar = 1204020;
constexpr int32_t kDisplayAspectRatio = 1204021;
constexpr int32_t kChannels = 1205000;
constexpr int32_t kMonaural = 1205001;
constexpr int32_t kStereo = 1205002;
constexpr int32_t kSurround51 = 1205006;
constexpr int32_t kSampleRate = 1205100;
constexpr int32_t kSampleRateHz = 1205101;
constexpr int32_t kHz = 1205110;
constexpr int32_t kSampleFormat = 1205200;
constexpr int32_t kSampleFormatU8 = 1205201;
constexpr int32_t kSampleFormatS16 = 1205202;
constexpr int32_t kSampleFormatS32 = 1205203;
constexpr int32_t kSampleFormatFloat = 1205204;
constexpr int32_t kSampleFormatDouble = 1205205;
// Section headers, stream types and detail labels.
constexpr int32_t kFileNameAndSize = 2000000;
constexpr int32_t kContainer = 2001000;
constexpr int32_t kMetadata = 2001100;
constexpr int32_t kVideo = 2002000;
constexpr int32_t kAudio = 2002500;
constexpr int32_t kData = 2002510;
constexpr int32_t kSubTitle = 2002520;
constexpr int32_t kAttachment = 2002530;
constexpr int32_t kUnknownType = 2002540;
constexpr int32_t kNoValue = 2002550;
constexpr int32_t kSummaryCheck = 2003000;
constexpr int32_t kStream = 2005000;
constexpr int32_t kType = 2005100;
constexpr int32_t kCodecShortName = 2005210;
constexpr int32_t kCodecLongName = 2005220;
constexpr int32_t kCodecTag = 2005230;
constexpr int32_t kCodecTagString = 2005240;
constexpr int32_t kCodecTimeBase = 2005250;
constexpr int32_t kTimeBase = 2005260;
constexpr int32_t kRealFrameRate = 2005270;
constexpr int32_t kAverageFrameRate = 2005280;
constexpr int32_t kFrameCount = 2005290;
constexpr int32_t kWidth = 2005300;
constexpr int32_t kHeight = 2005310;
constexpr int32_t kHasBFrames = 2005320;
constexpr int32_t kYes = 2005330;
constexpr int32_t kNo = 2005340;

// Further facts of the container and its streams.
constexpr int32_t kProfile = 2100000;
constexpr int32_t kLevel = 2100010;
constexpr int32_t kBitDepth = 2100020;
constexpr int32_t kChromaSubsampling = 2100030;
constexpr int32_t kColorRange = 2100040;
constexpr int32_t kColorSpace = 2100050;
constexpr int32_t kColorPrimaries = 2100060;
constexpr int32_t kColorTransfer = 2100070;
constexpr int32_t kChromaLocation = 2100080;
constexpr int32_t kFieldOrder = 2100090;
constexpr int32_t kRefs = 2100100;
constexpr int32_t kClosedCaptions = 2100110;
constexpr int32_t kDisposition = 2100120;
constexpr int32_t kLanguage = 2100130;
constexpr int32_t kTitle = 2100140;
constexpr int32_t kHandler = 2100150;
constexpr int32_t kRotation = 2100160;
constexpr int32_t kStereo3d = 2100170;
constexpr int32_t kInverted = 2100175;
constexpr int32_t kSpherical = 2100180;
constexpr int32_t kMasteringPrimaries = 2100190;
constexpr int32_t kMasteringLuminance = 2100200;
constexpr int32_t kContentLight = 2100210;
constexpr int32_t kDolbyVision = 2100220;
constexpr int32_t kChannelLayout = 2100230;
constexpr int32_t kBitsPerSample = 2100240;
constexpr int32_t kHdrFormat = 2100250;
constexpr int32_t kStartTime = 2100300;
constexpr int32_t kProbeScore = 2100310;
constexpr int32_t kChapters = 2100320;
constexpr int32_t kPrograms = 2100330;
constexpr int32_t kProgram = 2100340;
constexpr int32_t kStreams = 2100350;
constexpr int32_t kAttachments = 2100360;
constexpr int32_t kBytes = 2100370;

// Every id above except kFolderError, whose text a language may leave empty.
constexpr int32_t kUsedTextIds[] = {
    kMakerPageUrl, kMoreSoftwareCaption, kMoreSoftwareUrl, kWorkplaceCaption, kWorkplaceUrl, kTranslateUrl,
    kRegistryName, kVersionLabel, kLastUpdatedLabel, kUrlLabel, kVersionInformation, kClose, kProductTitle,
    kProductPageUrl, kFeedbackUrl, kProductVersion, kReleaseDate, kDonationQuestion, kDonationLink,
    kDonationUrl, kViewMenu, kKeepOnTop, kEasyDrag, kCloseByMiddleClick, kStatusReady, kStatusDone,
    kLanguageMenu, kTranslateCaption, kAboutMenu, kVersionInformationItem, kSoftwarePage, kTellDevelopers,
    kKeepOnTopCheck, kDropBox, kDropHere, kDropExtensions, kAction, kAdvancedOptions, kMinimize, kCancel,
    kTray, kCopy, kCheckVideoInformation, kSummaryTab, kDetailedTab, kFileName, kFileSize, kFileSizeBytes,
    kAuto, kComma, kFormatChoice, kFormatShortName, kFormatLongName, kFormat, kCodec, kPixelFormat,
    kNameShort, kNameLong, kNameAll, kDuration, kDurationMicroseconds, kBitRate, kBitRateBits, kBps, kKbps,
    kStreamCount, kMetadataLabel, kFrameRate, kFps, kPictureSize, kPar, kPixelAspectRatio, kDar,
    kDisplayAspectRatio, kChannels, kMonaural, kStereo, kSurround51, kSampleRate, kSampleRateHz, kHz,
    kSampleFormat, kSampleFormatU8, kSampleFormatS16, kSampleFormatS32, kSampleFormatFloat,
    kSampleFormatDouble, kFileNameAndSize, kContainer, kMetadata, kVideo, kAudio, kData, kSubTitle,
    kAttachment, kUnknownType, kNoValue, kSummaryCheck, kStream, kType, kCodecShortName, kCodecLongName,
    kCodecTag, kCodecTagString, kCodecTimeBase, kTimeBase, kRealFrameRate, kAverageFrameRate, kFrameCount,
    kWidth, kHeight, kHasBFrames, kYes, kNo, kStatusDropCut, kFileMenu, kOpenFiles, kOpenFolder, kSaveReport,
    kQuit, kNoFileChooser, kFilesTab, kFilePosition, kFileMissing, kFileNotRegular, kFileNotMedia,
    kReportSaved, kReportNotSaved, kReportEnding, kNothingToSave,
    kProfile, kLevel, kBitDepth, kChromaSubsampling, kColorRange, kColorSpace, kColorPrimaries, kColorTransfer,
    kChromaLocation, kFieldOrder, kRefs, kClosedCaptions, kDisposition, kLanguage, kTitle, kHandler, kRotation,
    kStereo3d, kInverted, kSpherical, kMasteringPrimaries, kMasteringLuminance, kContentLight, kDolbyVision,
    kChannelLayout, kBitsPerSample, kHdrFormat, kStartTime, kProbeScore, kChapters, kPrograms, kProgram,
    kStreams, kAttachments, kBytes,
};

} // namespace s::lang::ids
