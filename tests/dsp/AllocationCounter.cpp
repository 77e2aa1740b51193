/*
 * Replaces the global operator new and delete with malloc, aligned_alloc and free, so that each
 * new made on a thread while an AllocationCounter lives is counted. AudioThreadWatch also counts,
 * on its own thread, calls into the C allocator and to pthread_mutex_lock by defining those
 * functions and forwarding to glibc's internal ones. All counters are thread_local, so work on
 * other threads never shows in them. Under AddressSanitizer or ThreadSanitizer those overrides are
 * left out, kSeesCAllocatorAndLocks is false and those two counts stay zero.
 */
#include "AllocationCounter.h"

#include <pthread.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool t_counting = false;
thread_local std::size_t t_allocations = 0;
thread_local bool t_watching = false;
thread_local std::size_t t_cAllocations = 0;
thread_local int t_locks = 0;

// Marked maybe_unused because its only callers are the C allocator overrides, which sanitizer
// builds leave out.
[[maybe_unused]] void noteCAllocation()
{
    if (t_watching)
        ++t_cAllocations;
}

void* allocate(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    // A request of 0 bytes becomes 1 so that each new still returns a distinct non-null pointer.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (t_counting)
        ++t_allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 10 bytes at alignment 64
    // round up to 64, and 0 is replaced by one alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Resets the thread's shared count, so a second counter on the same thread restarts it, and
// whichever destructor runs first stops counting for both.
AllocationCounter::AllocationCounter()
{
    t_allocations = 0;
    t_counting = true;
}

AllocationCounter::~AllocationCounter()
{
    t_counting = false;
}

std::size_t AllocationCounter::count() const
{
    return t_allocations;
}

AudioThreadWatch::AudioThreadWatch()
{
    t_cAllocations = 0;
    t_locks = 0;
    t_watching = true;
}

AudioThreadWatch::~AudioThreadWatch()
{
    t_watching = false;
}

std::size_t AudioThreadWatch::allocations() const
{
    return newCalls_.count() + t_cAllocations;
}

int AudioThreadWatch::locks() const
{
    return t_locks;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
const bool AudioThreadWatch::kSeesCAllocatorAndLocks = true;

extern "C"
{
    // glibc's internal entry points; calling them rather than malloc keeps the overrides below
    // from calling themselves.
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
    int realPthreadMutexLock(pthread_mutex_t*);
    // Binds the name to glibc's versioned __pthread_mutex_lock, so the override below can take the
    // lock without recursing into itself.
    __asm__(".symver realPthreadMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

    void* malloc(std::size_t size)
    {
        noteCAllocation();
        return __libc_malloc(size);
    }
    void* calloc(std::size_t count, std::size_t size)
    {
        noteCAllocation();
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, std::size_t size)
    {
        noteCAllocation();
        return __libc_realloc(p, size);
    }
    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        noteCAllocation();
        return __libc_memalign(alignment, size);
    }
    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        if (t_watching)
            ++t_locks;
        return realPthreadMutexLock(mutex);
    }
}
#else
const bool AudioThreadWatch::kSeesCAllocatorAndLocks = false;
#endif

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
// Every new above draws on malloc or aligned_alloc, and free releases both, so each delete form
// simply frees.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
