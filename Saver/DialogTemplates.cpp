/*
 * Lays out the configuration and About dialogs as constant tables, one row per control, and wraps
 * each table in a template with its caption, size and font. CConfigDlg finds its controls again by
 * the ids used here, so a row can be moved or resized but must keep its id.
 */
#include "DialogTemplates.h"

#include <iterator>

#include "Resources.h"

namespace {

// The rectangle of IDC_PREVIEW_FRAME also decides where the live preview goes, because
// OnInitDialog creates the render window over that control.
constexpr DlgItem kConfigItems[] = {
    {DlgControl::DefPushButton, IDOK, kOkText, 153, 153, 54, 15, 0},
    {DlgControl::PushButton, IDCANCEL, kCancelText, 153, 174, 54, 15, 0},
    {DlgControl::BlackFrame, IDC_PREVIEW_FRAME, nullptr, 7, 7, 200, 139, 0},
    {DlgControl::CheckBox, IDC_END_WITH_EFFECT, kEndWithEffectText, 9, 192, 72, 8, 0},
    {DlgControl::PushButton, IDC_ABOUT, kAboutButtonText, 153, 195, 54, 15, 0},
    {DlgControl::PushButton, IDC_CHANGE_BACKGROUND, kChangeBackgroundText, 9, 153, 72, 15, 0},
    {DlgControl::CheckBox, IDC_PENDULOUS, kPendulousText, 9, 177, 72, 8, 0},
};

// The icon and the labels share id -1, so code cannot tell them apart by id.
constexpr DlgItem kAboutItems[] = {
    {DlgControl::Icon, -1, nullptr, 9, 9, 20, 20, IDR_MAINFRAME_ICON},
    {DlgControl::Static, -1, kAboutVersion, 41, 20, 103, 8, 0},
    {DlgControl::Static, -1, kAboutYear, 41, 31, 103, 8, 0},
    {DlgControl::DefPushButton, IDOK, kOkText, 147, 9, 48, 15, 0},
    {DlgControl::Static, -1, kAboutMaker, 41, 42, 103, 8, 0},
    {DlgControl::Static, -1, kAboutEmail, 41, 53, 103, 8, 0},
    {DlgControl::Static, -1, kAboutTitle, 41, 9, 103, 8, 0},
};

}  // namespace

// No minimise box on either: the caption carries only the system menu and the close box.
const DlgTemplate g_dlgConfig{kConfigCaption,
                              217,
                              217,
                              "Microsoft Sans Serif",
                              8,
                              true,
                              kConfigItems,
                              static_cast<int>(std::size(kConfigItems))};
// The count comes from std::size, so a row added to the table needs no second edit.
const DlgTemplate g_dlgAbout{kAboutCaption,
                             205,
                             73,
                             "MS Shell Dlg",
                             8,
                             true,
                             kAboutItems,
                             static_cast<int>(std::size(kAboutItems))};
