/*
 * Describes the driver's and the toolkit's workaround lists, traces both, and repeats both on
 * stderr when any fault was counted.
 */
#include "Workarounds.h"

#include <cstdio>
#include <string>

#include "Resources.h"
#include "platform/d3d9/gl/driver_workarounds.h"
#include "platform/framework/toolkit_workarounds.h"
#include "platform/framework/trace.h"

int TraceWorkarounds() {
  int faults = 0;
  // Both calls get the same counter, which the test below and the return value read as one total.
  const std::string driver = qrx::DescribeWorkarounds(qrx::gl::kDriverWorkarounds, &faults);
  const std::string toolkit = qrx::DescribeWorkarounds(kToolkitWorkarounds, &faults);
  Trace("Saver", "Driver workarounds: %s\n", driver.c_str());
  Trace("Saver", "Toolkit workarounds: %s\n", toolkit.c_str());
  if (faults > 0)
    std::fprintf(stderr, "%s: a workaround is not in force (the build lost a stand-in): %s; %s\n",
                 kProgramName, driver.c_str(), toolkit.c_str());
  return faults;
}
