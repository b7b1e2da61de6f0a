// The program's own texts and resource numbers. Texts are UTF-8 (Latvian letters as they stand).
#pragma once

// Strings 1 and 101: the name the hosts list the saver under, and the About entry of the
// configuration dialog's system menu.
inline constexpr const char kProgramName[] = "QRX Logo";
inline constexpr int IDS_DESCRIPTION = 1;
inline constexpr int IDS_ABOUTBOX = 101;

inline constexpr int IDR_MAINFRAME_ICON = 128;
// The dialogs: About (100) and configuration (102).
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_QRXLOGO_DIALOG = 102;
// The fully transparent cursor of the saver window.
inline constexpr int IDC_TRANSPARENT = 129;

// Device start-up failures, shown in a box with this caption.
inline constexpr const char kErrorCaption[] = "Ekrānsaudzētājs QRX Logo: Kļūda";
inline constexpr const char kNoDirect3D[] =
    "Diemžēl nespējam startēt Direct3D sakarā ar to, ka Jūsu datorā nav installēta DirectX 9.0c "
    "vai jaunāka versija.\nLai ekrānsaudzētājs QRX Logo varētu darboties, Jums jāatjaunina "
    "DirectXvismaz uz 9.0c versiju ar atjauninājumu June 2005.";
inline constexpr const char kOutOfVideoMemory[] =
    "Diemžēl nespējam startēt Direct3D sakarā ar videoatmiņas trūkumu.";
inline constexpr const char kDeviceNotAvailable[] =
    "Diemžēl nespējam startēt Direct3D sakarā ar videokartes nesavietojamību.";
inline constexpr const char kDeviceUnknownFailure[] =
    "Diemžēl nespējam startēt Direct3D nezināma iemesla dēļ.";

// The configuration dialog's controls, and the About entry of its system menu.
inline constexpr int IDC_PREVIEW_FRAME = 1000;
inline constexpr int IDC_PENDULOUS = 1004;
inline constexpr int IDC_END_WITH_EFFECT = 1005;
inline constexpr int IDC_ABOUT = 1006;
inline constexpr int IDC_CHANGE_BACKGROUND = 1007;
inline constexpr unsigned IDM_ABOUTBOX = 0x10;

// The dialogs' own texts.
inline constexpr const char kConfigCaption[] = "Konfigurācija";
inline constexpr const char kOkText[] = "Labi";
inline constexpr const char kCancelText[] = "Atcelt";
inline constexpr const char kEndWithEffectText[] = "Aizveras ar efektu";
inline constexpr const char kAboutButtonText[] = "Par...";
inline constexpr const char kChangeBackgroundText[] = "Mainīt fona krāsu";
inline constexpr const char kPendulousText[] = "Svārstās";
inline constexpr const char kAboutCaption[] = "Par";
inline constexpr const char kAboutTitle[] = "Ekrānsaudzētājs QRX Logo";
inline constexpr const char kAboutVersion[] = "Versija 1.01 beta";
inline constexpr const char kAboutYear[] = "2005";
inline constexpr const char kAboutMaker[] = "Veltran";
inline constexpr const char kAboutEmail[] = "E-pasts: qrxlogo@veltran.lv";
