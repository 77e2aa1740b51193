#include "CORE/CoreFastFile.h"
#include "framework/ModuleResources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(ModuleResourceTable, EmbeddedArchivesAreNamedResources)
{
    struct Case
    {
        const char* name;
        Tarsel::EmbeddedArchive archive;
    };
    for (const Case& c : {Case{"moduleResourceArchive", Tarsel::moduleResourceArchive()},
                          Case{"moduleFontArchive", Tarsel::moduleFontArchive()}})
    {
        CoreFastFile file;
        std::uint64_t size = 0;
        const void* data = file.getResource(nullptr, "%s", &size, c.name);
        EXPECT_EQ(data, c.archive.data) << c.name;
        EXPECT_EQ(size, std::uint64_t(c.archive.size)) << c.name;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::memcmp(data, "RESOURCE2", 9), 0) << c.name;
    }
}

} // namespace
