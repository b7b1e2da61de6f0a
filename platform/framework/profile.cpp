#include "profile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QString>
#include <cerrno>
#include <cstdlib>

#include "platform/framework/regular_file.h"
#include "platform/framework/signals.h"

namespace {

QString KeyOf(const char* section, const char* entry) {
  return QString::fromUtf8(section ? section : "") + QLatin1Char('/') +
         QString::fromUtf8(entry ? entry : "");
}

}  // namespace

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
  }
  return std::string(home) + "/.config";
}

std::string ProfileFilePath(const char* registryKey, const char* profileName) {
  std::string path = ConfigHome();
  if (registryKey && *registryKey) {
    std::string key = registryKey;
    for (char& c : key)
      if (c == '\\') c = '/';
    path += '/' + key;
  }
  path += '/';
  path += profileName ? profileName : "";
  path += ".ini";
  return path;
}

UINT ReadProfileInt(const std::string& path, const char* section, const char* entry,
                    UINT nDefault) {
  FileWaitScope wait;
  // A folder or special file in the settings file's place reads as "no settings": a FIFO would
  // hold the read until something writes to it, a device might never end.
  if (!IsRegularFile(path)) return nDefault;
  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return nDefault;
  const QVariant value = settings.value(KeyOf(section, entry));
  if (!value.isValid()) return nDefault;
  bool ok = false;
  const qlonglong n = value.toString().trimmed().toLongLong(&ok, 10);
  if (!ok || n < -0x80000000LL || n > 0xFFFFFFFFLL) return nDefault;
  return static_cast<UINT>(n);
}

bool WriteProfileSection(const std::string& path, const char* section,
                         std::span<const ProfileValue> values) {
  FileWaitScope wait;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) return false;
  QByteArray text = QByteArray("[") + (section ? section : "") + "]\n";
  for (const ProfileValue& v : values)
    text += QByteArray(v.entry ? v.entry : "") + '=' + QByteArray::number(v.value) + '\n';
  const QString file = QString::fromStdString(path);
  QDir().mkpath(QFileInfo(file).absolutePath());
  // A new file beside the old one takes its place only once it is whole; with no way to do that
  // (a folder that cannot be written) nothing is written at all.
  QSaveFile out(file);
  out.setDirectWriteFallback(false);
  return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}
