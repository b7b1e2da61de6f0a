#include "profile.h"

#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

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

bool WriteProfileIntTo(const std::string& path, const char* section, const char* entry,
                       int nValue) {
  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  settings.setValue(KeyOf(section, entry), static_cast<qulonglong>(static_cast<UINT>(nValue)));
  settings.sync();
  return settings.status() == QSettings::NoError;
}
