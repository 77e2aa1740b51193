#pragma once
// Program and bank files: one plug-in state chunk inside a VST 2 program (".fxp") or bank
// (".fxb") file of a plug-in whose programs are chunks. All header integers are big-endian.

#include <atomic>
#include <cstdint>

namespace Tarsel
{

class CFileFormat
{
public:
    constexpr CFileFormat() = default;
    virtual ~CFileFormat() = default;
    CFileFormat(const CFileFormat&) = delete;
    CFileFormat& operator=(const CFileFormat&) = delete;

    // Reads the file into a new buffer that the caller releases with freeData. On any failure
    // *data and *size are left untouched: callers set them to null and 0 first and test the
    // buffer afterwards. The result carries no meaning beyond that.
    virtual int32_t readFile(const char* path, void** data, int32_t* size);
    // Creates or replaces the file. The file is written beside its target and renamed over it,
    // so a failed write never leaves a damaged or truncated file behind. 0 on success, -1 when
    // the file could not be written.
    virtual int32_t writeFile(const char* path, const void* data, int32_t size);
    virtual const char* getExtension() const { return ".none"; }
    // Releases a buffer returned by readFile; null is ignored.
    void freeData(void* data);

    void setPluginId(int32_t id) { pluginId.store(id, std::memory_order_relaxed); }
    int32_t getPluginId() const { return pluginId.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> pluginId{0};
};

class CPresetFormatFXP : public CFileFormat
{
public:
    static constexpr int32_t kHeaderSize = 60;
    static constexpr int32_t kNameLength = 28;

    constexpr CPresetFormatFXP() = default;
    // Accepts only a program file of this object's plug-in id whose chunk is complete.
    int32_t readFile(const char* path, void** data, int32_t* size) override;
    // The program name is the target's base name, at most 27 characters.
    int32_t writeFile(const char* path, const void* data, int32_t size) override;
    const char* getExtension() const override { return ".fxp"; }
};

class CPresetFormatFXB : public CFileFormat
{
public:
    static constexpr int32_t kHeaderSize = 160;

    constexpr CPresetFormatFXB() = default;
    // Accepts only a bank file of this object's plug-in id whose chunk is complete.
    int32_t readFile(const char* path, void** data, int32_t* size) override;
    int32_t writeFile(const char* path, const void* data, int32_t size) override;
    const char* getExtension() const override { return ".fxb"; }
};

// Meant for source-header output; reads and writes nothing.
class CFileFormatCppHeader : public CFileFormat
{
public:
    constexpr CFileFormatCppHeader() = default;
    int32_t readFile(const char*, void**, int32_t*) override { return 0; }
    int32_t writeFile(const char*, const void*, int32_t) override { return 0; }
    const char* getExtension() const override { return ".h"; }
};

// The module's two format objects (plug-in id 0 until instance creation sets it).
CPresetFormatFXP& getPresetFormatFXP();
CPresetFormatFXB& getPresetFormatFXB();

} // namespace Tarsel
