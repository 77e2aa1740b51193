/*
 * Defines the interface identifiers, the shared QueryInterface answer and CACFUnknown's counting.
 * Each object deletes itself when its reference count reaches 0. A module-wide atomic counter is
 * raised by every constructor and lowered by every destructor, and AAXCanUnloadNow reads it.
 */
#include "platform/aax/ACFUnknown.h"

#include <cstring>

namespace
{
std::atomic<int32_t> liveObjects{0};
}

bool operator==(const acfUID& a, const acfUID& b)
{
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

const acfIID IID_IACFUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const acfIID IID_IACFPluginDefinition = {
    0x7A2E5C01, 0x4D13, 0x4B8E, {0x9F, 0x61, 0x3E, 0x0A, 0x52, 0x11, 0xC4, 0x01}};
const acfIID IID_IACFComponentDefinition = {
    0x7A2E5C02, 0x4D13, 0x4B8E, {0x9F, 0x61, 0x3E, 0x0A, 0x52, 0x11, 0xC4, 0x02}};
const acfIID IID_IAAXCollection = {
    0x7A2E5C10, 0x4D13, 0x4B8E, {0x9F, 0x61, 0x3E, 0x0A, 0x52, 0x11, 0xC4, 0x10}};
const acfIID IID_IAAXEffectParameters = {
    0x7A2E5C11, 0x4D13, 0x4B8E, {0x9F, 0x61, 0x3E, 0x0A, 0x52, 0x11, 0xC4, 0x11}};
const acfIID IID_IAAXEffectGUI = {
    0x7A2E5C12, 0x4D13, 0x4B8E, {0x9F, 0x61, 0x3E, 0x0A, 0x52, 0x11, 0xC4, 0x12}};

ACFRESULT ACFAnswerInterface(const acfIID& iid, void** out, const acfIID& own, IACFUnknown* self)
{
    if (!out)
        return ACF_E_POINTER;
    *out = nullptr;
    // *out is already null here, so a refused interface hands back nothing.
    if (!(iid == IID_IACFUnknown) && !(iid == own))
        return ACF_E_NOINTERFACE;
    *out = self;
    self->AddRef();
    return ACF_OK;
}

CACFUnknown::CACFUnknown()
{
    liveObjects.fetch_add(1);
}

CACFUnknown::~CACFUnknown()
{
    liveObjects.fetch_sub(1);
}

uint32_t CACFUnknown::InternalAddRef()
{
    // fetch_add returns the count before the increment, so going from 1 to 2 answers 2.
    return references.fetch_add(1) + 1;
}

uint32_t CACFUnknown::InternalRelease()
{
    // An object starts at 1, so its first unmatched release takes the count to 0 and deletes it.
    const uint32_t left = references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

int32_t CACFUnknown::GetActiveObjectCount()
{
    return liveObjects.load();
}
