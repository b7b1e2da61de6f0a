/*
 * Keeps the running timers packed at the front of a fixed array that each lookup searches in
 * order. Calls on one table must pass the same owner, as the Qt ids belong to that object.
 */
#include "timer.h"

#include <QObject>

bool CTimerTable::Set(QObject* owner, UINT_PTR id, UINT ms) {
  // Done first, so a restart frees its own entry and succeeds even in a full table.
  Kill(owner, id);
  if (m_nCount == kMaxTimers) return false;
  // Qt's 0 ms timer means "whenever idle"; the shortest real period is 1 ms.
  const int qtId = owner->startTimer(ms == 0 ? 1 : static_cast<int>(ms), Qt::PreciseTimer);
  if (qtId == 0) return false;
  m_entries[m_nCount++] = Entry{id, qtId};
  return true;
}

bool CTimerTable::Kill(QObject* owner, UINT_PTR id) {
  for (int i = 0; i < m_nCount; ++i) {
    if (m_entries[i].id != id) continue;
    owner->killTimer(m_entries[i].qtId);
    // The last entry fills the gap, so entries do not keep their starting order.
    m_entries[i] = m_entries[--m_nCount];
    return true;
  }
  return false;
}

void CTimerTable::KillAll(QObject* owner) {
  for (int i = 0; i < m_nCount; ++i) owner->killTimer(m_entries[i].qtId);
  m_nCount = 0;
}

bool CTimerTable::Find(int qtTimerId, UINT_PTR* pId) const {
  for (int i = 0; i < m_nCount; ++i) {
    if (m_entries[i].qtId == qtTimerId) {
      *pId = m_entries[i].id;
      return true;
    }
  }
  return false;
}
