#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include <sys/mman.h>

// Large arrays in pages of their own: what they give up goes back to the system when they are freed, whichever
// thread made them. Left to malloc, a walk's arrays grow in its workers' arenas, whose tops are kept after the
// walk; small arrays still come from malloc.
template <class T> struct PageAllocator {
    using value_type = T;
    static constexpr std::size_t pageThreshold = std::size_t(64) << 10;

    PageAllocator() = default;
    template <class U> PageAllocator(const PageAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < pageThreshold) return static_cast<T*>(::operator new(bytes));
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < pageThreshold) ::operator delete(p);
        else ::munmap(p, bytes);
    }
    template <class U> bool operator==(const PageAllocator<U>&) const { return true; }
};

template <class T> using PageVector = std::vector<T, PageAllocator<T>>;
