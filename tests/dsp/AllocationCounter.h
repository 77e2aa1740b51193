#pragma once

// Counts global operator new calls made on the current thread while a scope is open. The test
// executable replaces the global allocation functions to do so.

#include <cstddef>

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
};
