// The fixture of the 3DS reader's tests: a scene to load into, the message boxes the reader
// shows (caught, never shown), and a load of bytes built in the test.
// Depends on the reader and the framework's message box hook.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/Load3ds.h"
#include "platform/framework/msgbox.h"
#include "tests/3d/ChunkBuilder.h"

namespace reader_fixture {

using namespace chunks;

struct TShownMessage {
  std::string text, caption;
  UINT type;
};

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHook([this](HWND, const char* text, const char* caption, UINT type) {
      messages.push_back({text, caption, type});
      return IDOK;
    });
  }
  void TearDown() override { SetMessageBoxHook(nullptr); }

  BOOL LoadBytes(const Bytes& bytes) {
    CLoad3ds reader;
    return reader.LoadFromMemory(bytes.data(), bytes.size(), "model.3ds", scene);
  }

  std::vector<TShownMessage> messages;
  T3dsScene scene;
};

inline const T3dsObject& Object(const T3dsScene& scene, int i) { return *scene.pObjects[i]; }

}  // namespace reader_fixture
