// The program's own texts and resource numbers. Texts are UTF-8 (Latvian letters as they stand).
#pragma once

// Strings 1 and 101: the name the hosts list the saver under, and the About entry of the
// configuration dialog's system menu.
inline constexpr const char kProgramName[] = "QRX Logo";
inline constexpr int IDS_DESCRIPTION = 1;
inline constexpr int IDS_ABOUTBOX = 101;

inline constexpr int IDR_MAINFRAME_ICON = 128;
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
