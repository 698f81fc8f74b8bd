/*
 * Counts live objects and frees them at zero references. autorelease() only queues a release,
 * which drain() performs later.
 */
#include "engine/core/Ref.h"

#include <atomic>
#include <cassert>

namespace engine {
namespace {
std::atomic<std::size_t> g_live{0};
}

Ref::Ref() { ++g_live; }
Ref::~Ref() { --g_live; }

void Ref::release() {
    assert(m_refCount > 0 && "release of a dead object");
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

std::size_t Ref::liveObjectCount() { return g_live.load(); }

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    if (m_isDraining) {
        // A release that drains again: its own batch, as before.
        std::vector<Ref*> batch;
        // The outer drain is still iterating m_draining, so a nested one works on a local batch.
        batch.swap(m_objects);
        for (Ref* object : batch) object->release();
        return;
    }
    m_isDraining = true;
    // Swapping first lets a release add to m_objects without invalidating the loop below.
    m_draining.swap(m_objects);
    for (Ref* object : m_draining) object->release();
    m_draining.clear();
    m_isDraining = false;
}

}  // namespace engine
