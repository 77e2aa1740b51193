// Every test of a suite that links this runs with settings and data folders of its own:
// constructing an effect reads and stores its preset folder, which must never touch the user's.

#include "common/TemporarySettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class IsolatedSettings : public ::testing::Environment
{
public:
    void SetUp() override { settings = std::make_unique<TemporarySettings>(); }
    void TearDown() override { settings.reset(); }

private:
    std::unique_ptr<TemporarySettings> settings;
};

::testing::Environment* const isolatedSettings = ::testing::AddGlobalTestEnvironment(new IsolatedSettings);

} // namespace
