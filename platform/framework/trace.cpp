/*
 * Looks up the unit's logging category and formats the line only when its debug output is on, so a
 * disabled trace costs little more than the lookup.
 */
#include "trace.h"

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// One category per unit, made on first use and kept for the life of the process.
const QLoggingCategory& CategoryOf(const char* unit) {
  static std::map<std::string, std::unique_ptr<QLoggingCategory>> categories;
  static std::map<std::string, std::string> names;  // QLoggingCategory keeps the pointer
  auto it = categories.find(unit);
  if (it != categories.end()) return *it->second;
  // Map elements stay in place as others are added, so the pointer handed to the category remains
  // valid.
  std::string& name = names[unit];
  name = std::string("qrxlogo.") + unit;
  auto cat = std::make_unique<QLoggingCategory>(name.c_str(), QtWarningMsg);
  return *categories.emplace(unit, std::move(cat)).first->second;
}

}  // namespace

void Trace(const char* unit, const char* format, ...) {
  const QLoggingCategory& category = CategoryOf(unit);
  if (!category.isDebugEnabled()) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut off, and the line still ends in a zero.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  size_t len = std::strlen(line);
  if (len > 0 && line[len - 1] == '\n') line[len - 1] = '\0';
  // Passed as an argument, so a percent sign in the finished text is not taken for a format.
  QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug("%s", line);
}
