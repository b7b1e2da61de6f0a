#include "platform/wayland/portal_picture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace qrx::wayland {

bool CutOutputPart(const QImage& desktop, const std::vector<OutputPlace>& places, std::size_t which,
                   Picture* picture) {
  if (desktop.isNull() || which >= places.size() || picture == nullptr) return false;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const OutputPlace& p : places) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x + p.logicalWidth);
    bottom = std::max(bottom, p.y + p.logicalHeight);
  }
  const OutputPlace& o = places[which];
  if (o.logicalWidth <= 0 || o.logicalHeight <= 0 || o.width <= 0 || o.height <= 0 ||
      right <= left || bottom <= top)
    return false;
  // The portal's picture may be at the outputs' scale rather than the layout's.
  const double fx = static_cast<double>(desktop.width()) / (right - left);
  const double fy = static_cast<double>(desktop.height()) / (bottom - top);
  const QRect part(qRound((o.x - left) * fx), qRound((o.y - top) * fy), qRound(o.logicalWidth * fx),
                   qRound(o.logicalHeight * fy));
  if (part.isEmpty() || !desktop.rect().contains(part)) return false;
  QImage cut = desktop.copy(part)
                   .scaled(o.width, o.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGB32);  // B, G, R, 255 in memory
  if (cut.width() != o.width || cut.height() != o.height) return false;
  picture->width = o.width;
  picture->height = o.height;
  picture->bits.resize(static_cast<std::size_t>(o.width) * o.height * 4);
  for (int y = 0; y < o.height; ++y)
    std::memcpy(picture->bits.data() + static_cast<std::size_t>(y) * o.width * 4,
                cut.constScanLine(y), static_cast<std::size_t>(o.width) * 4);
  return true;
}

namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kScreenshot[] = "org.freedesktop.portal.Screenshot";
constexpr char kRequest[] = "org.freedesktop.portal.Request";

// Catches the Request's one Response.
class ResponseCatcher : public QObject {
  Q_OBJECT
 public:
  bool answered = false;
  uint code = 2;
  QString uri;
  QEventLoop* loop = nullptr;

 public Q_SLOTS:
  void Response(uint response, const QVariantMap& results) {
    answered = true;
    code = response;
    uri = results.value(QStringLiteral("uri")).toString();
    if (loop != nullptr) loop->quit();
  }
};

bool Ask(QImage* desktop, int timeoutMs, QString* why);

}  // namespace

bool PortalScreenshot(QImage* desktop, int timeoutMs, QString* why) {
  auto fail = [why](const QString& text) {
    if (why != nullptr) *why = text;
    return false;
  };
  if (desktop == nullptr) return fail(QStringLiteral("no place for the picture"));
  // Qt's D-Bus delivers signals through an event loop, which wants an application; at the
  // start there is none yet, so one lives for the wait and goes before the program's own.
  std::unique_ptr<QCoreApplication> ownApp;
  static int argc = 1;
  static char name[] = "qrxlogo";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr)
    ownApp = std::make_unique<QCoreApplication>(argc, argv);
  return Ask(desktop, timeoutMs, why);
}

namespace {

bool Ask(QImage* desktop, int timeoutMs, QString* why) {
  auto fail = [why](const QString& text) {
    if (why != nullptr) *why = text;
    return false;
  };
  // A connection of its own, closed after, so that none outlives the application above.
  const QString connectionName = QStringLiteral("qrxlogo-portal");
  struct Closer {
    QString name;
    ~Closer() { QDBusConnection::disconnectFromBus(name); }
  } closer{connectionName};
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
  if (!bus.isConnected()) return fail(QStringLiteral("no session bus"));
  const QDeadlineTimer deadline(timeoutMs);
  // The Request's path is known before the call, so its Response cannot be missed.
  const QString token =
      QStringLiteral("qrxlogo%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  const QString request =
      QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
  ResponseCatcher catcher;
  if (!bus.connect(QString::fromLatin1(kService), request, QString::fromLatin1(kRequest),
                   QStringLiteral("Response"), &catcher, SLOT(Response(uint, QVariantMap))))
    return fail(QStringLiteral("cannot listen for the portal's answer"));
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kScreenshot),
      QStringLiteral("Screenshot"));
  QVariantMap options;
  options.insert(QStringLiteral("interactive"), false);
  options.insert(QStringLiteral("handle_token"), token);
  call << QString() << options;
  const QDBusMessage reply =
      bus.call(call, QDBus::Block, std::max(1, static_cast<int>(deadline.remainingTime())));
  bool ok = false;
  if (reply.type() != QDBusMessage::ReplyMessage) {
    fail(QStringLiteral("the portal did not take the request: %1").arg(reply.errorMessage()));
  } else {
    if (!catcher.answered && !deadline.hasExpired()) {
      QEventLoop loop;
      catcher.loop = &loop;
      QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
      loop.exec(QEventLoop::ExcludeUserInputEvents);
      catcher.loop = nullptr;
    }
    if (!catcher.answered) {
      fail(QStringLiteral("no answer from the portal within %1 ms").arg(timeoutMs));
      // Withdrawn so that no picture is left behind for a request nobody waits for.
      bus.call(
          QDBusMessage::createMethodCall(QString::fromLatin1(kService), request,
                                         QString::fromLatin1(kRequest), QStringLiteral("Close")),
          QDBus::NoBlock);
    } else if (catcher.code != 0) {
      fail(QStringLiteral("the portal refused (response %1)").arg(catcher.code));
    } else {
      const QUrl url(catcher.uri);
      const QString file = url.toLocalFile();
      if (!url.isLocalFile() || !desktop->load(file)) {
        fail(QStringLiteral("cannot read the portal's picture %1").arg(catcher.uri));
      } else {
        ok = true;
      }
      // The portal writes a new file for each request (in Pictures or a temporary folder) and
      // keeps no use for it: the picture is ours now, and a saver leaves no screenshots behind.
      if (url.isLocalFile()) QFile::remove(file);
    }
  }
  bus.disconnect(QString::fromLatin1(kService), request, QString::fromLatin1(kRequest),
                 QStringLiteral("Response"), &catcher, SLOT(Response(uint, QVariantMap)));
  return ok;
}

}  // namespace

}  // namespace qrx::wayland

#include "portal_picture.moc"
