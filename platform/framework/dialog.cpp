// Index: [handles] widgets as window handles; [CDialog] building, modal run, commands, data
// exchange, system menu; [CButton]; [CColorDialog].
#include "dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWindow>
#include <cmath>

#include "platform/framework/modal_focus.h"
#include "platform/framework/screen_geometry.h"

// ---------------------------------------------------------------------------------------------
// [handles]

// A widget as a window handle. Only the dialog itself has a surface that child windows (the
// preview) can be placed in; its controls are drawn by Qt inside it.
class CWidgetHandle final : public HWND__ {
 public:
  CWidgetHandle(QWidget* widget, bool bTopLevel) : m_pWidget(widget), m_bTopLevel(bTopLevel) {}
  // windowHandle() is null until the native window exists, which Build forces with winId().
  QWindow* SurfaceWindow() override { return m_bTopLevel ? m_pWidget->windowHandle() : nullptr; }
  QWidget* m_pWidget;
  bool m_bTopLevel;
};

namespace {

// The framework window GetDlgItem returns: a button (for push buttons and check boxes) that
// knows its place on the screen.
class CControlWnd final : public CButton {
 public:
  // Works in device pixels. With the dialog at 100, a control 20 units in and a scale of 1.5, left
  // is 100 + 30 = 130; a width of 51 adds 76.5, rounded to 77, so right is 207. Without a widget
  // handle the result is an empty rectangle.
  void GetWindowRect(RECT* lpRect) const override {
    if (!lpRect) return;
    *lpRect = RECT{0, 0, 0, 0};
    auto* handle = dynamic_cast<CWidgetHandle*>(m_hWnd);
    if (!handle) return;
    // The control's place in its dialog, from the dialog's place on the screen, so that the
    // dialog's ScreenToClient gives back exactly the place in the dialog.
    const QWidget* w = handle->m_pWidget;
    const qreal dpr = w->devicePixelRatioF();
    const RECT dialog = ScreenRectOf(w->window()->windowHandle());
    const QPoint inside = w->mapTo(w->window(), QPoint(0, 0));
    const LONG left = dialog.left + static_cast<LONG>(std::lround(inside.x() * dpr));
    const LONG top = dialog.top + static_cast<LONG>(std::lround(inside.y() * dpr));
    *lpRect = RECT{left, top, left + static_cast<LONG>(std::lround(w->width() * dpr)),
                   top + static_cast<LONG>(std::lround(w->height() * dpr))};
  }
};

// Gives null for a null handle and for widgets that are not buttons, such as labels and frames, so
// callers test only the result.
QAbstractButton* ButtonOf(HWND hWnd) {
  auto* handle = dynamic_cast<CWidgetHandle*>(hWnd);
  return handle ? qobject_cast<QAbstractButton*>(handle->m_pWidget) : nullptr;
}

// Rounds to nearest with halves going up: 7 * 6 / 4 = 10.5 gives 11, and -10.5 gives -10. The
// product is formed in double, so it cannot overflow int. c must not be 0.
int MulDiv(int a, int b, int c) {
  return static_cast<int>(std::floor((static_cast<double>(a) * b) / c + 0.5));
}

}  // namespace

// Members are destroyed in reverse order, so wnd goes before the handle it is attached to.
struct CDialog::Control {
  int nID;
  std::unique_ptr<CWidgetHandle> handle;
  std::unique_ptr<CControlWnd> wnd;
};

// The QDialog behind a CDialog: Esc, the close box and Return come back as the commands
// IDCANCEL and IDOK, as on Windows; the system menu opens as a context menu.
class CDialog::CDialogWidget final : public QDialog {
 public:
  explicit CDialogWidget(CDialog* owner) : m_pOwner(owner) {}
  // Cleared by DestroyHandle before the widget is deleted, so events during deletion no longer
  // reach the dialog.
  CDialog* m_pOwner;

  // Neither override calls the QDialog version, so the widget does not close by itself. It closes
  // when the command's handler calls EndDialog, which uses done(); a handler that does not keeps
  // the dialog open.
  void accept() override { Command(IDOK); }
  void reject() override { Command(IDCANCEL); }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (m_pOwner && m_pOwner->m_sysMenu.m_pMenu) m_pOwner->m_sysMenu.m_pMenu->exec(e->globalPos());
  }

 private:
  void Command(int id) {
    if (m_pOwner) m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED));
  }
};

// ---------------------------------------------------------------------------------------------
// [CDialog]

CDialog::CDialog(const DlgTemplate* pTemplate, CWnd* pParentWnd)
    : m_pTemplate(pTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // Must happen here, while the CDialog part still exists: in the base destructor the call to
  // DestroyHandle would no longer reach this class's override.
  if (m_hWnd) DestroyWindow();
}

// Needs the base units that Build sets; before that they are 0 and every edge becomes 0. With base
// units of 6 by 13, x = 7 maps to 10.5, rounded to 11, and y = 7 to 11.375, rounded to 11.
void CDialog::MapDialogRect(RECT* lpRect) const {
  if (!lpRect) return;
  lpRect->left = MulDiv(lpRect->left, m_nBaseX, 4);
  lpRect->right = MulDiv(lpRect->right, m_nBaseX, 4);
  lpRect->top = MulDiv(lpRect->top, m_nBaseY, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, m_nBaseY, 8);
}

// Order matters: the font gives the base units, these give the client size and control positions,
// and the native window must exist before its transient parent is set and the handles are
// attached. The template must not be null; DoModal checks that.
void CDialog::Build() {
  const DlgTemplate& t = *m_pTemplate;
  m_pWidget = new CDialogWidget(this);
  m_pWidget->setWindowFlags(
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
      (t.bSysMenu ? Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint : Qt::WindowFlags()));
  m_pWidget->setWindowTitle(QString::fromUtf8(t.caption ? t.caption : ""));
  QFont font(QString::fromUtf8(t.fontFace ? t.fontFace : ""), t.pointSize > 0 ? t.pointSize : 8);
  m_pWidget->setFont(font);
  // Dialog units: a quarter of the font's average character width, an eighth of its height.
  const QFontMetrics fm(font);
  // The string holds 52 letters, so dividing by 26 gives twice the average width, and adding 1
  // before halving rounds up. An advance of 338 gives 13, then 14 / 2 = 7.
  m_nBaseX = (fm.horizontalAdvance(
                  QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                  26 +
              1) /
             2;
  m_nBaseY = fm.height();
  RECT client{0, 0, t.cx, t.cy};
  MapDialogRect(&client);
  m_pWidget->setFixedSize(client.right, client.bottom);

  m_pHandle = std::make_unique<CWidgetHandle>(m_pWidget, true);
  for (int i = 0; i < t.nItems; ++i) {
    const DlgItem& item = t.items[i];
    const QString text = QString::fromUtf8(item.text ? item.text : "");
    QWidget* w = nullptr;
    switch (item.kind) {
      case DlgControl::DefPushButton:
      case DlgControl::PushButton: {
        auto* b = new QPushButton(text, m_pWidget);
        b->setDefault(item.kind == DlgControl::DefPushButton);
        b->setAutoDefault(item.kind == DlgControl::DefPushButton);
        w = b;
        break;
      }
      case DlgControl::CheckBox:
        w = new QCheckBox(text, m_pWidget);
        break;
      case DlgControl::BlackFrame: {
        auto* f = new QFrame(m_pWidget);
        f->setStyleSheet(QStringLiteral("QFrame { border: 1px solid black; }"));
        w = f;
        break;
      }
      case DlgControl::Static:
        w = new QLabel(text, m_pWidget);
        break;
      case DlgControl::Icon: {
        auto* l = new QLabel(m_pWidget);
        w = l;
        break;
      }
    }
    // Edges are mapped, not sizes, so controls that touch in dialog units also touch in pixels.
    // With a base of 6, x = 7 and cx = 7 give edges 11 and 21, a width of 10, where mapping the 7
    // alone would give 11.
    RECT rc{item.x, item.y, item.x + item.cx, item.y + item.cy};
    MapDialogRect(&rc);
    w->setGeometry(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    if (item.kind == DlgControl::Icon)
      static_cast<QLabel*>(w)->setPixmap(
          IconOf(LoadIconResource(item.nIcon)).pixmap(rc.right - rc.left, rc.bottom - rc.top));
    auto control = std::make_unique<Control>();
    control->nID = item.nID;
    control->handle = std::make_unique<CWidgetHandle>(w, false);
    control->wnd = std::make_unique<CControlWnd>();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      const WPARAM command = MAKEWPARAM(static_cast<WORD>(item.nID), BN_CLICKED);
      // Converted to HWND first, so that a handler casting lParam back to HWND gets a valid
      // pointer.
      const LPARAM from = reinterpret_cast<LPARAM>(static_cast<HWND>(control->handle.get()));
      // m_pWidget is the context object, so the connection ends with the widget and the captured
      // this is not used after it.
      QObject::connect(b, &QAbstractButton::clicked, m_pWidget,
                       [this, command, from] { SendMessage(WM_COMMAND, command, from); });
    }
    m_controls.push_back(std::move(control));
  }
  if (t.bSysMenu) {
    m_sysMenu.m_pMenu = new QMenu(m_pWidget);
    // The entry's id travels in the action's data, where AppendMenu put it.
    QObject::connect(m_sysMenu.m_pMenu, &QMenu::triggered, m_pWidget, [this](QAction* a) {
      SendMessage(WM_SYSCOMMAND, a->data().toULongLong(), 0);
    });
  }

  // The native window exists before WM_INITDIALOG, so child windows can be placed in it.
  m_pWidget->winId();
  if (m_pParentWnd)
    if (QWindow* owner = m_pParentWnd->GetNativeWindow())
      m_pWidget->windowHandle()->setTransientParent(owner);
  AttachHandle(m_pHandle.get(), nullptr);
  for (auto& c : m_controls) c->wnd->AttachHandle(c->handle.get(), m_pHandle.get());
}

INT_PTR CDialog::DoModal() {
  // A dialog already open, a missing template or a missing QApplication gives -1, which is
  // distinct from the IDCANCEL default below.
  if (m_hWnd || !m_pTemplate || !qobject_cast<QApplication*>(QCoreApplication::instance()))
    return -1;
  m_bEnded = false;
  m_nResult = IDCANCEL;
  Build();
  SendMessage(WM_INITDIALOG);
  CModalFocusReturns focus;  // x11-focus-to-root
  // A WM_INITDIALOG handler may already have called EndDialog. done() cannot stop a loop that has
  // not started, so m_bEnded keeps the dialog from being shown.
  if (!m_bEnded && m_pWidget) m_pWidget->exec();
  // Taken before DestroyWindow, so handlers that run during teardown cannot change what is
  // returned.
  const int result = m_nResult;
  if (m_hWnd) DestroyWindow();
  return result;
}

// Only ends the modal loop; the controls stay readable until DoModal destroys the window.
void CDialog::EndDialog(int nResult) {
  m_nResult = nResult;
  m_bEnded = true;
  if (m_pWidget) m_pWidget->done(nResult);
}

void CDialog::DestroyHandle() {
  // Framework windows and handles go before the widgets they refer to. The Qt controls and the
  // menu are children of m_pWidget, so deleting it frees them, and the menu pointer is cleared
  // first.
  m_controls.clear();
  m_sysMenu.m_pMenu = nullptr;
  if (m_pWidget) {
    m_pWidget->m_pOwner = nullptr;
    delete m_pWidget;
    m_pWidget = nullptr;
  }
  // m_pHandle stays until the next Build: m_hWnd still names it while DestroyWindow finishes.
}

CWnd* CDialog::GetDlgItem(int nID) const {
  // Searches in template order, so the first of several controls sharing an id wins, as with -1.
  for (const auto& c : m_controls)
    if (c->nID == nID && c->wnd->m_hWnd) return c->wnd.get();
  return nullptr;
}

CMenu* CDialog::GetSystemMenu(BOOL) { return m_sysMenu.m_pMenu ? &m_sysMenu : nullptr; }

void CDialog::SetIcon(HICON hIcon, BOOL) {
  // Has no effect before Build; OnInitDialog is the earliest hook where the widget exists.
  if (m_pWidget) m_pWidget->setWindowIcon(IconOf(hIcon));
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  // FALSE is the direction used at start, TRUE the one used by OnOK; DoDataExchange tells them
  // apart by m_bSaveAndValidate.
  CDataExchange dx{this, bSaveAndValidate};
  DoDataExchange(&dx);
  return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  switch (LOWORD(wParam)) {
    case IDOK:
      OnOK();
      return TRUE;
    case IDCANCEL:
      OnCancel();
      return TRUE;
    // FALSE marks the command as not handled, so an override can deal with its own ids and pass
    // the rest here.
    default:
      return FALSE;
  }
}

void CDialog::OnOK() {
  // Data exchange comes first, so the values are stored before the dialog is told to end.
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { OnCancel(); }

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // UpdateData runs the exchange again on OK; a control bound at the start is left as it is.
  if (!pDX || !pDX->m_pDlgWnd || rControl.m_hWnd) return;
  CDialog* dlg = pDX->m_pDlgWnd;
  for (const auto& c : dlg->m_controls)
    if (c->nID == nIDC) rControl.AttachHandle(c->handle.get(), dlg->m_hWnd);
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  // There is no menu before Build or after DestroyHandle, so entries have to be added while the
  // dialog exists, for example in OnInitDialog.
  if (!m_pMenu) return FALSE;
  if (nFlags & MF_SEPARATOR) {
    m_pMenu->addSeparator();
  } else {
    QAction* a = m_pMenu->addAction(QString::fromUtf8(lpszNewItem ? lpszNewItem : ""));
    a->setData(QVariant::fromValue<qulonglong>(nIDNewItem));
  }
  return TRUE;
}

int CMenu::GetMenuItemCount() const {
  return m_pMenu ? static_cast<int>(m_pMenu->actions().size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const {
  // Separators count as positions: with an entry, a separator and an entry, position 1 gives 0 and
  // position 3 is out of range.
  if (!m_pMenu || nPos < 0 || nPos >= m_pMenu->actions().size()) return static_cast<UINT>(-1);
  QAction* a = m_pMenu->actions().at(nPos);
  return a->isSeparator() ? 0 : static_cast<UINT>(a->data().toULongLong());
}

// ---------------------------------------------------------------------------------------------
// [CButton]

int CButton::GetCheck() const {
  QAbstractButton* b = ButtonOf(m_hWnd);
  return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck) {
  // Any value other than BST_CHECKED clears the box. setChecked does not emit clicked, so no
  // WM_COMMAND follows.
  if (QAbstractButton* b = ButtonOf(m_hWnd)) b->setChecked(nCheck == BST_CHECKED);
}

// ---------------------------------------------------------------------------------------------
// [CColorDialog]

CColorDialog::CColorDialog(COLORREF clrInit, DWORD, CWnd*)
    : m_clrInit(clrInit), m_clrResult(clrInit) {}

INT_PTR CColorDialog::DoModal() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return IDCANCEL;
  CModalFocusReturns focus;  // x11-focus-to-root
  QColorDialog dialog;
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setCurrentColor(QColor(GetRValue(m_clrInit), GetGValue(m_clrInit), GetBValue(m_clrInit)));
  // On cancel m_clrResult is left alone, so GetColor gives the initial colour or the last one
  // accepted.
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  const QColor c = dialog.selectedColor();
  m_clrResult =
      RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
  return IDOK;
}
