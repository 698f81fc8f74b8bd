#pragma once
// Reference counting: every engine object derives from Ref. A factory returns an object owned
// by the autorelease pool, which the director drains once per frame after drawing; keep it with
// retain() or a RefPtr member.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++m_refCount; }
    // Deletes the object when the last reference goes.
    void release();
    // Hands one reference to the current autorelease pool; returns this for chaining.
    Ref* autorelease();
    unsigned referenceCount() const { return m_refCount; }

    // Objects alive right now, across the process: a test compares it before and after a scene.
    static std::size_t liveObjectCount();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned m_refCount = 1;
};

// The pool of deferred releases. One global pool; drain() releases each entry once.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object) { m_objects.push_back(object); }
    // Releases every pooled reference. Objects autoreleased while draining wait for the next drain.
    void drain();
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
    std::vector<Ref*> m_draining;  // swapped with m_objects, so neither gives up its capacity
    bool m_isDraining = false;
};

// A member that holds one reference. Assigning from a raw pointer retains it.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : m_p(p) { if (m_p) m_p->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { if (m_p) m_p->release(); }

    RefPtr& operator=(const RefPtr& o) { reset(o.m_p); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { T* old = m_p; m_p = std::exchange(o.m_p, nullptr); if (old) old->release(); }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = m_p;
        m_p = p;
        if (old) old->release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    operator T*() const { return m_p; }

private:
    T* m_p = nullptr;
};

// Allocates T, runs its boolean init(args...) and autoreleases it; deletes it and returns null
// when init fails. Every engine factory goes through here.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T();
    if (!object->init(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
