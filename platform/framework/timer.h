// Window timers: each window's SetTimer ids mapped to Qt precise timers on the window's QObject,
// whose timer events become WM_TIMER. A fixed table, so a tick allocates nothing. Depends on Qt
// Core.
#pragma once

#include "platform/wintypes.h"

class QObject;

class CTimerTable {
 public:
  static constexpr int kMaxTimers = 8;

  // Starts (or restarts, for an id already running) a timer of ms milliseconds on owner.
  // False when the table is full.
  bool Set(QObject* owner, UINT_PTR id, UINT ms);
  bool Kill(QObject* owner, UINT_PTR id);
  void KillAll(QObject* owner);
  // The SetTimer id of a Qt timer id; false when it is not one of this table's.
  bool Find(int qtTimerId, UINT_PTR* pId) const;

 private:
  struct Entry {
    UINT_PTR id;
    int qtId;
  };
  Entry m_entries[kMaxTimers] = {};
  int m_nCount = 0;
};
