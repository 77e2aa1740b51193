// Every test of a suite that links this runs with settings and data folders of its own:
// constructing an effect reads and stores its preset folder, which must never touch the user's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace
{

class IsolatedSettings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "yuf-effect-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        folder = pattern;
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder + "/machine").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

private:
    std::string folder;
};

::testing::Environment* const isolatedSettings = ::testing::AddGlobalTestEnvironment(new IsolatedSettings);

} // namespace
