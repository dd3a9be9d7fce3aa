/*
 * Lends sector readers one lease at a time: lease reuses an idle reader or calls the factory, and
 * a lease's end hands its reader back.
 */
#include "SourcePool.h"

namespace dravel::storage {

SourceLease::~SourceLease() { giveBack(); }

SourceLease& SourceLease::operator=(SourceLease&& other) noexcept {
  if (this != &other) {
    giveBack();
    m_source = std::move(other.m_source);
    m_pool = other.m_pool;
  }
  return *this;
}

void SourceLease::giveBack() {
  if (m_pool != nullptr && m_source) m_pool->giveBack(std::move(m_source));
  m_source.reset();
}

SourceLease SourcePool::lease() {
  {
    const std::lock_guard lock(m_mutex);
    if (!m_idle.empty()) {
      auto source = std::move(m_idle.back());
      m_idle.pop_back();
      return SourceLease(std::move(source), this);
    }
  }
  // The factory runs outside the lock, so other threads can take or return readers meanwhile; with
  // no factory the lease is empty and tests false.
  if (!m_factory) return {};
  return SourceLease(m_factory(), this);
}

void SourcePool::giveBack(std::unique_ptr<SectorSource> source) {
  const std::lock_guard lock(m_mutex);
  // A reader returned past kMaxIdle is destroyed here.
  if (m_idle.size() < kMaxIdle) m_idle.push_back(std::move(source));
}

}  // namespace dravel::storage
