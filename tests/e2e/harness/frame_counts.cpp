/*
 * Hands the preloaded library its report path and stretch through environment variables, then
 * reads that report back as five named numbers followed by free text.
 */
#include "frame_counts.h"

#include <fstream>
#include <sstream>

namespace e2e {

void CountFrames(ProcessOptions* options, const std::string& report, milliseconds from,
                 milliseconds to) {
  options->env["LD_PRELOAD"] = FRAME_COUNTER_PRELOAD;
  options->env["QRX_ALLOC_REPORT"] = report;
  options->env["QRX_ALLOC_FROM_MS"] = std::to_string(from.count());
  options->env["QRX_ALLOC_TO_MS"] = std::to_string(to.count());
}

bool ReadFrameCounts(const std::string& report, FrameCounts* counts) {
  std::ifstream in(report);
  if (!in) return false;
  const struct {
    const char* name;
    long* value;
  } fields[] = {{"frames", &counts->frames},
                {"ms", &counts->ms},
                {"program", &counts->program},
                {"driver", &counts->driver},
                {"other-threads", &counts->otherThreads}};
  for (const auto& field : fields) {
    std::string name;
    // Names must come in the table's order. A missing or misplaced one gives false, when the
    // fields before it may already be overwritten in counts.
    if (!(in >> name >> *field.value) || name != field.name) return false;
  }
  std::ostringstream rest;
  rest << in.rdbuf();
  counts->stacks = rest.str();
  return true;
}

}  // namespace e2e
