#pragma once
// The module functions behind the seven exported ACF entry points. The exports pass their
// arguments on unchanged (plug-in registration also names the function that describes the
// module's effects) and catch what escapes; these functions catch nothing.

#include "platform/aax/AAXDescriptions.h"
#include "platform/aax/ACFUnknown.h"

#include <cstdint>

// The version of this interface, answered by AAXGetSDKVersion.
constexpr uint64_t AAX_kSDKVersion = 0x0001000000000000ull;

using AAX_DescribeEffectsProc = AAX_Result (*)(AAX_ICollection* collection);

// Asks the host object for its collection, describes the effects into it and, on success, hands
// back the host's plug-in definition (null when the host offers none). A failed description's
// AAX result is answered as it is.
ACFRESULT AAXRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** definition,
                            AAX_DescribeEffectsProc describe);
// The module registers no ACF components of its own.
ACFRESULT AAXRegisterComponent(IACFUnknown* host, uint32_t index, IACFComponentDefinition** definition);
// Effects are created through their registered procedures, never by class identifier.
ACFRESULT AAXGetClassFactory(IACFUnknown* host, const acfCLSID& clsid, const acfIID& iid, void** factory);
// ACF_OK while no module object is alive, ACF_FALSE otherwise.
ACFRESULT AAXCanUnloadNow(IACFUnknown* host);
ACFRESULT AAXStartup(IACFUnknown* host);
ACFRESULT AAXShutdown(IACFUnknown* host);
ACFRESULT AAXGetSDKVersion(uint64_t* version);
