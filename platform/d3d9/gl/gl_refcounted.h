// COM-style reference counting for the device's objects: a new object holds one reference and the
// last Release deletes it. Depends on the device API only.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace qrx::gl {

template <class Interface>
class RefCounted : public Interface {
 public:
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    if (m_refs == 0) return 0;  // an extra Release must not delete twice
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

 protected:
  RefCounted() = default;
  ~RefCounted() override = default;

 private:
  ULONG m_refs = 1;
};

}  // namespace qrx::gl
