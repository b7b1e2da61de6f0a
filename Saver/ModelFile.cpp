/*
 * Tests the candidate paths for the model file in a fixed order and returns the first that is a
 * regular file, tracing the outcome.
 */
#include "ModelFile.h"

#include "platform/framework/regular_file.h"
#include "platform/framework/trace.h"

const char kDataFolderFromProgram[] = QRXLOGO_DATA_FROM_PROGRAM;

std::string FindModelFile(const std::string& programFolder, const char* dataFolderFromProgram) {
  const std::string beside = programFolder + "/" + kModelFileName;
  if (IsRegularFile(beside)) {
    Trace("Saver", "Model file beside the program: %s\n", beside.c_str());
    return beside;
  }
  // A null or empty folder skips the installed location.
  if (dataFolderFromProgram && *dataFolderFromProgram) {
    const std::string installed =
        programFolder + "/" + dataFolderFromProgram + "/" + kModelFileName;
    if (IsRegularFile(installed)) {
      Trace("Saver", "Model file in the data folder: %s\n", installed.c_str());
      return installed;
    }
  }
  Trace("Saver", "No model file beside the program or in the data folder\n");
  // This path has already failed the test above, so the caller must still handle a missing file.
  return beside;
}
