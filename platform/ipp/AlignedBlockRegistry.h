#pragma once

// A registry of aligned blocks with reference counts: a block whose release is asked for while
// it is retained lives on until its last unretain. Released records are zeroed in place; the
// record array never shrinks.

#include <vector>

class AlignedBlockRegistry
{
public:
    struct Record
    {
        int id = 0; // the registry's counter at registration, from 1
        int referenceCount = 0;
        void* user = nullptr; // the address handed out (raw + 32)
        int requestedSize = 0;
        void* raw = nullptr; // the aligned block behind it, requestedSize + 64 bytes
        int allocatedSize = 0;
        bool releasePending = false;
    };

    AlignedBlockRegistry() = default;
    ~AlignedBlockRegistry();
    AlignedBlockRegistry(const AlignedBlockRegistry&) = delete;
    AlignedBlockRegistry& operator=(const AlignedBlockRegistry&) = delete;

    // A new block of `size` usable bytes; null (and nothing registered) when size < 0 or when
    // memory cannot be obtained.
    void* allocate(int size);
    // Frees the block at once when nobody retains it, else marks it for release.
    void release(void* user);
    void retain(void* user);
    // Frees a block marked for release once its last retain is gone.
    void unretain(void* user);
    bool isRetained(void* user) const;

    Record* find(void* user);
    int indexOf(void* user) const;
    int indexOfRaw(void* raw) const;

    const std::vector<Record>& records() const { return m_records; }

private:
    int indexOfField(void* Record::*field, void* address) const;
    void freeRecord(Record& record);

    std::vector<Record> m_records;
    int m_counter = 0;
};
