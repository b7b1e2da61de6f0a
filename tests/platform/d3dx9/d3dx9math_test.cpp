#include <gtest/gtest.h>
TEST(D3DX, Placeholder) {}
